// What a backend adds to the kernel's files: who learns that a file changed (the web backend keeps
// the book in the browser's storage), and files it holds in memory (the web backend's copy of the
// site's read-only files). Not part of the system's interface.
#pragma once

#include <cstddef>
#include <string>

namespace tsy::kernel {

// Called with the absolute path after a file opened for writing was closed, and after a file was
// renamed (once for each name) or deleted; on the calling thread, before the call returns.
using FileChangedHook = void (*)(const std::string& path);
void SetFileChangedHook(FileChangedHook hook);

// A file held in memory: read only, its bytes unchanged and in place for the life of the process.
struct MemoryFile {
  const unsigned char* data = nullptr;
  size_t size = 0;
};
// True with the file at an absolute path when the backend holds it; may wait until its bytes are
// there. Called from any thread. Such files are opened, read, mapped (without a copy) and asked about
// without the file system; they cannot be written, deleted or renamed.
using MemoryFileLookup = bool (*)(const std::string& path, MemoryFile* file);
void SetMemoryFiles(MemoryFileLookup lookup);

// The held file at path (relative to the current folder, backslashes allowed), for the layer's other
// readers of files (fonts, the SoundFont, resources).
bool FindMemoryFile(const std::string& path, MemoryFile* file);

}  // namespace tsy::kernel
