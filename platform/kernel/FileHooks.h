// Who learns that a file changed: a backend that keeps a copy of the files elsewhere (the web
// backend keeps them in the browser's storage). Not part of the system's interface.
#pragma once

#include <string>

namespace tsy::kernel {

// Called with the absolute path after a file opened for writing was closed, and after a file was
// renamed (once for each name) or deleted; on the calling thread, before the call returns.
using FileChangedHook = void (*)(const std::string& path);
void SetFileChangedHook(FileChangedHook hook);

}  // namespace tsy::kernel
