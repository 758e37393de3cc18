// A second folder that reads fall back to, for data installed apart from the current folder.
#pragma once

#include <string>

namespace tsy::kernel {

// A file opened for reading only (OPEN_EXISTING) under the current folder that is not there is
// opened from the same place under folder instead. Empty: no fallback (the default).
void SetReadFallback(const std::string& folder);

}  // namespace tsy::kernel
