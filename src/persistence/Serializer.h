// Record files: a flat sequence of longs (4 bytes, least significant first)
// and strings (a long byte count, then the bytes, no terminator).
//
// Every failure is thrown as its message text (const char*).
#pragma once

#include <cstdint>
#include <string>

#include "win32.h"

// Keeps a message text alive for a throw; returns its characters.
const char* RecordMessage(const std::string& text);

// Writes a record file in one pass. The bytes go to a new file beside the
// target, which replaces the target only when the writer is closed normally
// (Close, or destruction outside of an exception). After a write error or an
// exception the old file stays as it was and the new one is removed.
class Serializer {
 public:
  explicit Serializer(const std::string& path);
  ~Serializer();
  Serializer(const Serializer&) = delete;
  Serializer& operator=(const Serializer&) = delete;

  void PutLong(int32_t value);
  void PutString(const std::string& text);
  // Makes the written bytes the file's content; throws when that fails.
  void Close();

 private:
  bool Write(const void* data, DWORD count);
  bool Commit();
  void Discard();

  std::string m_Path;
  std::string m_TempPath;
  HANDLE m_hFile;
  bool m_bFailed;
  int m_nUncaught;
};

// Reads a record file in one pass.
class DeSerializer {
 public:
  explicit DeSerializer(const std::string& path);
  ~DeSerializer();
  DeSerializer(const DeSerializer&) = delete;
  DeSerializer& operator=(const DeSerializer&) = delete;

  // Throws "DeSerializer::GetLong: end of file" as soon as fewer than 4 bytes are left.
  int32_t GetLong();
  // A length that is negative or larger than the bytes left throws.
  std::string GetString();
  // The bytes not read yet.
  uint32_t GetRemaining() const { return m_nRemaining; }

 private:
  HANDLE m_hFile;
  bool m_bEndOfFile;
  uint32_t m_nRemaining;
};

// An object stored in a record file.
class CSerializable {
 public:
  virtual void Serialize(Serializer& serializer) = 0;
  virtual void DeSerialize(DeSerializer& deserializer) = 0;

 protected:
  ~CSerializable() = default;
};
