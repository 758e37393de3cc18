#include "WebAudio.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "backend/audio.h"

namespace tsy::backend::web {

namespace {

constexpr int kCapacity = 8192;  // frames in the ring
constexpr int kAhead = 2048;     // frames kept ready ahead of the worklet (about 43 ms at 48 kHz)
constexpr int kBlock = 1024;     // frames rendered at a time: one wake of this thread, one call of the synthesizer
constexpr double kQuietSeconds = 1;  // silence for this long rests the browser's audio path
constexpr float kQuiet = 1.0f / 65536;  // below the last bit of 16-bit sound

// Layout known to the worklet (audio-worklet.js): two 32-bit counters of frames, then the samples.
struct Ring {
  std::atomic<int32_t> written{0};
  std::atomic<int32_t> read{0};  // advanced by the worklet
  float samples[kCapacity * 2];
};

struct State {
  Ring* ring = nullptr;
  int rate = 48000;
  std::thread thread;
  std::atomic<bool> running{false};
  std::atomic<int32_t> nap{0};  // a futex word nobody wakes: the render thread's timed sleep
};

State& S() {
  static State* state = new State;
  return *state;
}

void Nap(double ms) { emscripten_futex_wait(&S().nap, 0, std::max(2.0, ms)); }

bool Silent(const std::vector<float>& block) {
  return std::all_of(block.begin(), block.end(), [](float s) { return std::fabs(s) < kQuiet; });
}

void Tell(bool quiet) {
  MAIN_THREAD_ASYNC_EM_ASM({ Module["tessalyPage"].audioQuiet($0); }, quiet ? 1 : 0);
}

bool Open(const audio::StreamFormat&, audio::StreamFormat* got) {
  int rate = MAIN_THREAD_EM_ASM_INT({ return Module["tessalyPage"].audioRate(); });
  if (rate <= 0) return false;
  S().rate = rate;
  got->sampleRate = rate;
  got->channels = 2;
  got->sample = audio::SampleType::Float32;
  got->bufferFrames = kBlock;
  if (!S().ring) S().ring = new Ring();
  return true;
}

// Renders a block whenever the worklet has less than kAhead - kBlock frames left to play. After a
// second of silence the page rests its audio path (the worklet then takes nothing); the blocks are
// then rendered at the pace they would play and dropped while silent; the first one that sounds
// goes into the ring and wakes the audio path again.
void Render(audio::RenderCallback render, void* user) {
  Ring* ring = S().ring;
  const double blockMs = kBlock * 1000.0 / S().rate;
  const int quietBlocks = static_cast<int>(kQuietSeconds * 1000 / blockMs);
  std::vector<float> block(kBlock * 2);
  int silentBlocks = 0;
  bool resting = false;
  while (S().running.load()) {
    if (!resting) {
      int32_t ahead = ring->written.load() - ring->read.load();
      if (ahead + kBlock > kAhead) {
        // Full enough: sleep until a block's room has been played (the worklet wakes nobody).
        Nap((ahead + kBlock - kAhead) * 1000.0 / S().rate);
        continue;
      }
    }
    render(user, block.data(), kBlock);
    silentBlocks = Silent(block) ? silentBlocks + 1 : 0;
    if (resting && silentBlocks > 0) {
      Nap(blockMs);
      continue;
    }
    if (resting || silentBlocks == quietBlocks) {
      resting = !resting;
      Tell(resting);
      if (resting) continue;
    }
    uint32_t at = static_cast<uint32_t>(ring->written.load()) % kCapacity;
    for (int i = 0; i < kBlock; ++i) {
      ring->samples[((at + i) % kCapacity) * 2] = block[static_cast<size_t>(i) * 2];
      ring->samples[((at + i) % kCapacity) * 2 + 1] = block[static_cast<size_t>(i) * 2 + 1];
    }
    ring->written.fetch_add(kBlock);
  }
}

void Start(audio::RenderCallback render, void* user) {
  S().running.store(true);
  S().thread = std::thread(Render, render, user);
  MAIN_THREAD_ASYNC_EM_ASM({ Module["tessalyPage"].attachAudio($0, $1); }, S().ring, kCapacity);
}

void Close() {
  if (!S().running.exchange(false)) return;
  if (S().thread.joinable()) S().thread.join();
}

const audio::AudioDevice kDevice{"Web Audio", Open, Start, Close};

}  // namespace

void InstallAudio() { audio::SetAudioDevice(&kDevice); }

}  // namespace tsy::backend::web
