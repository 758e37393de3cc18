// Copies of pixel rows for the blits: short pieces inline, longer ones 16 bytes at a time, or 32 where the
// processor has AVX2 (asked at run time: the program runs on processors without it too).
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TSY_WIDE_COPY 1
#define TSY_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define TSY_WIDE_COPY 0
#define TSY_TARGET_AVX2
#endif

// Inlined even where the compiler would rather not: the row loops are built once for each copy width.
#if defined(__GNUC__)
#define TSY_INLINE inline __attribute__((always_inline))
#else
#define TSY_INLINE inline
#endif

#if TSY_WIDE_COPY
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// 16 bytes at a time; the last 16 again, overlapping what was copied. Rows longer than that go to memcpy.
struct RowCopy16 {
  static void Copy(BYTE* d, const BYTE* s, size_t n) {
#if defined(__SSE2__)
    if (n >= 16 && n <= 1024) {
      size_t i = 0;
      for (; i + 16 <= n; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16)));
      return;
    }
#endif
    if (n < 16)
      CopyShort(d, s, n);
    else
      std::memcpy(d, s, n);
  }
};

#if TSY_WIDE_COPY
// 32 bytes at a time; only in functions compiled for AVX2.
struct RowCopy32 {
  TSY_TARGET_AVX2 static void Copy(BYTE* d, const BYTE* s, size_t n) {
    if (n >= 32 && n <= 4096) {
      size_t i = 0;
      for (; i + 32 <= n; i += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 32),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + n - 32)));
    } else if (n >= 16 && n < 32) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16)));
    } else if (n < 16) {
      CopyShort(d, s, n);
    } else {
      std::memcpy(d, s, n);
    }
  }
};

inline bool HasAvx2() {
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return has;
}
#endif

// Pixels a .. b - 1 of a row from a mirror image: pixel a gets the one at from, the next the one left of it.
inline void CopyMirrored(BYTE* out, const BYTE* from, int a, int b) {
  for (BYTE *o = out + size_t(a) * 3, *e = out + size_t(b) * 3; o < e; o += 3, from -= 3) {
    o[0] = from[0];
    o[1] = from[1];
    o[2] = from[2];
  }
}
