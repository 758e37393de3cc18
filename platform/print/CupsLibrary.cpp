// CUPS, loaded when a printer is first looked for (the program's start does not wait for it); the
// calls the layer makes.
#include <cups/cups.h>

#include "kernel/LazyLibrary.h"

namespace {
// Shared by all the entries below, so whichever CUPS call comes first concerns the same library
// object as the later ones.
tsy::kernel::LazyLibrary g_cups(TSY_CUPS_SONAME);
}  // namespace

// The last item of an entry with a result is chosen so that the callers' normal failure paths
// handle it. A count of 0 leaves ListDestinations with the PDF entry alone. A null destination
// makes SendToQueue report "no such queue (the printing library cannot be loaded)", the text in
// brackets being the last item of cupsLastErrorString; it must not be null, since callers build a
// std::string from it. cupsAddOption gives back num_options, so the count still agrees with the
// untouched array. The IPP and HTTP values differ from the IPP_STATUS_OK and HTTP_STATUS_CONTINUE
// that SendToQueue looks for.
TSY_LAZY(g_cups, int, cupsGetDests2, (http_t * http, cups_dest_t** dests), (http, dests), 0)
TSY_LAZY(g_cups, cups_dest_t*, cupsGetNamedDest, (http_t * http, const char* name, const char* instance),
         (http, name, instance), nullptr)
TSY_LAZY_VOID(g_cups, cupsFreeDests, (int num_dests, cups_dest_t* dests), (num_dests, dests))
TSY_LAZY(g_cups, http_t*, cupsConnectDest,
         (cups_dest_t * dest, unsigned flags, int msec, int* cancel, char* resource, size_t resourcesize,
          cups_dest_cb_t cb, void* user_data),
         (dest, flags, msec, cancel, resource, resourcesize, cb, user_data), nullptr)
TSY_LAZY_VOID(g_cups, httpClose, (http_t * http), (http))
TSY_LAZY(g_cups, cups_dinfo_t*, cupsCopyDestInfo, (http_t * http, cups_dest_t* dest), (http, dest), nullptr)
TSY_LAZY_VOID(g_cups, cupsFreeDestInfo, (cups_dinfo_t * dinfo), (dinfo))
TSY_LAZY(g_cups, int, cupsGetDestMediaCount, (http_t * http, cups_dest_t* dest, cups_dinfo_t* dinfo, unsigned flags),
         (http, dest, dinfo, flags), 0)
TSY_LAZY(g_cups, int, cupsGetDestMediaByIndex,
         (http_t * http, cups_dest_t* dest, cups_dinfo_t* dinfo, int n, unsigned flags, cups_size_t* size),
         (http, dest, dinfo, n, flags, size), 0)
TSY_LAZY(g_cups, int, cupsGetDestMediaDefault,
         (http_t * http, cups_dest_t* dest, cups_dinfo_t* dinfo, unsigned flags, cups_size_t* size),
         (http, dest, dinfo, flags, size), 0)
TSY_LAZY(g_cups, const char*, cupsLocalizeDestMedia,
         (http_t * http, cups_dest_t* dest, cups_dinfo_t* info, unsigned flags, cups_size_t* size),
         (http, dest, info, flags, size), nullptr)
TSY_LAZY(g_cups, int, cupsAddOption, (const char* name, const char* value, int num_options, cups_option_t** options),
         (name, value, num_options, options), num_options)
TSY_LAZY_VOID(g_cups, cupsFreeOptions, (int num_options, cups_option_t* options), (num_options, options))
TSY_LAZY(g_cups, ipp_status_t, cupsCreateDestJob,
         (http_t * http, cups_dest_t* dest, cups_dinfo_t* info, int* job_id, const char* title, int num_options,
          cups_option_t* options),
         (http, dest, info, job_id, title, num_options, options), IPP_STATUS_ERROR_INTERNAL)
TSY_LAZY(g_cups, http_status_t, cupsStartDestDocument,
         (http_t * http, cups_dest_t* dest, cups_dinfo_t* info, int job_id, const char* docname, const char* format,
          int num_options, cups_option_t* options, int last_document),
         (http, dest, info, job_id, docname, format, num_options, options, last_document), HTTP_STATUS_ERROR)
TSY_LAZY(g_cups, http_status_t, cupsWriteRequestData, (http_t * http, const char* buffer, size_t length),
         (http, buffer, length), HTTP_STATUS_ERROR)
TSY_LAZY(g_cups, ipp_status_t, cupsFinishDestDocument, (http_t * http, cups_dest_t* dest, cups_dinfo_t* info),
         (http, dest, info), IPP_STATUS_ERROR_INTERNAL)
TSY_LAZY(g_cups, ipp_status_t, cupsCancelDestJob, (http_t * http, cups_dest_t* dest, int job_id), (http, dest, job_id),
         IPP_STATUS_ERROR_INTERNAL)
TSY_LAZY(g_cups, const char*, cupsLastErrorString, (), (), "the printing library cannot be loaded")
