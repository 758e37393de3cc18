/*
 * Checks the text and the returned length of the wsprintf family, and the small lstr helpers,
 * against literal strings. A variadic helper sends its arguments through wvsprintfA, while the
 * length limit is tested on wsprintfA directly.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "win32.h"

namespace {

std::string Format(const char* format, ...) {
  char out[1024];
  va_list args;
  va_start(args, format);
  int n = wvsprintfA(out, format, args);
  va_end(args);
  // The returned length leaves out the terminator.
  EXPECT_EQ(n, static_cast<int>(strlen(out)));
  return out;
}

TEST(WsprintfA, FormatsAsTheSystemDoes) {
  EXPECT_EQ(Format("%0.5i:\t", 734), "00734:\t");
  EXPECT_EQ(Format("%0.5i", 1234567), "1234567");
  // Precision counts digits only, so the minus sign comes on top of the five.
  EXPECT_EQ(Format("%0.5i", -42), "-00042");
  EXPECT_EQ(Format("%i %d", 0, -2147483647 - 1), "0 -2147483648");
  EXPECT_EQ(Format("%u", static_cast<unsigned>(-1)), "4294967295");
  EXPECT_EQ(Format("%x %X %#x %08X", 255u, 255u, 255u, 0xBEEFu), "ff FF 0xff 0000BEEF");
  EXPECT_EQ(Format("[%5i][%-5i][%05i]", 42, 42, -42), "[   42][42   ][-0042]");
  EXPECT_EQ(Format("%s|%.3s|%6s|%-6s|", "text", "abcdef", "ab", "ab"), "text|abc|    ab|ab    |");
  EXPECT_EQ(Format("%s", static_cast<const char*>(nullptr)), "(null)");
  EXPECT_EQ(Format("%c%c 100%%", 'o', 'k'), "ok 100%");
  EXPECT_EQ(Format("%li %lu %lx", -7L, 7UL, 0xABCUL), "-7 7 abc");
  EXPECT_EQ(Format("%I64d %I64u", -5000000000LL, 5000000000ULL), "-5000000000 5000000000");
  // The h size keeps the low 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(Format("%hi", 70000), "4464");
  EXPECT_EQ(Format("%S", L"wide"), "wide");
  EXPECT_EQ(Format("at line %u in file %s: \"%s\": OK to continue.", 12u, "a.cpp", "x"),
            "at line 12 in file a.cpp: \"x\": OK to continue.");
}

TEST(WsprintfA, StopsAt1023Characters) {
  std::string big(3000, 'z');
  char out[1024 + 16];
  memset(out, '#', sizeof out);
  EXPECT_EQ(wsprintfA(out, "<%s>", big.c_str()), 1023);
  EXPECT_EQ(strlen(out), 1023u);
  EXPECT_EQ(out[0], '<');
  // 1023 characters and the terminator fill out[0] to out[1023]; this is the first byte behind
  // them.
  EXPECT_EQ(out[1024], '#');
}

TEST(KernelStrings, CopyAndLength) {
  char buffer[8];
  EXPECT_EQ(lstrlenA("abc"), 3);
  EXPECT_EQ(lstrlenA(nullptr), 0);
  // The count includes the terminator, so 5 copies four characters.
  lstrcpynA(buffer, "abcdefghij", 5);
  EXPECT_STREQ(buffer, "abcd");
  lstrcpyA(buffer, "ab");
  lstrcatA(buffer, "cd");
  EXPECT_STREQ(buffer, "abcd");
}

}  // namespace
