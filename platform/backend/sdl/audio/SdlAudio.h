// The SDL backend's audio device: the default SDL2 audio output.
#pragma once

namespace tsy::backend::sdl {

// Installs the device; the audio subsystem is started when winmm first opens it.
void InstallAudio();

}  // namespace tsy::backend::sdl
