// Resources embedded in the executable: a registry of generated files, found by name and type.
#pragma once

#include <cstddef>

#include "tsy_kernel.h"

namespace tsy::res {

// One embedded resource. Names are strings ("ArrowCursor") or "#" and a decimal id ("#100");
// types are the resource-script words "BITMAP", "CURSOR", "ICON" or a custom type such as "WAVE".
// data and size cover the whole generated file (.bmp with its file header, .cur, .ico, .wav).
struct Entry {
  const char* name;
  const char* type;
  const unsigned char* data;
  size_t size;
};

// Adds a table of entries; the table must outlive the program. Called by the embedded table's
// static initialiser, and by tests with their own tables. A later entry with the same name and
// type replaces an earlier one.
void Register(const Entry* entries, size_t count);

// Removes every entry of a table given to Register (tests).
void Unregister(const Entry* entries);

// The entry of a resource, or null. name and type are strings or MAKEINTRESOURCE values and
// compare without regard to case; RT_BITMAP means "BITMAP", RT_CURSOR and RT_GROUP_CURSOR
// mean "CURSOR", RT_ICON and RT_GROUP_ICON mean "ICON", RT_RCDATA means "RCDATA".
const Entry* Find(LPCSTR name, LPCSTR type);

}  // namespace tsy::res
