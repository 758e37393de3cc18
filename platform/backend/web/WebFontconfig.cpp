// The fontconfig calls of the layer's system text, answered in the browser: the one sans-serif font
// there is, the one the page ships (DejaVu Sans, put where Debian keeps it).
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <string>

struct _FcConfig {
  int unused;
};
struct _FcPattern {
  std::string family;
};

namespace {

constexpr char kSansSerif[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

extern "C" {

FcConfig* FcInitLoadConfigAndFonts(void) { return new FcConfig{0}; }
void FcConfigDestroy(FcConfig* config) { delete config; }

FcPattern* FcNameParse(const FcChar8* name) {
  std::string text = reinterpret_cast<const char*>(name);
  return new FcPattern{text.substr(0, text.find(':'))};
}
void FcPatternDestroy(FcPattern* pattern) { delete pattern; }
FcBool FcConfigSubstitute(FcConfig*, FcPattern*, FcMatchKind) { return FcTrue; }
void FcDefaultSubstitute(FcPattern*) {}

// Every family is matched by the one font there is.
FcPattern* FcFontMatch(FcConfig*, FcPattern* pattern, FcResult* result) {
  *result = FcResultMatch;
  return new FcPattern{pattern ? pattern->family : std::string()};
}

FcResult FcPatternGetString(const FcPattern*, const char* object, int n, FcChar8** s) {
  if (n != 0 || std::strcmp(object, FC_FILE) != 0) return FcResultNoMatch;
  *s = reinterpret_cast<FcChar8*>(const_cast<char*>(kSansSerif));
  return FcResultMatch;
}

FcResult FcPatternGetInteger(const FcPattern*, const char* object, int n, int* i) {
  if (n != 0 || std::strcmp(object, FC_INDEX) != 0) return FcResultNoMatch;
  *i = 0;
  return FcResultMatch;
}

}  // extern "C"
