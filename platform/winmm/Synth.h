// The built-in synthesizer: FluidSynth with a General MIDI SoundFont, rendered in the audio
// callback with every message placed at the moment it was sent.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include <fluidsynth.h>

#include "Ring.h"


namespace tsy::winmm {

class BuiltinSynth {
 public:
  // Silences every channel and clears what was remembered before the SoundFont was ready.
  static constexpr uint32_t kReset = 0xFFFFFFFFu;
  // Below the sound effects.
  static constexpr double kGain = 0.45;
  // How long the synthesizer still renders after its last voice ended (the reverb's tail).
  static constexpr double kTailSeconds = 2.0;

  BuiltinSynth();
  ~BuiltinSynth();
  BuiltinSynth(const BuiltinSynth&) = delete;
  BuiltinSynth& operator=(const BuiltinSynth&) = delete;

  // Loads on a thread of its own; messages meanwhile update the channels' state, notes are dropped.
  void LoadAsync(const std::string& soundFont, double sampleRate);
  // Loads on the calling thread; false when the SoundFont cannot be used.
  bool LoadNow(const std::string& soundFont, double sampleRate);
  bool Ready() const { return m_ready.load(std::memory_order_acquire) != nullptr; }
  bool Finished() const { return m_done.load(std::memory_order_acquire); }

  // A complete short message (status byte included) sent at timeNs (CLOCK_MONOTONIC); any thread.
  // False when the queue is full and the message was dropped.
  bool Post(uint32_t message, int64_t timeNs);

  // Audio thread: writes frames of interleaved stereo covering the message times
  // [startNs, startNs + frames / rate); messages before startNs go at the first frame.
  void Render(float* out, int frames, int64_t startNs);

 private:
  struct Stamped {
    int64_t timeNs;
    uint32_t message;
  };
  bool Load(const std::string& soundFont, double sampleRate);
  void Apply(fluid_synth_t* synth, uint32_t message);
  void Remember(uint32_t message);
  void Restore(fluid_synth_t* synth);

  fluid_settings_t* m_settings = nullptr;
  fluid_synth_t* m_synth = nullptr;
  std::atomic<fluid_synth_t*> m_ready{nullptr};
  std::atomic<bool> m_done{false};
  std::thread m_loader;
  double m_rate = 48000.0;

  std::mutex m_producers;
  Ring<Stamped, 8192> m_queue;

  // Audio thread only.
  bool m_restored = false;
  int64_t m_quietFrames = 0;
  int16_t m_program[16];
  int16_t m_control[16][128];
  int16_t m_bend[16];
  int16_t m_pressure[16];
};

}  // namespace tsy::winmm
