/*
 * Keeps one process-wide list of embedded resources and answers the Win32 resource calls from it.
 * Register turns the usable rows of a table into records, and a search runs from the newest record
 * back. The HRSRC given out is a record's address, which LoadResource and SizeofResource look up
 * in the list before they read it. Resource bytes are not copied: the pointers lead into the
 * registered tables. A mutex guards each pass over the list.
 */
#include "Resources.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tsy::res {
namespace {

constexpr size_t kFileHeaderSize = 14;  // BITMAPFILEHEADER in front of a packed DIB

// What FindResourceA hands out: the resource bytes as the system stores them.
struct Record {
  // Identifies the records that Unregister has to remove.
  const Entry* table;  // the table given to Register
  const Entry* entry;
  const unsigned char* data;
  DWORD size;
};

// Records are held by pointer so that their addresses, which serve as handles, stay the same when
// the vector grows.
struct Registry {
  std::mutex lock;
  std::vector<std::unique_ptr<Record>> records;  // newest last
};

// Built on first use, so Register works from another file's static initialiser, whatever the order
// of initialisation.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

std::string Upper(const char* s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A name or type as the text it is stored under.
std::string NameKey(LPCSTR name) {
  // MAKEINTRESOURCE(100) becomes "#100", the same key as the string "#100".
  if (IS_INTRESOURCE(name)) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%u", static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
    return buf;
  }
  return Upper(name);
}

std::string TypeKey(LPCSTR type) {
  // A cursor or icon and its group type share one word, as the registry stores whole files. Other
  // numbers keep the "#" form, such as "#16".
  if (IS_INTRESOURCE(type)) {
    switch (reinterpret_cast<ULONG_PTR>(type)) {
      case 1:
      case 12:
        return "CURSOR";
      case 2:
        return "BITMAP";
      case 3:
      case 14:
        return "ICON";
      case 10:
        return "RCDATA";
      default:
        return NameKey(type);
    }
  }
  return Upper(type);
}

bool IsBitmap(const Entry& e) { return Upper(e.type) == "BITMAP"; }

// Finds the newest record of that name and type; typeSeen tells whether the type exists at all.
Record* FindRecord(LPCSTR name, LPCSTR type, bool* typeSeen) {
  *typeSeen = false;
  if (name == nullptr || type == nullptr) return nullptr;
  const std::string n = NameKey(name);
  const std::string t = TypeKey(type);
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  // Walking backwards makes the latest registration win. typeSeen stays set when only the name is
  // missing, which decides the error code in FindResourceA.
  for (auto it = r.records.rbegin(); it != r.records.rend(); ++it) {
    const Entry& e = *(*it)->entry;
    if (Upper(e.type) != t) continue;
    *typeSeen = true;
    if (Upper(e.name) == n) return it->get();
  }
  return nullptr;
}

// Compares addresses without reading through p, so a handle from a removed table can be tested.
bool IsRecord(const void* p) {
  if (p == nullptr) return false;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  for (const auto& rec : r.records) {
    if (rec.get() == p) return true;
  }
  return false;
}

}  // namespace

void Register(const Entry* entries, size_t count) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  for (size_t i = 0; i < count; ++i) {
    const Entry& e = entries[i];
    // Skips incomplete rows; a row with null data is kept if its size is 0.
    if (e.name == nullptr || e.type == nullptr || (e.data == nullptr && e.size != 0)) continue;
    auto rec = std::make_unique<Record>();
    rec->table = entries;
    rec->entry = &e;
    rec->data = e.data;
    rec->size = static_cast<DWORD>(e.size);
    // A bitmap resource holds the packed DIB, without the file header.
    if (IsBitmap(e) && e.size >= kFileHeaderSize && std::memcmp(e.data, "BM", 2) == 0) {
      rec->data = e.data + kFileHeaderSize;
      rec->size = static_cast<DWORD>(e.size - kFileHeaderSize);
    }
    r.records.push_back(std::move(rec));
  }
}

// Handles to the removed records become invalid, and an older entry of the same name and type is
// found again.
void Unregister(const Entry* entries) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  std::vector<std::unique_ptr<Record>> kept;
  for (auto& rec : r.records) {
    if (rec->table != entries) kept.push_back(std::move(rec));
  }
  r.records.swap(kept);
}

// Returns the entry as registered, so a bitmap still has the file header that LoadResource leaves
// out.
const Entry* Find(LPCSTR name, LPCSTR type) {
  bool typeSeen = false;
  Record* rec = FindRecord(name, type, &typeSeen);
  return rec ? rec->entry : nullptr;
}

}  // namespace tsy::res

using tsy::res::Record;

HRSRC WINAPI FindResourceA(HMODULE, LPCSTR lpName, LPCSTR lpType) {
  bool typeSeen = false;
  Record* rec = tsy::res::FindRecord(lpName, lpType, &typeSeen);
  if (rec == nullptr) {
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HRSRC>(rec);
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC hResInfo) {
  if (!tsy::res::IsRecord(hResInfo)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const Record* rec = reinterpret_cast<const Record*>(hResInfo);
  return const_cast<unsigned char*>(rec->data);
}

// LoadResource already returned the address of the bytes, so the handle is the pointer.
LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

DWORD WINAPI SizeofResource(HMODULE, HRSRC hResInfo) {
  if (!tsy::res::IsRecord(hResInfo)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return reinterpret_cast<const Record*>(hResInfo)->size;
}

// Nothing was allocated, and FALSE is this call's value for success.
BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }
