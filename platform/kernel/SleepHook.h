// How Sleep is served on the user-interface thread, for the user part: what that thread drew is
// shown before it sleeps, and an idle interface sleeps on until something comes.
#pragma once

#include "tsy_base.h"

namespace tsy::kernel {

// Called by Sleep with the time asked; true when it has slept at least that long itself.
using SleepHook = bool (*)(DWORD milliseconds);
// Installs the hook (nullptr removes it).
void SetSleepHook(SleepHook hook);

}  // namespace tsy::kernel
