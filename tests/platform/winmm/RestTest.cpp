// A device that can rest is stopped once nothing has sounded for a while and started again, on
// the mixer's own thread, for the next sound or message, which is then heard from its first
// sample. One suite per process: the output stream is opened once.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

#include "resources/Resources.h"
#include "winmm/Mixer.h"
#include "winmm/WinmmHooks.h"
#include "tsy_winmm.h"

namespace {

using tsy::winmm::MixCore;
using tsy::winmm::Mixer;

// The test renders by hand; rest waits for a render in progress, as a device's stop does.
struct Device {
  std::mutex lock;
  std::condition_variable changed;
  tsy::audio::RenderCallback render = nullptr;
  void* user = nullptr;
  bool running = false;
  bool refuse = false;
  int rests = 0, resumes = 0, closes = 0;
};
Device& D() {
  static Device device;
  return device;
}

bool Open(const tsy::audio::StreamFormat& wanted, tsy::audio::StreamFormat* got) {
  *got = wanted;
  return true;
}
void Start(tsy::audio::RenderCallback render, void* user) {
  std::lock_guard<std::mutex> lock(D().lock);
  D().render = render;
  D().user = user;
  D().running = true;
}
void Close() {
  std::lock_guard<std::mutex> lock(D().lock);
  D().running = false;
  ++D().closes;
}
void Rest() {
  std::lock_guard<std::mutex> lock(D().lock);
  D().running = false;
  ++D().rests;
  D().changed.notify_all();
}
bool Resume() {
  std::lock_guard<std::mutex> lock(D().lock);
  if (D().refuse) return false;
  D().running = true;
  ++D().resumes;
  D().changed.notify_all();
  return true;
}
const tsy::audio::AudioDevice kDevice = {"resting", &Open, &Start, &Close, &Rest, &Resume};

// Renders blocks while the device runs, up to limit; the blocks rendered.
std::vector<std::vector<float>> RenderWhileRunning(int limit) {
  std::vector<std::vector<float>> blocks;
  for (int k = 0; k < limit; ++k) {
    std::lock_guard<std::mutex> lock(D().lock);
    if (!D().running) break;
    std::vector<float> block(2 * MixCore::kBlock);
    D().render(D().user, block.data(), MixCore::kBlock);
    blocks.push_back(block);
  }
  return blocks;
}

// Waits (without bound on a loaded machine, but not forever) until the counter reaches n.
bool WaitFor(int Device::*counter, int n) {
  std::unique_lock<std::mutex> lock(D().lock);
  return D().changed.wait_for(lock, std::chrono::seconds(60), [&] { return D().*counter >= n; });
}

std::vector<unsigned char> Wave48k(int frames) {
  std::vector<unsigned char> w = {'R', 'I',  'F', 'F', 0, 0, 0,  0, 'W', 'A', 'V',  'E',  'f', 'm',
                                  't', ' ',  16,  0,   0, 0, 1,  0, 1,   0,   0x80, 0xBB, 0,   0,
                                  0,   0x77, 1,   0,   2, 0, 16, 0, 'd', 'a', 't',  'a'};
  const uint32_t bytes = 2 * static_cast<uint32_t>(frames);
  for (int i = 0; i < 4; ++i) w.push_back(static_cast<unsigned char>(bytes >> (8 * i)));
  for (int i = 0; i < frames; ++i) {
    const int16_t v = static_cast<int16_t>(1000 + 10 * i);
    w.push_back(static_cast<unsigned char>(v & 0xFF));
    w.push_back(static_cast<unsigned char>(v >> 8));
  }
  const uint32_t riff = static_cast<uint32_t>(w.size() - 8);
  for (int i = 0; i < 4; ++i) w[4 + i] = static_cast<unsigned char>(riff >> (8 * i));
  return w;
}

const std::vector<unsigned char> kTick = Wave48k(3000);
const tsy::res::Entry kSounds[] = {{"TickWAVE", "WAVE", kTick.data(), kTick.size()}};

float First(const std::vector<float>& block) { return block[0] / static_cast<float>(MixCore::kEffectGain); }

TEST(AudioRest, TheDeviceRestsWhileSilentAndWakesForTheNextSoundOrMessage) {
  tsy::audio::SetAudioDevice(&kDevice);
  tsy::res::Register(kSounds, 1);
  const int second = 48000 / MixCore::kBlock;

  ASSERT_TRUE(PlaySoundA("TickWAVE", nullptr, SND_RESOURCE | SND_ASYNC));
  std::vector<std::vector<float>> blocks = RenderWhileRunning(40 * second);
  ASSERT_TRUE(WaitFor(&Device::rests, 1));
  // The sound (3 blocks), then at least a second of silence before the rest.
  ASSERT_GE(blocks.size(), 3u + second);
  EXPECT_FLOAT_EQ(First(blocks[0]), 1000 / 32768.0f);
  EXPECT_EQ(D().resumes, 0);

  // The next sound: the device starts again and it plays from its first sample.
  ASSERT_TRUE(PlaySoundA("TickWAVE", nullptr, SND_RESOURCE | SND_ASYNC));
  ASSERT_TRUE(WaitFor(&Device::resumes, 1));
  blocks = RenderWhileRunning(1);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_FLOAT_EQ(First(blocks[0]), 1000 / 32768.0f);
  EXPECT_FLOAT_EQ(blocks[0][2] / static_cast<float>(MixCore::kEffectGain), 1010 / 32768.0f);
  RenderWhileRunning(40 * second);
  ASSERT_TRUE(WaitFor(&Device::rests, 2));

  // A message for the synthesizer wakes it too (its queue waits to be rendered).
  Mixer::Get().Post(0x0007B0, tsy::winmm::MonotonicNs());
  ASSERT_TRUE(WaitFor(&Device::resumes, 2));
  RenderWhileRunning(40 * second);
  ASSERT_TRUE(WaitFor(&Device::rests, 3));

  // A device that will not start again: the sound is dropped, so that a waiting caller returns.
  {
    std::lock_guard<std::mutex> lock(D().lock);
    D().refuse = true;
  }
  auto played = std::async(std::launch::async, [] { return PlaySoundA("TickWAVE", nullptr, SND_RESOURCE); });
  ASSERT_EQ(played.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "a synchronous sound hangs";
  EXPECT_TRUE(played.get());
  {
    std::lock_guard<std::mutex> lock(D().lock);
    D().refuse = false;
  }
  ASSERT_TRUE(PlaySoundA("TickWAVE", nullptr, SND_RESOURCE | SND_ASYNC));
  ASSERT_TRUE(WaitFor(&Device::resumes, 3));
  blocks = RenderWhileRunning(1);
  EXPECT_FLOAT_EQ(First(blocks.at(0)), 1000 / 32768.0f);

  tsy::winmm::CloseAudio();
  EXPECT_EQ(D().closes, 1);
  tsy::res::Unregister(kSounds);
  tsy::audio::SetAudioDevice(nullptr);
}

}  // namespace
