// wsprintfA and the kernel's string helpers.
#include <cstdarg>
#include <cstring>
#include <string>

#include "tsy_kernel.h"

namespace {

// wvsprintfA is given no buffer size, so callers must provide this much room unless they know the
// output is shorter.
const size_t kMaxOutput = 1024;  // characters, the terminator included

struct Conversion {
  bool left = false;
  bool prefix = false;
  bool zero = false;
  int width = 0;
  // -1 means that none was given, which differs from 0: precision 0 prints nothing for the number
  // 0 and an empty string for text.
  int precision = -1;
};

void Pad(std::string& out, const std::string& body, const Conversion& conv, char fill) {
  // A width smaller than the text gives a pad of 0 or less, so text is never cut here.
  const int pad = conv.width - static_cast<int>(body.size());
  if (pad <= 0) {
    out += body;
  } else if (conv.left) {
    out += body;
    out.append(pad, ' ');
  } else {
    out.append(pad, fill);
    out += body;
  }
}

void Number(std::string& out, uint64_t magnitude, bool negative, unsigned base, bool upper, const Conversion& conv) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string d;
  // Puts each digit in front of the last. Zero yields no digits at all, which the next step turns
  // into "0" unless the precision is 0.
  while (magnitude) {
    d.insert(d.begin(), digits[magnitude % base]);
    magnitude /= base;
  }
  if (d.empty() && conv.precision != 0) d = "0";
  // Precision is a minimum number of digits: 42 with precision 5 becomes 00042.
  if (conv.precision > static_cast<int>(d.size())) d.insert(0, conv.precision - d.size(), '0');
  std::string sign = negative ? "-" : "";
  if (conv.prefix && base == 16 && !d.empty() && d != "0") sign += upper ? "0X" : "0x";
  // Zeros go between the sign or prefix and the digits, so -42 with %06d gives -00042. A precision
  // or left alignment turns zero filling off, and Pad then fills with spaces.
  if (conv.zero && !conv.left && conv.precision < 0) {
    const int pad = conv.width - static_cast<int>(sign.size() + d.size());
    if (pad > 0) d.insert(0, pad, '0');
  }
  Pad(out, sign + d, conv, ' ');
}

std::string Format(const char* fmt, va_list args) {
  std::string out;
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    Conversion conv;
    ++p;
    // Flags may come in any order and repeat; a 0 is a flag only here, before the width begins.
    for (;; ++p) {
      if (*p == '-')
        conv.left = true;
      else if (*p == '#')
        conv.prefix = true;
      else if (*p == '0')
        conv.zero = true;
      else
        break;
    }
    while (*p >= '0' && *p <= '9') conv.width = conv.width * 10 + (*p++ - '0');
    if (*p == '.') {
      ++p;
      // A dot without digits means precision 0.
      conv.precision = 0;
      while (*p >= '0' && *p <= '9') conv.precision = conv.precision * 10 + (*p++ - '0');
    }
    char size = 0;
    if (*p == 'h' || *p == 'l') {
      size = *p++;
    } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      size = '6';
      p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
      size = 'l';
      p += 3;
    }
    const char type = *p;
    // The format ended inside a conversion; stopping here keeps the loop from stepping past the
    // terminator.
    if (type == '\0') break;
    switch (type) {
      case 'd':
      case 'i': {
        int64_t v = size == '6'   ? va_arg(args, long long)
                    : size == 'l' ? static_cast<int32_t>(va_arg(args, long))
                    : size == 'h' ? static_cast<short>(va_arg(args, int))
                                  : static_cast<int64_t>(va_arg(args, int));
        const bool negative = v < 0;
        // Negated as unsigned, because the lowest 64-bit value has no positive counterpart and
        // negating it as signed would overflow.
        const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        Number(out, magnitude, negative, 10, false, conv);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        uint64_t v = size == '6'   ? va_arg(args, unsigned long long)
                     : size == 'l' ? static_cast<uint32_t>(va_arg(args, unsigned long))
                     : size == 'h' ? static_cast<unsigned short>(va_arg(args, unsigned int))
                                   : static_cast<uint64_t>(va_arg(args, unsigned int));
        Number(out, v, false, type == 'u' ? 10 : 16, type == 'X', conv);
        break;
      }
      case 'p': {
        Conversion pointer = conv;
        // Prints all digits of a pointer, 16 when pointers have 8 bytes, whatever precision the
        // format gave.
        pointer.precision = static_cast<int>(2 * sizeof(void*));
        Number(out, reinterpret_cast<uintptr_t>(va_arg(args, void*)), false, 16, true, pointer);
        break;
      }
      case 'c':
      case 'C': {
        // %C and %S are wide unless marked h, %c and %s only with l. Wide characters outside ASCII
        // become '?'.
        const bool wide = (type == 'C' && size != 'h') || size == 'l';
        int c = va_arg(args, int);
        char ch = wide && (c < 0 || c > 127) ? '?' : static_cast<char>(c);
        Pad(out, std::string(1, ch), conv, conv.zero ? '0' : ' ');
        break;
      }
      case 's':
      case 'S': {
        const bool wide = (type == 'S' && size != 'h') || size == 'l';
        std::string text;
        if (wide) {
          const wchar_t* w = va_arg(args, const wchar_t*);
          if (!w) w = L"(null)";
          for (; *w && (conv.precision < 0 || static_cast<int>(text.size()) < conv.precision); ++w)
            text += (*w > 0 && *w < 128) ? static_cast<char>(*w) : '?';
        } else {
          const char* s = va_arg(args, const char*);
          if (!s) s = "(null)";
          // strnlen stops at the precision, so text with no terminator can be printed when a
          // precision bounds it.
          size_t n = conv.precision < 0 ? strlen(s) : strnlen(s, static_cast<size_t>(conv.precision));
          text.assign(s, n);
        }
        Pad(out, text, conv, conv.zero ? '0' : ' ');
        break;
      }
      default:
        out += type;  // "%%" and unknown types give the character itself
        break;
    }
    // Ends the work early; the last conversion may have gone past the limit, and wvsprintfA cuts
    // the result to 1023 characters.
    if (out.size() >= kMaxOutput) break;
  }
  return out;
}

}  // namespace

int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) {
  if (lpOut == nullptr || lpFmt == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  std::string text = Format(lpFmt, arglist);
  if (text.size() > kMaxOutput - 1) text.resize(kMaxOutput - 1);
  memcpy(lpOut, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}

int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) {
  va_list args;
  va_start(args, lpFmt);
  int n = wvsprintfA(lpOut, lpFmt, args);
  va_end(args);
  return n;
}

int WINAPI lstrlenA(LPCSTR lpString) { return lpString ? static_cast<int>(strlen(lpString)) : 0; }

// Copies without a limit: the target must have room for the text and its terminator, and the two
// must not overlap.
LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  return strcpy(lpString1, lpString2);
}

LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
  // iMaxLength includes the terminator: "hello" with 4 gives "hel". With 0 or less there is no
  // room even for that, so nothing is written.
  if (!lpString1 || !lpString2 || iMaxLength <= 0) return lpString1;
  size_t n = strnlen(lpString2, static_cast<size_t>(iMaxLength - 1));
  memcpy(lpString1, lpString2, n);
  lpString1[n] = '\0';
  return lpString1;
}

LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  return strcat(lpString1, lpString2);
}
