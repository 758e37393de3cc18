// The site's read-only files in the program's memory: the page streams data.pack into a block of
// the program's own, and the kernel serves the files from there (kernel/FileHooks.h), each as soon
// as its bytes have arrived, without the page's file system.
#pragma once

namespace tsy::backend::web {

// Takes the pack's index from the page, hands it the block to fill and installs the kernel's
// lookup. Returns once the files the page also puts into its file system are there.
void InstallPack();

}  // namespace tsy::backend::web
