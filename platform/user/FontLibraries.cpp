// FreeType and Fontconfig, loaded when the layer first draws its own text (a message box, a dialog),
// not at the program's start; the calls the layer makes.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "kernel/LazyLibrary.h"

namespace {
// Declares the FreeType and Fontconfig calls used for drawing text, each tied to one of two lazily
// loaded library objects. Fontconfig's part covers loading a configuration, parsing and matching a
// font pattern and reading the match; FreeType's covers opening a face from a file or memory,
// sizing it and loading characters.
tsy::kernel::LazyLibrary g_freeType(TSY_FREETYPE_SONAME);
tsy::kernel::LazyLibrary g_fontconfig(TSY_FONTCONFIG_SONAME);
}  // namespace

// Each line gives the library, return type, name, parameters and the same parameters as call
// arguments, which must keep the same order. The last value is a failure in the function's own
// terms, such as a FreeType error code, null, FcFalse or FcResultNoMatch, so it fits the checks a
// caller makes anyway. The void forms have none.
TSY_LAZY(g_freeType, FT_Error, FT_Init_FreeType, (FT_Library * alibrary), (alibrary), FT_Err_Cannot_Open_Resource)
TSY_LAZY(g_freeType, FT_Error, FT_New_Face,
         (FT_Library library, const char* filepathname, FT_Long face_index, FT_Face* aface),
         (library, filepathname, face_index, aface), FT_Err_Cannot_Open_Resource)
TSY_LAZY(g_freeType, FT_Error, FT_New_Memory_Face,
         (FT_Library library, const FT_Byte* file_base, FT_Long file_size, FT_Long face_index, FT_Face* aface),
         (library, file_base, file_size, face_index, aface), FT_Err_Cannot_Open_Resource)
TSY_LAZY(g_freeType, FT_Error, FT_Set_Pixel_Sizes, (FT_Face face, FT_UInt pixel_width, FT_UInt pixel_height),
         (face, pixel_width, pixel_height), FT_Err_Invalid_Argument)
TSY_LAZY(g_freeType, FT_Error, FT_Load_Char, (FT_Face face, FT_ULong char_code, FT_Int32 load_flags),
         (face, char_code, load_flags), FT_Err_Invalid_Argument)

TSY_LAZY(g_fontconfig, FcConfig*, FcInitLoadConfigAndFonts, (), (), nullptr)
TSY_LAZY_VOID(g_fontconfig, FcConfigDestroy, (FcConfig * config), (config))
TSY_LAZY(g_fontconfig, FcPattern*, FcNameParse, (const FcChar8* name), (name), nullptr)
TSY_LAZY(g_fontconfig, FcBool, FcConfigSubstitute, (FcConfig * config, FcPattern* p, FcMatchKind kind),
         (config, p, kind), FcFalse)
TSY_LAZY_VOID(g_fontconfig, FcDefaultSubstitute, (FcPattern * pattern), (pattern))
TSY_LAZY(g_fontconfig, FcPattern*, FcFontMatch, (FcConfig * config, FcPattern* p, FcResult* result),
         (config, p, result), nullptr)
TSY_LAZY_VOID(g_fontconfig, FcPatternDestroy, (FcPattern * p), (p))
TSY_LAZY(g_fontconfig, FcResult, FcPatternGetString, (const FcPattern* p, const char* object, int n, FcChar8** s),
         (p, object, n, s), FcResultNoMatch)
TSY_LAZY(g_fontconfig, FcResult, FcPatternGetInteger, (const FcPattern* p, const char* object, int n, int* i),
         (p, object, n, i), FcResultNoMatch)
