// Copies of pixel rows for the blits: short pieces inline, rows up to 4 KiB in fixed 32-byte pieces.
#pragma once

#include <cstddef>
#include <cstring>

#include "win32.h"

// n bytes, n < 16: two fixed-size copies that may overlap.
inline void CopyShort(BYTE* d, const BYTE* s, size_t n) {
  if (n >= 8) {
    std::memcpy(d, s, 8);
    std::memcpy(d + n - 8, s + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(d, s, 4);
    std::memcpy(d + n - 4, s + n - 4, 4);
  } else if (n > 0) {
    std::memcpy(d, s, n);
  }
}

// 32 bytes at a time, the last 32 again overlapping what was copied; fixed-size copies, which the compiler
// makes vector moves. Rows longer than that go to memcpy.
inline void RowCopy(BYTE* d, const BYTE* s, size_t n) {
  if (n >= 32 && n <= 4096) {
    for (size_t i = 0; i + 32 <= n; i += 32) std::memcpy(d + i, s + i, 32);
    std::memcpy(d + n - 32, s + n - 32, 32);
  } else if (n >= 16) {
    if (n < 32) {
      std::memcpy(d, s, 16);
      std::memcpy(d + n - 16, s + n - 16, 16);
    } else {
      std::memcpy(d, s, n);
    }
  } else {
    CopyShort(d, s, n);
  }
}

// Pixels a .. b - 1 of a row from a mirror image: pixel a gets the one at from, the next the one left of it.
inline void CopyMirrored(BYTE* out, const BYTE* from, int a, int b) {
  for (BYTE *o = out + size_t(a) * 3, *e = out + size_t(b) * 3; o < e; o += 3, from -= 3) {
    o[0] = from[0];
    o[1] = from[1];
    o[2] = from[2];
  }
}
