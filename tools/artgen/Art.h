// Shared declarations of the art generator.
#pragma once

#include <array>
#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace art {

// An opaque picture, pixels 0x00RRGGBB, top row first.
struct Rgb {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  Rgb() = default;
  Rgb(int width, int height, uint32_t fill = 0) : w(width), h(height), px(size_t(width) * height, fill) {}
  uint32_t& at(int x, int y) { return px[size_t(y) * w + x]; }
  uint32_t at(int x, int y) const { return px[size_t(y) * w + x]; }
};

constexpr uint32_t kMagenta = 0xFF00FF;

// Palette.
constexpr uint32_t kSky = 0x6EC6F0;
constexpr uint32_t kGrass = 0x7CC95B;
constexpr uint32_t kSand = 0xF6D77A;
constexpr uint32_t kCoral = 0xF26B5E;
constexpr uint32_t kPlum = 0x8E4FA0;
constexpr uint32_t kPaper = 0xFFF8EC;
constexpr uint32_t kInk = 0x4A2346;    // text and outlines
constexpr uint32_t kRim = 0x5B2D66;    // the cover's edge round the page
constexpr uint32_t kCloth = 0x8E4FA0;  // the cover cloth

// Cairo surface owner (ARGB32, premultiplied).
class Surface {
 public:
  Surface(int w, int h);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  cairo_surface_t* get() const { return s_; }
  cairo_t* cr() const { return cr_; }
  int w() const { return w_; }
  int h() const { return h_; }
  uint32_t argb(int x, int y) const;  // premultiplied 0xAARRGGBB
  Rgb ToRgb() const;                  // alpha ignored (opaque drawings)
  void Put(const Rgb& img, int x, int y);

 private:
  cairo_surface_t* s_;
  cairo_t* cr_;
  int w_, h_;
};

// Colours and shapes.
void SetColour(cairo_t* cr, uint32_t rgb, double alpha = 1.0);
uint32_t Mix(uint32_t a, uint32_t b, double t);  // t = 0 gives a
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A dashed, stitched-looking outline of a rounded rectangle.
void StitchedRect(cairo_t* cr, double x, double y, double w, double h, double r, uint32_t rgb, double alpha,
                  double lineWidth, double on, double off);
// Sets a vertical gradient from colour a at y0 to colour b at y1 as the source.
void VGradient(cairo_t* cr, double y0, double y1, uint32_t a, uint32_t b);
// A paper plate with its soft shadow drop pixels below it.
void PaperPlate(cairo_t* cr, double x, double y, double w, double h, double r, double drop);

// Fonts (loaded once from the Debian font files).
enum class Font { Bold, Regular };
void InitFonts();
void UseFont(cairo_t* cr, Font f, double size);
// Draws text with its centre at (cx, baseline y); returns its width.
double TextCentred(cairo_t* cr, const std::string& text, double cx, double y);
double TextWidth(cairo_t* cr, const std::string& text);
// Text with a soft outline (for titles on busy backgrounds).
void TextOutlined(cairo_t* cr, const std::string& text, double cx, double y, uint32_t fill, uint32_t line,
                  double lineWidth);
// Wraps text into lines no wider than width; returns the lines.
std::vector<std::string> Wrap(cairo_t* cr, const std::string& text, double width);

// Colour emoji: the glyph of one code point, cropped to its ink, as an ARGB32 surface at the
// font's native strike. Cached; call from one thread.
const Surface& EmojiGlyph(uint32_t codepoint);
// Draws the glyph scaled so that its longer side is size, centred at (cx, cy).
void DrawEmoji(cairo_t* cr, uint32_t codepoint, double cx, double cy, double size);

// Stickers.
struct StickerInfo {
  uint32_t codepoint;
  const char* name;
};
extern const char* const kSheetThemes[8];
extern const uint32_t kSheetIcons[8];
const StickerInfo& Sticker(int index);  // 0..223
struct Place {
  int index, page, x, y;
};
// The places on the book's two pages (numbers 11 and 12), from the program's table.
extern const std::array<Place, 13> kPlaces;

// A sticker picture: the art with its white die-cut edge on magenta, plus its mask.
struct StickerArt {
  Rgb pic;                    // magenta outside the cut
  std::vector<uint8_t> mask;  // 1 inside the cut
  std::vector<uint8_t> ink;   // 1 where the art itself is: the sticker's own silhouette
};
std::vector<StickerArt> MakeStickers();  // all 224, in index order
// Squared distance of every pixel of a w x h grid to the nearest pixel of the set (1 = in the set).
std::vector<double> SquaredDistance(const std::vector<uint8_t>& set, int w, int h);

// Output collected by the generator: every file by relative name, plus the pictures for review.
struct Output {
  std::map<std::string, std::vector<uint8_t>> files;  // path relative to the output root
  std::map<std::string, Rgb> pictures;                // data file name -> picture (contact sheet)
  std::map<std::string, Rgb> resources;               // resource file name -> picture
};

// File formats.
std::vector<uint8_t> EncodeT5(const Rgb& img);
std::vector<uint8_t> EncodeBmp(const Rgb& img);
std::vector<uint8_t> EncodeCursor(const Surface& img, int hotX, int hotY);
std::vector<uint8_t> EncodeIcon(const std::vector<const Surface*>& images);
std::vector<uint8_t> EncodeWave(const std::vector<uint8_t>& samples, int rate);
std::vector<uint8_t> EncodePng(const Rgb& img);

// The parts.
void MakeScreenArt(Output& out, const std::vector<StickerArt>& stickers);
void MakeStickerFiles(Output& out, const std::vector<StickerArt>& stickers);
void MakeDialogs(Output& out, const std::vector<StickerArt>& stickers);
void MakeSounds(Output& out);
void MakeMusic(Output& out);
void MakeContactSheet(Output& out, const std::vector<StickerArt>& stickers);

// A page's scene (11 or 12), with the dashed places of its stickers when outlines is true.
Rgb PageScene(int number, const std::vector<StickerArt>& stickers, bool outlines);

// The frame round the page (1024 x 768, the page area left empty); buttons and labels cut
// their backgrounds from it so that their corners blend in.
const Rgb& Frame();
Rgb Crop(const Rgb& img, int x, int y, int w, int h);
void Paste(Rgb& dst, const Rgb& src, int x, int y, int64_t key = -1);

}  // namespace art
