// The headless backend's audio device: a null device that keeps real time and can write
// everything it plays to a WAV file.
#pragma once

namespace tsy::backend::headless {

// Installs the device (48000 Hz, stereo, 512-frame buffers). With a path, the mixed output is
// written there as 16-bit WAV; false when the file cannot be created.
bool InstallAudio(const char* wavPath);
// Stops the device and finishes the WAV file.
void CloseAudio();

}  // namespace tsy::backend::headless
