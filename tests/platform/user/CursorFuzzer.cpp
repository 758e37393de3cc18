// Cursor and icon file bytes: any input is refused or decoded, never a crash.
#include <cstddef>
#include <cstdint>

#include "user/UserInternal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HCURSOR c = tsy::user::CreateCursorFromFile(data, size, false);
  if (c) DestroyCursor(c);
  return 0;
}
