// Page save files: the header "TSYSTK05", 1280, then one record of five longs per sticker,
// from the bottom of the stack to the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PageRecord {
  int32_t number;
  int32_t x;
  int32_t y;
  int32_t depth;
  int32_t flipped;
};

enum class PageFileState {
  Read,        // header right; records as far as they are whole
  Missing,     // no file of that name
  Unreadable,  // there, but it cannot be opened (a directory, no permission)
  Damaged,     // wrong or cut header: no records
};

struct PageFileContent {
  PageFileState state = PageFileState::Missing;
  std::vector<PageRecord> records;
  // Bytes after the last whole record, or records past the most a page can hold.
  bool hasRest = false;
  // Why reading stopped before the end of the file, empty when it did not.
  std::string problem;
};

// Never more records than there are stickers: the rest is damage.
PageFileContent ReadPageFile(const std::string& path);
// Replaces the file whole; false (reported as the book not saved) when it cannot be written.
bool WritePageFile(const std::string& path, const std::vector<PageRecord>& records);
