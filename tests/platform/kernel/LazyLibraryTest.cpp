// A library loaded at its first call: its functions are found and called; a missing library or
// function gives the failure value and one line saying why, and is not looked for again.
#include <gtest/gtest.h>

#include <string>

#include "kernel/LazyLibrary.h"

namespace {

tsy::kernel::LazyLibrary g_maths("libm.so.6");
tsy::kernel::LazyLibrary g_missing("libtsy-missing.so.0");

}  // namespace

extern "C" int tsy_lazy_test_missing(int value);
TSY_LAZY(g_missing, int, tsy_lazy_test_missing, (int value), (value), -value)

TEST(LazyLibrary, FindsAndCallsTheLibrarysFunctions) {
  using Cos = double (*)(double);
  auto cosine = reinterpret_cast<Cos>(g_maths.Symbol("cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(cosine(0.0), 1.0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(g_maths.Symbol("tsy_no_such_function"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("libm.so.6 has no tsy_no_such_function"), std::string::npos);
}

TEST(LazyLibrary, AMissingLibraryGivesTheFailureValueAndIsToldOnce) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(tsy_lazy_test_missing(3), -3);
  EXPECT_EQ(tsy_lazy_test_missing(4), -4);
  EXPECT_EQ(g_missing.Symbol("anything"), nullptr);
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string line = "libtsy-missing.so.0 cannot be loaded";
  ASSERT_NE(said.find(line), std::string::npos) << said;
  EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << said;
}
