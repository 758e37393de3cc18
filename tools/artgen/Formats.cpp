// File encoders: data-file bitmaps, resource bitmaps, cursor, icon, wave, PNG.
#include <png.h>

#include <cstring>

#include "Art.h"

namespace art {
namespace {

// Writes the low 16 bits of v, low byte first, whatever the byte order of the machine: 0x1234
// becomes 34 12. Higher bits are dropped without notice, so a count above 65535 would wrap.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 255);
  b.push_back((v >> 8) & 255);
}
// The low half goes first, so 0x11223344 is stored as 44 33 22 11.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// File header with the given signature, info header and 24-bit bottom-up rows.
std::vector<uint8_t> Encode24(const Rgb& img, char s0, char s1) {
  // Bitmap rows must fill a multiple of four bytes. Adding 3 and clearing the two low bits rounds
  // up: a width of 5 needs 15 bytes and gets a stride of 16, while a width of 4 keeps its 12.
  const uint32_t stride = (uint32_t(img.w) * 3 + 3) & ~3u;
  const uint32_t imageSize = stride * uint32_t(img.h);
  std::vector<uint8_t> b;
  b.reserve(54 + imageSize);
  b.push_back(uint8_t(s0));
  b.push_back(uint8_t(s1));
  // Total file size, a reserved field, then the offset of the pixels. 54 is the 14-byte file
  // header plus the 40-byte info header, so it changes if a header field is added.
  Put32(b, 54 + imageSize);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, uint32_t(img.w));
  // A positive height tells readers that the bottom row is stored first, which is why the pixel
  // loop below runs from h - 1 down to 0.
  Put32(b, uint32_t(img.h));
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);
  Put32(b, imageSize);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  for (int y = img.h - 1; y >= 0; --y) {
    for (int x = 0; x < img.w; ++x) {
      const uint32_t c = img.at(x, y);
      // Colours are 0xRRGGBB, so taking the low byte first gives the blue, green, red order of the
      // format.
      b.push_back(c & 255);
      b.push_back((c >> 8) & 255);
      b.push_back((c >> 16) & 255);
    }
    for (uint32_t p = uint32_t(img.w) * 3; p < stride; ++p) b.push_back(0);
  }
  return b;
}

