#include "WebPack.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/FileHooks.h"

namespace tsy::backend::web {

namespace {

struct Part {
  uint32_t offset;
  uint32_t size;
};

struct Pack {
  std::unordered_map<std::string, Part> files;
  unsigned char* bytes = nullptr;   // lives as long as the program
  std::atomic<int32_t> arrived{0};  // bytes there so far, written by the page; -1: the rest never comes
};

Pack& P() {
  static Pack* pack = new Pack;
  return *pack;
}

// Waits until the first end bytes are there; false when they never come.
bool WaitFor(uint64_t end) {
  for (;;) {
    const int32_t arrived = P().arrived.load();
    if (arrived < 0) return false;
    if (static_cast<uint64_t>(arrived) >= end) return true;
    emscripten_futex_wait(&P().arrived, static_cast<uint32_t>(arrived), 1000);
  }
}

bool Lookup(const std::string& path, tsy::kernel::MemoryFile* file) {
  auto found = P().files.find(path);
  if (found == P().files.end()) return false;
  const Part& part = found->second;
  if (!WaitFor(static_cast<uint64_t>(part.offset) + part.size)) return false;
  *file = {P().bytes + part.offset, part.size};
  return true;
}

std::string Index() {
  const int length = MAIN_THREAD_EM_ASM_INT({ return lengthBytesUTF8(Module["tessalyPage"].packIndex()); });
  std::vector<char> text(static_cast<size_t>(length) + 1);
  MAIN_THREAD_EM_ASM({ stringToUTF8(Module["tessalyPage"].packIndex(), $0, $1); }, text.data(), text.size());
  return text.data();
}

}  // namespace

void InstallPack() {
  Pack& pack = P();
  // "OFFSET SIZE PATH" a line, with " fs" after the files that are also in the page's file system.
  std::istringstream lines(Index());
  std::string line;
  uint64_t end = 0, fileSystemEnd = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    uint64_t offset = 0, size = 0;
    std::string path, where;
    if (!(fields >> offset >> size >> path) || offset + size > INT32_MAX) continue;
    fields >> where;
    pack.files[path] = {static_cast<uint32_t>(offset), static_cast<uint32_t>(size)};
    end = std::max(end, offset + size);
    if (where == "fs") fileSystemEnd = std::max(fileSystemEnd, offset + size);
  }
  if (pack.files.empty()) std::fprintf(stderr, "tessaly web: the site's files are not listed (files.txt)\n");
  pack.bytes = new unsigned char[end];
  MAIN_THREAD_EM_ASM({ Module["tessalyPage"].attachPack($0, $1); }, pack.bytes, &pack.arrived);
  tsy::kernel::SetMemoryFiles(Lookup);
  if (!WaitFor(fileSystemEnd)) std::fprintf(stderr, "tessaly web: data.pack did not arrive whole\n");
}

}  // namespace tsy::backend::web
