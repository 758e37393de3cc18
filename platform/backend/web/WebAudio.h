// The layer's audio output in the browser: a thread of the program renders the mix into a ring in
// shared memory; the page's AudioWorklet plays it. At rest (nothing sounds) neither runs.
#pragma once

namespace tsy::backend::web {

// Installs the audio device (before the program starts).
void InstallAudio();

}  // namespace tsy::backend::web
