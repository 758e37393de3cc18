// cairo, loaded when the print dialog or a PDF page is first drawn (the program's start does not
// wait for it); the calls the layer makes.
#include <cairo-pdf.h>
#include <cairo.h>

#include "kernel/LazyLibrary.h"

namespace {
// The one library object that the entries below name as their first argument, so they share a
// single load. It must be defined in this file before them, since they refer to it by name.
tsy::kernel::LazyLibrary g_cairo(TSY_CAIRO_SONAME);
}  // namespace

// An entry gives the library, the result type, the cairo name, the parameters and the same
// parameters as call arguments, in the same order. Where there is a result, the last item is a
// value that a caller's ordinary error check takes for failure: null for a surface or context, 0
// for the stride, CAIRO_STATUS_NO_MEMORY for a status. A status of 0 would not do, because that is
// CAIRO_STATUS_SUCCESS. TSY_LAZY_VOID entries have no such value. The signatures must agree with
// cairo.h, which is included above and declares the same names.
TSY_LAZY(g_cairo, cairo_surface_t*, cairo_image_surface_create, (cairo_format_t format, int width, int height),
         (format, width, height), nullptr)
TSY_LAZY(g_cairo, unsigned char*, cairo_image_surface_get_data, (cairo_surface_t * surface), (surface), nullptr)
TSY_LAZY(g_cairo, int, cairo_image_surface_get_stride, (cairo_surface_t * surface), (surface), 0)
TSY_LAZY(g_cairo, cairo_surface_t*, cairo_pdf_surface_create_for_stream,
         (cairo_write_func_t write_func, void* closure, double width_in_points, double height_in_points),
         (write_func, closure, width_in_points, height_in_points), nullptr)
TSY_LAZY_VOID(g_cairo, cairo_pdf_surface_set_metadata,
              (cairo_surface_t * surface, cairo_pdf_metadata_t metadata, const char* utf8), (surface, metadata, utf8))
TSY_LAZY_VOID(g_cairo, cairo_pdf_surface_set_size,
              (cairo_surface_t * surface, double width_in_points, double height_in_points),
              (surface, width_in_points, height_in_points))
TSY_LAZY(g_cairo, cairo_status_t, cairo_surface_status, (cairo_surface_t * surface), (surface), CAIRO_STATUS_NO_MEMORY)
TSY_LAZY_VOID(g_cairo, cairo_surface_flush, (cairo_surface_t * surface), (surface))
TSY_LAZY_VOID(g_cairo, cairo_surface_mark_dirty, (cairo_surface_t * surface), (surface))
TSY_LAZY_VOID(g_cairo, cairo_surface_finish, (cairo_surface_t * surface), (surface))
TSY_LAZY_VOID(g_cairo, cairo_surface_destroy, (cairo_surface_t * surface), (surface))
TSY_LAZY(g_cairo, cairo_t*, cairo_create, (cairo_surface_t * target), (target), nullptr)
TSY_LAZY(g_cairo, cairo_status_t, cairo_status, (cairo_t * cr), (cr), CAIRO_STATUS_NO_MEMORY)
TSY_LAZY_VOID(g_cairo, cairo_destroy, (cairo_t * cr), (cr))
TSY_LAZY_VOID(g_cairo, cairo_save, (cairo_t * cr), (cr))
TSY_LAZY_VOID(g_cairo, cairo_restore, (cairo_t * cr), (cr))
TSY_LAZY_VOID(g_cairo, cairo_translate, (cairo_t * cr, double tx, double ty), (cr, tx, ty))
TSY_LAZY_VOID(g_cairo, cairo_scale, (cairo_t * cr, double sx, double sy), (cr, sx, sy))
TSY_LAZY_VOID(g_cairo, cairo_set_source_rgb, (cairo_t * cr, double red, double green, double blue),
              (cr, red, green, blue))
TSY_LAZY_VOID(g_cairo, cairo_set_source_surface, (cairo_t * cr, cairo_surface_t* surface, double x, double y),
              (cr, surface, x, y))
TSY_LAZY(g_cairo, cairo_pattern_t*, cairo_get_source, (cairo_t * cr), (cr), nullptr)
TSY_LAZY_VOID(g_cairo, cairo_pattern_set_filter, (cairo_pattern_t * pattern, cairo_filter_t filter), (pattern, filter))
TSY_LAZY_VOID(g_cairo, cairo_set_line_width, (cairo_t * cr, double width), (cr, width))
TSY_LAZY_VOID(g_cairo, cairo_set_dash, (cairo_t * cr, const double* dashes, int num_dashes, double offset),
              (cr, dashes, num_dashes, offset))
TSY_LAZY_VOID(g_cairo, cairo_move_to, (cairo_t * cr, double x, double y), (cr, x, y))
TSY_LAZY_VOID(g_cairo, cairo_line_to, (cairo_t * cr, double x, double y), (cr, x, y))
TSY_LAZY_VOID(g_cairo, cairo_arc, (cairo_t * cr, double xc, double yc, double radius, double angle1, double angle2),
              (cr, xc, yc, radius, angle1, angle2))
TSY_LAZY_VOID(g_cairo, cairo_rectangle, (cairo_t * cr, double x, double y, double width, double height),
              (cr, x, y, width, height))
TSY_LAZY_VOID(g_cairo, cairo_clip, (cairo_t * cr), (cr))
TSY_LAZY_VOID(g_cairo, cairo_fill, (cairo_t * cr), (cr))
TSY_LAZY_VOID(g_cairo, cairo_stroke, (cairo_t * cr), (cr))
TSY_LAZY_VOID(g_cairo, cairo_paint, (cairo_t * cr), (cr))
TSY_LAZY_VOID(g_cairo, cairo_show_page, (cairo_t * cr), (cr))
