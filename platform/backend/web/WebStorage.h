// The book in the browser's storage: every file the program writes under its folder is copied into
// the page's IndexedDB store before the write call returns, as far as the browser lets us wait.
#pragma once

namespace tsy::backend::web {

// Installs the kernel's file hook. The page restored the stored files before the program started.
void InstallStorage();

}  // namespace tsy::backend::web
