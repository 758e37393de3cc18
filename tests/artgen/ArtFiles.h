// Reading the generated files back for the tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace artfiles {

inline std::string Root() { return TSY_ART_ROOT; }

inline std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<uint8_t> b(size_t(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(b.data()), std::streamsize(b.size()));
  return b;
}

// A program data name such as "\data005\s0101.dat" as a path in the built game folder.
inline std::string DataPath(const std::string& name) {
  std::string p = name;
  for (char& c : p)
    if (c == '\\') c = '/';
  return Root() + "/game" + p;
}

inline uint32_t U16(const std::vector<uint8_t>& b, size_t o) { return b[o] | (b[o + 1] << 8); }
inline uint32_t U32(const std::vector<uint8_t>& b, size_t o) { return U16(b, o) | (U16(b, o + 2) << 16); }

// A 24-bit picture file (file header with the given signature, BITMAPINFOHEADER, bottom-up rows).
struct Picture {
  std::string error;  // empty when the layout is right
  int w = 0, h = 0;
  std::vector<uint8_t> bytes;
  // 0x00RRGGBB of the pixel, top-left origin.
  uint32_t at(int x, int y) const {
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    const size_t o = 54 + size_t(h - 1 - y) * stride + size_t(x) * 3;
    return (uint32_t(bytes[o + 2]) << 16) | (uint32_t(bytes[o + 1]) << 8) | bytes[o];
  }
};

inline Picture ReadPicture(const std::string& path, const char* signature) {
  Picture p;
  p.bytes = ReadAll(path);
  const auto& b = p.bytes;
  if (b.size() < 54) return p.error = path + ": too short or missing", p;
  if (b[0] != uint8_t(signature[0]) || b[1] != uint8_t(signature[1])) return p.error = path + ": signature", p;
  p.w = int(U32(b, 18));
  p.h = int(U32(b, 22));
  const size_t stride = (size_t(p.w) * 3 + 3) & ~size_t(3);
  if (U32(b, 10) != 54 || U32(b, 14) != 40) return p.error = path + ": header sizes", p;
  if (p.w <= 0 || p.h <= 0 || U16(b, 26) != 1 || U16(b, 28) != 24 || U32(b, 30) != 0)
    return p.error = path + ": not uncompressed 24-bit bottom-up", p;
  if (b.size() != 54 + stride * size_t(p.h) || U32(b, 2) != b.size()) return p.error = path + ": file size", p;
  for (int y = 0; y < p.h; ++y)
    for (size_t pad = size_t(p.w) * 3; pad < stride; ++pad)
      if (b[54 + size_t(y) * stride + pad] != 0) return p.error = path + ": row padding not zero", p;
  return p;
}

}  // namespace artfiles
