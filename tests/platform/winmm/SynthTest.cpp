// The built-in synthesizer with the real SoundFont, rendered to memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "GatedAudio.h"
#include "winmm/Mixer.h"
#include "winmm/Synth.h"
#include "winmm/WinmmHooks.h"
#include "tsy_winmm.h"

using namespace tsy::winmm;
namespace audio = tsy::audio;

namespace {

const char kSoundFont[] = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// The first frame in [from, to) that reaches a tenth of the loudest sample there.
int Onset(const std::vector<float>& out, int from, int to) {
  float peak = 0;
  for (int f = from; f < to; ++f) peak = std::max({peak, std::fabs(out[2 * f]), std::fabs(out[2 * f + 1])});
  for (int f = from; f < to; ++f)
    if (std::fabs(out[2 * f]) >= 0.1f * peak || std::fabs(out[2 * f + 1]) >= 0.1f * peak) return peak > 1e-3f ? f : -1;
  return -1;
}

TEST(BuiltinSynth, NotesSoundAtTheMomentTheyWereSentNotAtTheNextBuffer) {
  BuiltinSynth synth;
  ASSERT_TRUE(synth.LoadNow(kSoundFont, 48000));
  audio::StreamFormat format;
  format.sampleRate = 48000;
  format.bufferFrames = 512;  // 10.7 ms per callback
  MixCore core(format, &synth);

  // Callbacks arrive with up to 1.5 ms of jitter around their nominal times.
  const int64_t t0 = 1000000000;
  const double bufferNs = 1e9 * 512 / 48000;
  const int64_t noteAt[] = {t0 + 100300000, t0 + 507900000, t0 + 911100000};
  std::vector<float> out;
  std::vector<float> buffer(2 * 512);
  int posted = 0;
  for (int k = 0; k < 100; ++k) {
    int64_t now = t0 + int64_t(k * bufferNs) + (k % 3 == 1 ? 1500000 : k % 3 == 2 ? -1500000 : 0);
    // The timer thread sends each message at its moment, before the callback that renders it.
    while (posted < 3 && noteAt[posted] <= now) {
      synth.Post(0x90 | 60 << 8 | 100 << 16, noteAt[posted]);
      synth.Post(0x80 | 60 << 8, noteAt[posted] + 30000000);
      ++posted;
    }
    core.Render(buffer.data(), 512, now);
    out.insert(out.end(), buffer.begin(), buffer.end());
  }
  // Where each note should start, given the mixer's fixed delay from message time to stream.
  const double delay = core.Clock().DelayNs();
  std::vector<double> late;
  for (int64_t at : noteAt) {
    double expected = (at - t0 + delay) * 48000 / 1e9;
    int onset = Onset(out, int(expected - 48 * 20), int(expected + 48 * 30));
    ASSERT_GE(onset, 0);
    late.push_back((onset - expected) / 48.0);
  }
  // Each note within a few milliseconds of its moment, and all equally late: the buffer
  // boundaries (10.7 ms apart) do not show.
  for (double ms : late) EXPECT_NEAR(ms, 0.0, 4.0);
  std::printf("onsets after their moments: %.2f %.2f %.2f ms\n", late[0], late[1], late[2]);
  EXPECT_NEAR(late[1], late[0], 2.0);
  EXPECT_NEAR(late[2], late[0], 2.0);
}

TEST(BuiltinSynth, BeforeTheSoundFontIsReadyItIsSilentAndKeepsTheChannelState) {
  BuiltinSynth synth;
  audio::StreamFormat format;
  MixCore core(format, &synth);
  std::vector<float> buffer(2 * 512);
  // Sent while loading: a program change is kept, the note is not heard late.
  synth.Post(0xC0 | 40 << 8, 1000);
  synth.Post(0x90 | 60 << 8 | 100 << 16, 2000);
  core.Render(buffer.data(), 512, 100000000);
  for (float v : buffer) ASSERT_EQ(v, 0.0f);
  ASSERT_TRUE(synth.LoadNow(kSoundFont, 48000));
  float peak = 0;
  for (int k = 0; k < 20; ++k) {
    core.Render(buffer.data(), 512, 110000000 + k * 10666666);
    for (float v : buffer) peak = std::max(peak, std::fabs(v));
  }
  EXPECT_LT(peak, 1e-4f);  // the early note was dropped
  // The next note sounds, with the program that was kept (not checked by ear here).
  synth.Post(0x90 | 60 << 8 | 100 << 16, 330000000);
  for (int k = 0; k < 20; ++k) {
    core.Render(buffer.data(), 512, 330000000 + k * 10666666);
    for (float v : buffer) peak = std::max(peak, std::fabs(v));
  }
  EXPECT_GT(peak, 0.01f);

  // Long after the last note the synthesizer is skipped; a new note sounds at once.
  synth.Post(0x80 | 60 << 8, 550000000);
  int64_t now = 550000000;
  for (int k = 0; k < 400; ++k, now += 10666666) core.Render(buffer.data(), 512, now);
  for (float v : buffer) ASSERT_EQ(v, 0.0f);
  synth.Post(0x90 | 67 << 8 | 100 << 16, now);
  peak = 0;
  for (int k = 0; k < 10; ++k, now += 10666666) {
    core.Render(buffer.data(), 512, now);
    for (float v : buffer) peak = std::max(peak, std::fabs(v));
  }
  EXPECT_GT(peak, 0.01f);
}

// Nothing is read before a note is to sound; the note that starts the load is heard, not dropped.
TEST(BuiltinSynth, TheSoundFontIsReadForTheFirstNoteWhichIsNotLost) {
  BuiltinSynth synth;
  synth.LoadAsync(kSoundFont, 48000);
  audio::StreamFormat format;
  MixCore core(format, &synth);
  std::vector<float> buffer(2 * 512);
  int64_t now = 1000000000;
  synth.Post(0xC0 | 40 << 8, now);
  for (int k = 0; k < 20; ++k, now += 10666666) {
    core.Render(buffer.data(), 512, now);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(synth.Finished());  // program changes alone read nothing
  synth.Post(0x90 | 60 << 8 | 100 << 16, now);
  float peak = 0;
  for (int k = 0; k < 3000 && peak < 0.01f; ++k, now += 10666666) {
    if (!synth.Ready()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    core.Render(buffer.data(), 512, now);
    for (float v : buffer) peak = std::max(peak, std::fabs(v));
  }
  EXPECT_TRUE(synth.Ready());
  EXPECT_GT(peak, 0.01f);
}

// Through midiOutOpen: a controller sent right after the open, before the audio stream is open
// and the SoundFont loaded, still applies to the notes heard later.
TEST(BuiltinSynth, AControllerSentRightAfterTheOpenIsKept) {
  tsy::audio::SetAudioDevice(&gated::kDevice);
  MIDIOUTCAPSA caps{};
  if (midiOutGetNumDevs() == 0 || midiOutGetDevCapsA(0, &caps, sizeof caps) != MMSYSERR_NOERROR ||
      std::strcmp(caps.szPname, "Built-in synthesizer") != 0)
    GTEST_SKIP() << "no SoundFont on this machine";
  HMIDIOUT out = nullptr;
  ASSERT_EQ(midiOutOpen(&out, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);  // the stream is held
  ASSERT_EQ(midiOutShortMsg(out, 0x0007B0), MMSYSERR_NOERROR);             // channel 1 volume 0
  ASSERT_EQ(midiOutShortMsg(out, 0x643C90), MMSYSERR_NOERROR);             // the first note: load
  gated::Release();
  BuiltinSynth* synth = nullptr;
  std::vector<float> buffer(2 * 512);
  for (int i = 0; i < 6000; ++i) {  // the stream runs; the SoundFont loads meanwhile
    {
      std::lock_guard<std::mutex> lock(gated::S().lock);
      if (gated::S().render) gated::S().render(gated::S().user, buffer.data(), 512);
    }
    synth = Mixer::Get().Synth();
    if (synth && synth->Ready()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(synth && synth->Ready());
  auto peakAfter = [&](DWORD note) {
    EXPECT_EQ(midiOutShortMsg(out, note), MMSYSERR_NOERROR);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // past the stream's delay
    float peak = 0;
    for (int k = 0; k < 20; ++k) {
      gated::S().render(gated::S().user, buffer.data(), 512);
      for (float v : buffer) peak = std::max(peak, std::fabs(v));
    }
    return peak;
  };
  EXPECT_LT(peakAfter(0x643C90), 1e-4f);  // channel 1, at volume 0
  EXPECT_GT(peakAfter(0x643C91), 0.01f);  // channel 2, untouched
  midiOutClose(out);
  CloseAudio();
  tsy::audio::SetAudioDevice(nullptr);
}

}  // namespace
