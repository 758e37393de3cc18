// Small hand-made MIDI files for the audio tests.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace miditest {

using Bytes = std::vector<uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Builds 14 bytes: the chunk tag, a four-byte big-endian length and three two-byte big-endian
// fields. Each field keeps only its low bytes, so division 480 is stored as 01 E0. length changes
// only the declared size; the same six data bytes follow whatever it says.
inline Bytes Header(int format, int tracks, int division, uint32_t length = 6) {
  return {'M',
          'T',
          'h',
          'd',
          uint8_t(length >> 24),
          uint8_t(length >> 16),
          uint8_t(length >> 8),
          uint8_t(length),
          uint8_t(format >> 8),
          uint8_t(format),
          uint8_t(tracks >> 8),
          uint8_t(tracks),
          uint8_t(division >> 8),
          uint8_t(division)};
}

// A track chunk around events; length overrides the declared length.
inline Bytes Track(const Bytes& events, int64_t length = -1) {
  // Negative means the real size of the events. Zero counts as an override, so a track can declare
  // 0 bytes and still carry its events, which are copied whole either way.
  uint32_t n = length < 0 ? uint32_t(events.size()) : uint32_t(length);
  const uint8_t head[] = {'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
  Bytes out(sizeof head + events.size());
  std::copy(std::begin(head), std::end(head), out.begin());
  std::copy(events.begin(), events.end(), out.begin() + sizeof head);
  return out;
}

// Delta time 0 and the end-of-track meta event. Track does not append it, so a caller puts it last
// in the events.
inline const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

// A file in a fresh temporary folder, removed with the object.
class TempFile {
 public:
  explicit TempFile(const Bytes& bytes) {
    std::string dir = MakeTempFolder("tsy-midi");
    m_dir = dir;
    m_path = m_dir + "/song.mid";
    FILE* f = std::fopen(m_path.c_str(), "wb");
    // An empty vector may have a null data pointer, so nothing is written; the file still exists
    // with length 0.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  ~TempFile() {
    // rmdir takes only an empty folder, so the file has to go first.
    std::remove(m_path.c_str());
    rmdir(m_dir.c_str());
  }
  const char* Path() const { return m_path.c_str(); }
  const std::string& Dir() const { return m_dir; }
  // Opening with "wb" cuts the old file to nothing, so shorter bytes leave no old tail. The path
  // stays the same.
  void Rewrite(const Bytes& bytes) {
    FILE* f = std::fopen(m_path.c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

 private:
  std::string m_dir, m_path;
};

}  // namespace miditest
