// The layer's one audio output: the built-in synthesizer's music with the sound effects on top.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Clock.h"
#include "Synth.h"
#include "backend/audio.h"

namespace tsy::winmm {

// A sound converted to the stream's rate: interleaved stereo floats.
struct Sound {
  std::vector<float> samples;
  int Frames() const { return static_cast<int>(samples.size() / 2); }
};

// Maps the frames of the stream to the moments messages were sent, following the callbacks'
// arrival times slowly so that their jitter does not move notes.
class AudioClock {
 public:
  AudioClock(double rate, int64_t delayNs) : m_rate(rate), m_delayNs(delayNs) {}
  // The message time of the first frame of the buffer the callback arriving at nowNs renders.
  int64_t Begin(int64_t nowNs, int frames);
  int64_t DelayNs() const { return m_delayNs; }
  // The stream starts again after a pause: the next callback sets the base anew.
  void Restart() { m_started = false; }

 private:
  double m_rate;
  int64_t m_delayNs;
  bool m_started = false;
  double m_base = 0;
  int64_t m_frames = 0;
};

// Mixing for one stream format; the callback's whole work. A core that may rest puts itself to
// rest once nothing has sounded for kRestSeconds and nothing waits: from then on it renders
// silence and takes nothing, so that its device can be stopped, until Resumed.
class MixCore {
 public:
  MixCore(const audio::StreamFormat& format, BuiltinSynth* synth, bool mayRest = false);
  // Fills frames of the stream's sample type; never blocks, never allocates. True when it has
  // just put itself to rest.
  bool Render(void* out, int frames, int64_t nowNs);
  // Plays sound from its start, cutting the one playing; nullptr stops. Any thread.
  void Play(const Sound* sound);
  bool SoundPlaying() const { return m_soundPlaying.load(std::memory_order_acquire); }
  // Any thread. Whoever gives a resting core something to play wakes its device: after a
  // sequentially consistent fence, a core that is not resting yet sees what was given.
  bool Resting() const { return m_resting.load(std::memory_order_relaxed); }
  // A sound or a message for the synthesizer waits to be rendered. Any thread.
  bool Waiting() const;
  // While nothing renders, before the device starts again: the stream starts anew.
  void Resumed();
  // The device did not start again: the sound that waited is dropped, the core rests on.
  void Refused();
  const audio::StreamFormat& Format() const { return m_format; }
  AudioClock& Clock() { return m_clock; }

  static constexpr double kEffectGain = 0.9;
  static constexpr int kBlock = 1024;
  static constexpr double kRestSeconds = 1.0;

 private:
  // False when the block was silent.
  bool RenderFloat(float* out, int frames, int64_t nowNs);

  audio::StreamFormat m_format;
  BuiltinSynth* m_synth;
  AudioClock m_clock;
  bool m_mayRest;
  int64_t m_quietFrames = 0;
  std::atomic<bool> m_resting{false};
  std::vector<float> m_scratch;
  std::atomic<const Sound*> m_request{nullptr};
  std::atomic<uint64_t> m_requestSerial{0};
  uint64_t m_seenSerial = 0;
  const Sound* m_sound = nullptr;
  int m_soundFrame = 0;
  std::atomic<bool> m_soundPlaying{false};
};

// The process's output stream, opened on first use. A device that can rest is stopped by a
// thread of the mixer's own once the core rests, and started again by it for the next sound or
// message: nobody who plays waits for the device.
class Mixer {
 public:
  // The process's one (a benchmark may make more, one after another).
  static Mixer& Get();
  Mixer();
  // Opens the backend's stream once; false (with one note) when there is none.
  bool EnsureOpen();
  // Makes the built-in synthesizer (once) and returns at once: the stream is opened and the
  // SoundFont loaded on a thread of their own. Messages posted meanwhile wait in its queue.
  void StartSynth(const std::string& soundFont);
  // Waits until a stream open started by StartSynth has finished.
  void FinishOpening();
  BuiltinSynth* Synth() { return m_synthReady.load(std::memory_order_acquire); }
  MixCore* Core() { return m_core.get(); }
  // Plays sound on the open stream (nullptr stops), waking it from rest.
  void Play(const Sound* sound);
  // A message for the built-in synthesizer, once made, waking the stream from rest.
  void Post(uint32_t message, int64_t timeNs);
  // The sound converted to the stream's format, cached by key; nullptr when unusable.
  const Sound* Convert(const std::string& key, const unsigned char* wave, size_t size);
  void Close();

 private:
  static void Callback(void* user, void* out, int frames);
  bool OpenLocked();
  void Wake();
  void Keep();

  std::mutex m_lock;
  bool m_tried = false;
  bool m_open = false;
  std::atomic<bool> m_closed{false};
  const audio::AudioDevice* m_device = nullptr;
  std::unique_ptr<BuiltinSynth> m_synth;
  std::atomic<BuiltinSynth*> m_synthReady{nullptr};
  std::unique_ptr<MixCore> m_core;
  std::atomic<MixCore*> m_coreReady{nullptr};
  bool m_synthStarted = false;
  std::thread m_opener;
  std::mutex m_openerLock;
  // The device's rest: the keeper waits on the semaphore (posted from the audio thread too) and
  // alone stops and starts the device until Close has ended it.
  std::thread m_keeper;
  sem_t m_poke;
  bool m_atRest = false;
  bool m_refusalNoted = false;
  std::vector<std::pair<std::string, std::unique_ptr<Sound>>> m_sounds;
};

// Decodes a RIFF WAVE file of PCM (8 or 16 bit, mono or stereo) and converts it to stereo
// floats at rate; false when the bytes are not such a file.
bool DecodeWave(const unsigned char* data, size_t size, double rate, Sound* out);

}  // namespace tsy::winmm
