// The built-in synthesizer: FluidSynth with a General MIDI SoundFont, rendered in the audio
// callback with every message placed at its moment. Only the samples of the programs in use are
// in memory, read on a worker thread, never on the audio thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

  // Loads on a thread of its own once the first note is posted: until then messages update the
  // channels' state; from that note on they wait until the SoundFont is ready.
  void LoadAsync(const std::string& soundFont, double sampleRate);
  // Loads on the calling thread; false when the SoundFont cannot be used.
  bool LoadNow(const std::string& soundFont, double sampleRate);
  bool Ready() const { return m_ready.load(std::memory_order_acquire) != nullptr; }
  bool Finished() const { return m_done.load(std::memory_order_acquire); }

  // A complete short message (status byte included) to sound at timeNs (CLOCK_MONOTONIC); any
  // thread but the audio thread. False when the queue is full and the message was dropped.
  bool Post(uint32_t message, int64_t timeNs);

  // Audio thread: writes frames of interleaved stereo covering the message times
  // [startNs, startNs + frames / rate); messages before startNs go at the first frame. False when
  // it wrote silence and nothing sounds on or waits: the reverb's tail has died away and no
  // message is queued.
  bool Render(float* out, int frames, int64_t startNs);
  // A message is queued. Any thread.
  bool Pending() const { return !m_queue.Empty(); }
  // While nothing renders, before a stream that was at rest starts again: what was posted
  // meanwhile sounds from the first buffer on, each message as far from the next as sent.
  void Resumed() { m_resumed = true; }

 private:
  struct Stamped {
    int64_t timeNs;
    uint32_t message;
  };
  bool Load(const std::string& soundFont, double sampleRate);
  void Work(std::string soundFont, double sampleRate);
  void Preload(int channel, int bank, int program);
  void Apply(fluid_synth_t* synth, uint32_t message);
  void Select(fluid_synth_t* synth, int channel);
  void Remember(uint32_t message);
  void Restore(fluid_synth_t* synth);

  fluid_settings_t* m_settings = nullptr;
  fluid_synth_t* m_synth = nullptr;
  std::atomic<fluid_synth_t*> m_ready{nullptr};
  std::atomic<bool> m_done{false};
  double m_rate = 48000.0;

  // The worker: loads the SoundFont when a note is first posted, then the samples of every
  // program posted, on channels of its own, before the audio thread selects it.
  std::thread m_worker;
  std::mutex m_workLock;
  std::condition_variable m_work;
  bool m_stop = false;
  bool m_wanted = false;
  std::vector<std::pair<int, int>> m_requests;  // channel, bank << 7 | program
  std::atomic<bool> m_holding{false};           // a note is waiting for the SoundFont

  std::mutex m_producers;
  Ring<Stamped, 8192> m_queue;
  int m_postedBank[16] = {};
  int m_postedProgram[16] = {};
  int m_preloaded[16];  // bank << 7 | program the worker holds for the channel, -1 none

  // Audio thread only.
  bool m_restored = false;
  bool m_resumed = false;
  int64_t m_quietFrames = 0;
  int64_t m_offsetNs = 0;  // how much later than their moments the messages sound after a load
  // A program is selected when the channel's next note comes (a program never played is never
  // read): the one asked for, with the bank in force when it was asked for.
  int16_t m_bank[16];
  int16_t m_nextProgram[16];
  int16_t m_nextBank[16];
  bool m_selectPending[16];
  int16_t m_program[16];
  int16_t m_control[16][128];
  int16_t m_bend[16];
  int16_t m_pressure[16];
};

}  // namespace tsy::winmm
