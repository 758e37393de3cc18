/*
 * Writes and reads record files of longs and strings. A Serializer fills a temporary file, and
 * either Commit moves it over the target or Discard deletes it; Close and the destructor choose
 * between the two. A DeSerializer reads forward only and counts down the bytes left, which lets it
 * reject a false string length. Values carry no type marks, so they must be read in the order they
 * were written.
 */
#include "persistence/Serializer.h"

#include <deque>
#include <exception>

#include "app/Assert.h"

// The pointer stays good until 16 more texts have been recorded on the same thread; the deque is
// thread-local, so other threads do not shorten that time.
const char* RecordMessage(const std::string& text) {
  // A few recent texts stay alive, so a caught pointer outlives its throw.
  thread_local std::deque<std::string> texts;
  // Adding at the back and removing at the front of a deque does not move the other strings, so
  // pointers to their characters hold.
  texts.push_back(text);
  if (texts.size() > 16) texts.pop_front();
  return texts.back().c_str();
}

Serializer::Serializer(const std::string& path)
    : m_Path(path),
      m_TempPath(path + ".tmp"),
      m_hFile(INVALID_HANDLE_VALUE),
      m_bFailed(false),
      m_nUncaught(std::uncaught_exceptions()) {
  // The target must be a file that could be opened for writing in place.
  const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
  const bool replaceable = !path.empty() && (attributes == INVALID_FILE_ATTRIBUTES ||
                                             !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)));
  if (replaceable)
    m_hFile = CreateFileA(m_TempPath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (m_hFile == INVALID_HANDLE_VALUE) {
    WriteLog("Serializer::Serializer: unable to open: %s", path.c_str());
    throw "Serializer::Serializer: couldn't open file";
  }
}

// An exception count above the one noted at construction means that this writer is being unwound,
// so its half-written file is dropped. Comparing counts, not testing for zero, lets a writer made
// while another exception is in flight still commit: it starts at 1 and ends at 1.
Serializer::~Serializer() {
  if (m_hFile == INVALID_HANDLE_VALUE) return;
  if (m_bFailed || std::uncaught_exceptions() > m_nUncaught) {
    Discard();
  } else if (!Commit()) {
    WriteLog("Serializer::Close: file write failed: %s", m_Path.c_str());
  }
}

// A short write counts as a failure too. The flag is never cleared, so the file is discarded even
// if the caller swallows the exception and goes on.
bool Serializer::Write(const void* data, DWORD count) {
  DWORD written = 0;
  if (!WriteFile(m_hFile, data, count, &written, NULL) || written != count) {
    m_bFailed = true;
    return false;
  }
  return true;
}

void Serializer::PutLong(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  // Built by shifts, so the layout does not depend on the processor: 1280 becomes 00 05 00 00.
  const BYTE bytes[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                         static_cast<BYTE>(v >> 24)};
  // After Close the handle is invalid, so a late write throws.
  if (m_hFile == INVALID_HANDLE_VALUE || !Write(bytes, 4)) throw "Serializer::PutLong: file write failed";
}

void Serializer::PutString(const std::string& text) {
  // The length goes first: "TV" is stored as 02 00 00 00 54 56. An empty string is just a zero
  // length.
  PutLong(static_cast<int32_t>(text.size()));
  if (!text.empty() && !Write(text.data(), static_cast<DWORD>(text.size())))
    throw "Serializer::PutString: file write failed";
}

void Serializer::Close() {
  // A second Close does nothing. Commit and Discard both invalidate the handle, which also keeps
  // the destructor from acting again.
  if (m_hFile == INVALID_HANDLE_VALUE) return;
  if (m_bFailed) {
    Discard();
    throw "Serializer::Close: file write failed";
  }
  if (!Commit()) throw "Serializer::Close: file write failed";
}

bool Serializer::Commit() {
  // The data is flushed before the move, so the target's name does not pass to a file still
  // waiting to be written. The handle must be closed first as well, because it was opened without
  // sharing.
  const bool flushed = FlushFileBuffers(m_hFile) != FALSE;
  const bool closed = CloseHandle(m_hFile) != FALSE;
  m_hFile = INVALID_HANDLE_VALUE;
  if (flushed && closed &&
      MoveFileExA(m_TempPath.c_str(), m_Path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  DeleteFileA(m_TempPath.c_str());
  return false;
}

void Serializer::Discard() {
  CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  DeleteFileA(m_TempPath.c_str());
}

DeSerializer::DeSerializer(const std::string& path)
    : m_hFile(INVALID_HANDLE_VALUE), m_bEndOfFile(false), m_nRemaining(0) {
  m_hFile = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  DWORD size = INVALID_FILE_SIZE;
  if (m_hFile != INVALID_HANDLE_VALUE) {
    DWORD high = 0;
    size = GetFileSize(m_hFile, &high);
    // The count of bytes left has 32 bits, so a file of 4 GB or more is refused.
    if (high != 0) size = INVALID_FILE_SIZE;
  }
  if (size == INVALID_FILE_SIZE) {
    // The destructor does not run when a constructor throws, so the handle is closed here.
    if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
    throw RecordMessage("DeSerializer::DeSerializer: unable to open: " + path);
  }
  m_nRemaining = size;
}

DeSerializer::~DeSerializer() {
  if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
}

int32_t DeSerializer::GetLong() {
  if (m_bEndOfFile) throw "DeSerializer::GetLong: end of file";
  BYTE bytes[4] = {0, 0, 0, 0};
  DWORD read = 0;
  if (!ReadFile(m_hFile, bytes, 4, &read, NULL)) throw "DeSerializer::GetLong: file read failed";
  if (read < 4) {
    // Once the end is met, each later GetLong throws without touching the file.
    m_bEndOfFile = true;
    throw "DeSerializer::GetLong: end of file";
  }
  m_nRemaining = m_nRemaining >= 4 ? m_nRemaining - 4 : 0;
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                              (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
}

std::string DeSerializer::GetString() {
  const int32_t length = GetLong();
  // Checked before the string is allocated, so a damaged length cannot ask for a huge block. With
  // 10 bytes left, a length of 11 throws and ends all further reading.
  if (length < 0 || static_cast<uint32_t>(length) > m_nRemaining) {
    m_bEndOfFile = true;
    throw "DeSerializer::GetString: bad string length";
  }
  std::string text(static_cast<size_t>(length), '\0');
  if (length > 0) {
    DWORD read = 0;
    if (!ReadFile(m_hFile, &text[0], static_cast<DWORD>(length), &read, NULL))
      throw "DeSerializer::GetString: file read failed";
    if (read < static_cast<DWORD>(length)) m_bEndOfFile = true;  // the file shrank; unread bytes stay zero
    m_nRemaining -= read;
  }
  return text;
}
