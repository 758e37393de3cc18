// The screen scaled into a 32-bit window surface on the CPU, one changed rectangle at a time:
// nearest pixels at whole-number scales, bilinear between pixel centres otherwise, as a texture
// drawn with the same scale mode would be.
#pragma once

#include <cstdint>
#include <vector>

namespace tsy::backend::sdl {

class ScreenScaler {
 public:
  // The source (srcW x srcH) shown at x, y, w x h of a destination of outW x outH (which clips it).
  void Configure(int srcW, int srcH, int x, int y, int w, int h, bool nearest, int outW, int outH);
  // The destination rectangle whose pixels depend on the source rectangle [left, right) x [top, bottom),
  // written from src (srcPitch pixels a row) into dst (dstPitch pixels a row). Returns false when
  // nothing of it shows; *dx, *dy, *dw, *dh receive the rectangle written.
  bool Scale(const uint32_t* src, int srcPitch, int left, int top, int right, int bottom, uint32_t* dst, int dstPitch,
             int* dx, int* dy, int* dw, int* dh) const;

 private:
  struct Tap {
    int first;        // source index of the left (upper) pixel
    int second;       // of the right (lower) pixel
    uint32_t weight;  // of the second, 0..256
  };
  static std::vector<Tap> Taps(int src, int dst, bool nearest);
  // The destination span [*from, *to) whose taps reach source [lo, hi).
  static void Span(const std::vector<Tap>& taps, int lo, int hi, int* from, int* to);
  // Source row `row` mixed across into the columns [x0, x1) of a row buffer; each source row once a call.
  const uint32_t* Across(const uint32_t* src, int srcPitch, int row, int x0, int x1, int slot) const;

  int m_x = 0, m_y = 0, m_outW = 0, m_outH = 0;
  std::vector<Tap> m_columns, m_rows;
  // Per column, for each of its four bytes, the weights of the first and the second pixel (16 bits
  // each, in pairs as the mixing reads them); and the bytes the mix keeps.
  std::vector<uint16_t> m_columnWeights;
  std::vector<uint32_t> m_columnKeep;
  bool m_mixesColumns = false;  // some column lies between two source pixels
  // Two source rows already mixed across (the upper and the lower of an output row), and which they are.
  mutable std::vector<uint32_t> m_across[2];
  mutable int m_acrossRow[2] = {-1, -1};
};

}  // namespace tsy::backend::sdl
