#include "WebAudio.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "backend/audio.h"

namespace tsy::backend::web {

namespace {

constexpr int kCapacity = 8192;  // frames in the ring
constexpr int kAhead = 2048;     // frames kept ready ahead of the worklet (about 43 ms at 48 kHz)
constexpr int kBlock = 1024;     // frames rendered at a time: one wake of this thread, one call of the synthesizer

// Layout known to the worklet (audio-worklet.js): two 32-bit counters of frames, then the samples.
struct Ring {
  std::atomic<int32_t> written{0};
  std::atomic<int32_t> read{0};  // advanced by the worklet
  float samples[kCapacity * 2];
};

struct State {
  Ring* ring = nullptr;
  int rate = 48000;
  audio::RenderCallback render = nullptr;
  void* user = nullptr;
  std::thread thread;
  std::atomic<bool> running{false};
  std::atomic<int32_t> nap{0};  // a futex word nobody wakes: the render thread's timed sleep
};

State& S() {
  static State* state = new State;
  return *state;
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

// Renders a block whenever the worklet has less than kAhead - kBlock frames left to play.
void Render() {
  Ring* ring = S().ring;
  std::vector<float> block(kBlock * 2);
  while (S().running.load()) {
    int32_t ahead = ring->written.load() - ring->read.load();
    if (ahead + kBlock > kAhead) {
      // Full enough: sleep until a block's room has been played (the worklet wakes nobody).
      emscripten_futex_wait(&S().nap, 0, std::max(2.0, (ahead + kBlock - kAhead) * 1000.0 / S().rate));
      continue;
    }
    S().render(S().user, block.data(), kBlock);
    uint32_t at = static_cast<uint32_t>(ring->written.load()) % kCapacity;
    for (int i = 0; i < kBlock; ++i) {
      ring->samples[((at + i) % kCapacity) * 2] = block[static_cast<size_t>(i) * 2];
      ring->samples[((at + i) % kCapacity) * 2 + 1] = block[static_cast<size_t>(i) * 2 + 1];
    }
    ring->written.fetch_add(kBlock);
  }
}

void Stop() {
  if (!S().running.exchange(false)) return;
  if (S().thread.joinable()) S().thread.join();
}

void Start(audio::RenderCallback render, void* user) {
  S().render = render;
  S().user = user;
  S().running.store(true);
  S().thread = std::thread(Render);
  MAIN_THREAD_ASYNC_EM_ASM({ Module["tessalyPage"].attachAudio($0, $1); }, S().ring, kCapacity);
}

void Close() { Stop(); }

// At rest the render thread ends and the page suspends the browser's audio path (its threads then
// sleep); what is left in the ring, silence, plays first when it runs again.
void Rest() {
  Stop();
  MAIN_THREAD_ASYNC_EM_ASM({ Module["tessalyPage"].audioQuiet(1); });
}

bool Resume() {
  if (S().running.load()) return true;
  MAIN_THREAD_ASYNC_EM_ASM({ Module["tessalyPage"].audioQuiet(0); });
  S().running.store(true);
  S().thread = std::thread(Render);
  return true;
}

const audio::AudioDevice kDevice{"Web Audio", Open, Start, Close, Rest, Resume};

}  // namespace

void InstallAudio() { audio::SetAudioDevice(&kDevice); }

}  // namespace tsy::backend::web
