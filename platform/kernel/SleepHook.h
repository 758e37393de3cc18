// What runs before a thread sleeps or waits, for the user part: the interface thread's drawing is
// shown before it sleeps instead of after.
#pragma once

namespace tsy::kernel {

using BeforeSleep = void (*)();
// Installs the hook (nullptr removes it); Sleep and waits with a timeout call it on every thread.
void SetBeforeSleep(BeforeSleep hook);
void RunBeforeSleep();

}  // namespace tsy::kernel
