// A base directory for the whole test program: the current directory, with "save005" in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempDir.h"

// The base directory as a POSIX path.
const std::string& Base();
// base + "/" + relative (relative with forward slashes).
std::string InBase(const std::string& relative);

bool Exists(const std::string& path);

// Record-file encodings.
std::string Long(int32_t value);
std::string Str(const std::string& text);
// "TV", "TSYSTK05", 1280, then the entries.
std::string StickersRecord(const std::vector<int32_t>& entries);
// The 16-byte page save header.
std::string EmptyPage();

// log.txt of the base directory.
std::string Log();
// Every line of the log without its time prefix.
std::vector<std::string> LogLines();

// Log switched on, log and message boxes cleared.
class PersistenceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};
