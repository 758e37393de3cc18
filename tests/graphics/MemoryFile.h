// A read-only CFile over bytes in memory, reading the way the mapped file manager does.
#pragma once

#include <algorithm>
#include <cstring>

#include "persistence/File.h"

// Borrows the bytes without copying them, so the caller must keep them alive as long as the file
// is read.
class MemoryFile : public CFile {
 public:
  MemoryFile(const uint8_t* data, size_t size) : m_pData(data), m_nSize(static_cast<DWORD>(size)), m_nPos(0) {}
  bool Open(const std::string&) override { return true; }
  bool OpenForWrite(const std::string&) override { return false; }
  bool Close() override { return true; }
  bool Read(LPVOID buffer, DWORD count, LPDWORD read) override {
    // A short read still copies what is left and returns false: with 3 bytes remaining, asking for
    // 4 gives 3. The position never passes the size, so the subtraction can't wrap.
    DWORD n = std::min(count, m_nSize - m_nPos);
    if (n) std::memcpy(buffer, m_pData + m_nPos, n);
    m_nPos += n;
    if (read) *read = n;
    return n == count;
  }
  bool Seek(LONG, int) override { return false; }
  DWORD GetPosition() override { return m_nPos; }
  DWORD GetSize() override { return m_nSize; }
  bool Write(LPCVOID, DWORD, LPDWORD) override { return false; }

 private:
  const uint8_t* m_pData;
  DWORD m_nSize;
  DWORD m_nPos;
};