// BITMAPINFOHEADER + 32-bit colour rows + 1-bit AND mask, as icon and cursor images hold them.
std::vector<uint8_t> IconImage(const Surface& s) {
  cairo_surface_flush(s.get());
  std::vector<uint8_t> b;
  const int w = s.w(), h = s.h();
  // One bit per pixel, with rows rounded up to 32 bits: a width of 48 gives (48 + 31) / 32 = 2
  // words, so 8 bytes.
  const uint32_t maskStride = ((uint32_t(w) + 31) / 32) * 4;
  Put32(b, 40);
  Put32(b, uint32_t(w));
  // The format counts the colour rows and the mask rows together, hence twice the real height.
  Put32(b, uint32_t(h * 2));
  Put16(b, 1);
  Put16(b, 32);
  Put32(b, 0);
  Put32(b, uint32_t(w * h * 4) + maskStride * uint32_t(h));
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t p = s.argb(x, y);
      const uint32_t a = p >> 24;
      // Un-premultiply.
      auto ch = [&](int sh) -> uint8_t {
        const uint32_t c = (p >> sh) & 255;
        // Cairo stores colours already multiplied by alpha. Adding a / 2 rounds to nearest: c = 64
        // with a = 128 gives (16320 + 64) / 128 = 128. Zero alpha is handled apart to avoid
        // dividing by it.
        return a == 0 ? 0 : uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
      };
      b.push_back(ch(0));
      b.push_back(ch(8));
      b.push_back(ch(16));
      b.push_back(uint8_t(a));
    }
  }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(maskStride, 0);
    for (int x = 0; x < w; ++x) {
      // A set mask bit means the screen shows through, so pixels less than half opaque set theirs.
      // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1.
      if ((s.argb(x, y) >> 24) < 128) row[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// Writes the 6-byte header, one 16-byte directory entry per image, then the image data. Type 1 is
// an icon and type 2 a cursor; the hot spot is written for type 2 alone, where it replaces the
// plane and bit counts.
std::vector<uint8_t> IconFile(const std::vector<const Surface*>& images, uint16_t type, int hotX, int hotY) {
  std::vector<uint8_t> b;
  Put16(b, 0);
  Put16(b, type);
  Put16(b, uint32_t(images.size()));
  std::vector<std::vector<uint8_t>> data;
  // Images are encoded before the directory is written, because each entry needs the size of its
  // data and the offset after all earlier ones.
  for (const Surface* s : images) data.push_back(IconImage(*s));
  // With two images the data starts at 6 + 32 = 38.
  uint32_t offset = 6 + 16 * uint32_t(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    // Sizes have one byte each in the directory, and 0 stands for 256.
    b.push_back(uint8_t(images[i]->w() >= 256 ? 0 : images[i]->w()));
    b.push_back(uint8_t(images[i]->h() >= 256 ? 0 : images[i]->h()));
    b.push_back(0);
    b.push_back(0);
    if (type == 2) {
      Put16(b, uint32_t(hotX));
      Put16(b, uint32_t(hotY));
    } else {
      Put16(b, 1);
      Put16(b, 32);
    }
    Put32(b, uint32_t(data[i].size()));
    Put32(b, offset);
    offset += uint32_t(data[i].size());
  }
  for (const auto& d : data) b.insert(b.end(), d.begin(), d.end());
  return b;
}

}  // namespace

// Same layout as an ordinary bitmap; the two signature bytes are the sole difference.
std::vector<uint8_t> EncodeT5(const Rgb& img) { return Encode24(img, 'T', '5'); }
std::vector<uint8_t> EncodeBmp(const Rgb& img) { return Encode24(img, 'B', 'M'); }

std::vector<uint8_t> EncodeCursor(const Surface& img, int hotX, int hotY) { return IconFile({&img}, 2, hotX, hotY); }

std::vector<uint8_t> EncodeIcon(const std::vector<const Surface*>& images) { return IconFile(images, 1, 0, 0); }

std::vector<uint8_t> EncodeWave(const std::vector<uint8_t>& samples, int rate) {
  std::vector<uint8_t> b;
  const uint32_t n = uint32_t(samples.size());
  // RIFF chunks take an even number of bytes. The extra byte counts in the outer size but not in
  // the data size: three samples give 36 + 3 + 1 = 40 outside and 3 inside.
  const uint32_t pad = n & 1;
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  Put32(b, 36 + n + pad);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, uint32_t(rate));
  Put32(b, uint32_t(rate));  // bytes per second
  Put16(b, 1);               // block align
  Put16(b, 8);               // bits per sample
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Put32(b, n);
  b.insert(b.end(), samples.begin(), samples.end());
  // 128 is the silent level of unsigned 8-bit samples.
  if (pad) b.push_back(128);
  return b;
}

std::vector<uint8_t> EncodePng(const Rgb& img) {
  std::vector<uint8_t> b;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // When libpng meets an error after this point it jumps back here, and the caller gets an empty
  // vector instead of a partial file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  // Sends the output to b in memory: the write callback gets the vector back through the io
  // pointer and appends each block.
  png_set_write_fn(
      png, &b,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        out->insert(out->end(), data, data + n);
      },
      nullptr);
  // Fast settings: the sheet is large and only for looking at.
  png_set_compression_level(png, 2);
  png_set_filter(png, 0, PNG_FILTER_SUB);
  png_set_IHDR(png, info, uint32_t(img.w), uint32_t(img.h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(img.w) * 3);
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      const uint32_t c = img.at(x, y);
      // PNG wants red first, the reverse of the byte order in Encode24.
      row[size_t(x) * 3] = uint8_t(c >> 16);
      row[size_t(x) * 3 + 1] = uint8_t(c >> 8);
      row[size_t(x) * 3 + 2] = uint8_t(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return b;
}

}  // namespace art
