// How the layer's sound (winmm) gets an audio output stream from the backend that runs.
//
// A backend installs one AudioDevice at start-up (SetAudioDevice). winmm opens it once, when the
// first sound or the built-in synthesizer needs it. A device that can rest is stopped while
// nothing sounds and started again for the next sound; others stay open for the rest of the run.
// The stream is always interleaved stereo, 32-bit float or signed 16-bit.
#pragma once

#include <atomic>

namespace tsy::audio {

enum class SampleType { Float32, Int16 };

struct StreamFormat {
  int sampleRate = 48000;
  int channels = 2;
  SampleType sample = SampleType::Float32;
  int bufferFrames = 512;  // frames per callback the device aims at
};

// Fills frames interleaved stereo frames of the stream's sample type into out. Runs on the
// device's own thread; it never blocks and never allocates, and may be asked for any number of
// frames up to the device's buffer size.
using RenderCallback = void (*)(void* user, void* out, int frames);

struct AudioDevice {
  const char* name;
  // Opens the stream, paused. wanted is a wish; *got receives the format the device really uses.
  // False when there is no audio device (the caller stays silent).
  bool (*open)(const StreamFormat& wanted, StreamFormat* got);
  // Starts calling render with user, in the format open reported.
  void (*start)(RenderCallback render, void* user);
  // Stops calling render and closes the stream; returns after the last callback has finished.
  void (*close)();
  // Optional (both or neither). rest stops calling render and gives the system's stream and its
  // thread back, keeping the format; it returns after the last callback has finished. resume
  // opens the stream again in the format open reported and calls render again; false when the
  // system refuses now (the stream stays at rest). Neither runs on the device's own thread.
  void (*rest)() = nullptr;
  bool (*resume)() = nullptr;
};

inline std::atomic<const AudioDevice*> g_audioDevice{nullptr};

// The backend's device; nullptr removes it. Set before the program starts.
inline void SetAudioDevice(const AudioDevice* device) { g_audioDevice.store(device); }
inline const AudioDevice* GetAudioDevice() { return g_audioDevice.load(); }

}  // namespace tsy::audio
