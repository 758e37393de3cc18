// A file that can be opened, read, written and positioned.
#pragma once

#include <string>

#include "win32.h"

class CFile {
 public:
  virtual ~CFile();
  virtual bool Open(const std::string& name) = 0;
  virtual bool OpenForWrite(const std::string& name) = 0;
  virtual bool Close() = 0;
  virtual bool Read(LPVOID buffer, DWORD count, LPDWORD read) = 0;
  virtual bool Seek(LONG offset, int origin) = 0;
  virtual DWORD GetPosition() = 0;
  virtual DWORD GetSize() = 0;
  virtual bool Write(LPCVOID buffer, DWORD count, LPDWORD written) = 0;
};
