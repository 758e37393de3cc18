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
constexpr int kBlock = 256;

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

void Start(audio::RenderCallback render, void* user) {
  Ring* ring = S().ring;
  S().running.store(true);
  S().thread = std::thread([ring, render, user] {
    std::vector<float> block(kBlock * 2);
    while (S().running.load()) {
      int32_t read = ring->read.load();
      int32_t ahead = ring->written.load() - read;
      if (ahead + kBlock > kAhead) {
        // Full enough: sleep until about half of it has been played (the worklet wakes nobody).
        double ms = std::max(2.0, (ahead - kAhead / 2) * 1000.0 / S().rate);
        emscripten_futex_wait(&S().nap, 0, ms);
        continue;
      }
      render(user, block.data(), kBlock);
      uint32_t at = static_cast<uint32_t>(ring->written.load()) % kCapacity;
      for (int i = 0; i < kBlock; ++i) {
        ring->samples[((at + i) % kCapacity) * 2] = block[static_cast<size_t>(i) * 2];
        ring->samples[((at + i) % kCapacity) * 2 + 1] = block[static_cast<size_t>(i) * 2 + 1];
      }
      ring->written.fetch_add(kBlock);
    }
  });
  MAIN_THREAD_ASYNC_EM_ASM({ Module["tessalyPage"].attachAudio($0, $1); }, ring, kCapacity);
}

void Close() {
  if (!S().running.exchange(false)) return;
  if (S().thread.joinable()) S().thread.join();
}

const audio::AudioDevice kDevice{"Web Audio", Open, Start, Close};

}  // namespace

void InstallAudio() { audio::SetAudioDevice(&kDevice); }

}  // namespace tsy::backend::web
