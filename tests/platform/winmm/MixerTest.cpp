/*
 * Checks the sound path from the inside out: WAVE bytes decoded to stereo floats, MixCore
 * rendering them block by block, then the midiOut and PlaySoundA calls on top. The decoding and
 * mixing tests need no audio device, since they build their input in memory and call Render
 * themselves. The API tests install Collect as event sink and look for lines in g_events, which is
 * not emptied between tests, so they search it instead of comparing it whole.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "winmm/Mixer.h"
#include "winmm/WinmmHooks.h"
#include "resources/Resources.h"
#include "tsy_events.h"
#include "tsy_winmm.h"

using namespace tsy::winmm;
namespace audio = tsy::audio;

namespace {

// The audio is closed at the end as the program closes it, so that no opening thread outlives the tests.
class CloseAudioAtExit : public ::testing::Environment {
 public:
  void TearDown() override { CloseAudio(); }
};
::testing::Environment* const g_closeAudio = ::testing::AddGlobalTestEnvironment(new CloseAudioAtExit);

// Builds a complete WAVE file in memory. Samples are raw stored values, so 8-bit silence is 0x80,
// not 0. A negative declaredData writes the true data size; any other value goes into the data
// chunk's header as it is, to make a file that misstates its length.
std::vector<unsigned char> Wave(int rate, int channels, int bits, const std::vector<int>& samples, int format = 1,
                                int declaredData = -1) {
  std::vector<unsigned char> w;
  // Bytes go out lowest first, as RIFF requires, whatever the byte order of the host.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) w.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    w.push_back(uint8_t(v));
    w.push_back(uint8_t(v >> 8));
  };
  size_t dataBytes = samples.size() * (bits / 8);
  w.insert(w.end(), {'R', 'I', 'F', 'F'});
  // The 36 bytes are what follows this field before the samples: 4 for "WAVE", 24 for the format
  // chunk with its header, 8 for the data header.
  u32(uint32_t(36 + dataBytes));
  w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(16);
  u16(uint16_t(format));
  u16(uint16_t(channels));
  u32(uint32_t(rate));
  u32(uint32_t(rate * channels * bits / 8));
  u16(uint16_t(channels * bits / 8));
  u16(uint16_t(bits));
  w.insert(w.end(), {'d', 'a', 't', 'a'});
  u32(declaredData < 0 ? uint32_t(dataBytes) : uint32_t(declaredData));
  for (int s : samples) {
    if (bits == 8)
      w.push_back(uint8_t(s));
    else
      u16(uint16_t(int16_t(s)));
  }
  return w;
}

TEST(Wave, DecodesPcmToStereoFloatsAtTheStreamRate) {
  Sound same;
  auto mono8 = Wave(22050, 1, 8, {0x80, 0xFF, 0x00, 0xC0});
  ASSERT_TRUE(DecodeWave(mono8.data(), mono8.size(), 22050, &same));
  // Each mono sample appears twice, left and right. 8-bit values are centred on 128: 0xFF gives
  // (255 - 128) / 128 = 127/128, and 0x00 gives -1.
  EXPECT_EQ(same.samples, (std::vector<float>{0, 0, 127 / 128.f, 127 / 128.f, -1, -1, 0.5f, 0.5f}));

  Sound stereo;
  auto s16 = Wave(48000, 2, 16, {16384, -16384});
  ASSERT_TRUE(DecodeWave(s16.data(), s16.size(), 48000, &stereo));
  EXPECT_EQ(stereo.samples, (std::vector<float>{0.5f, -0.5f}));

  Sound resampled;
  auto longer = Wave(22050, 1, 8, std::vector<int>(2205, 0xC0));
  ASSERT_TRUE(DecodeWave(longer.data(), longer.size(), 48000, &resampled));
  // 2205 frames at 22050 Hz last 0.1 s, which is 4800 frames at 48000 Hz; the tolerance leaves
  // room for the resampler's ends. Index 2 * 2400 is the left sample of the middle frame.
  EXPECT_NEAR(resampled.Frames(), 4800, 5);
  EXPECT_NEAR(resampled.samples[2 * 2400], 0.5f, 0.01f);

  // A data chunk that claims more than the file holds plays what is there.
  Sound cut;
  auto truncated = Wave(22050, 1, 8, {0x80, 0x80}, 1, 1000);
  ASSERT_TRUE(DecodeWave(truncated.data(), truncated.size(), 22050, &cut));
  EXPECT_EQ(cut.Frames(), 2);

  Sound bad;
  auto adpcm = Wave(22050, 1, 8, {0x80}, 2);
  auto bits24 = Wave(22050, 1, 24, {});
  std::vector<unsigned char> notRiff(40, 0);
  EXPECT_FALSE(DecodeWave(adpcm.data(), adpcm.size(), 48000, &bad));
  EXPECT_FALSE(DecodeWave(bits24.data(), bits24.size(), 48000, &bad));
  EXPECT_FALSE(DecodeWave(notRiff.data(), notRiff.size(), 48000, &bad));
  // 20 bytes end just after the format chunk's header, before its contents.
  EXPECT_FALSE(DecodeWave(mono8.data(), 20, 48000, &bad));
}

TEST(Mixing, ANewSoundCutsTheOneThatPlays) {
  audio::StreamFormat format;
  format.sample = audio::SampleType::Int16;
  MixCore core(format, nullptr);
  Sound first, second;
  first.samples.assign(2 * 1000, 0.5f);
  second.samples.assign(2 * 100, -0.25f);
  std::vector<int16_t> out(2 * 300);

  core.Play(&first);
  core.Render(out.data(), 100, 0);
  EXPECT_EQ(out[0], int16_t(std::lrint(0.5 * MixCore::kEffectGain * 32767)));
  EXPECT_TRUE(core.SoundPlaying());

  core.Play(&second);
  core.Render(out.data(), 300, 0);
  EXPECT_EQ(out[0], int16_t(std::lrint(-0.25 * MixCore::kEffectGain * 32767)));
  // The right sample of the second sound's last frame: it has 100 frames, so silence must begin at
  // frame 100.
  EXPECT_EQ(out[2 * 99 + 1], out[0]);
  EXPECT_EQ(out[2 * 100], 0);  // the first sound does not come back
  EXPECT_EQ(out[2 * 299], 0);
  EXPECT_FALSE(core.SoundPlaying());
}

// A core that may rest does so after a second of silence and then takes nothing; resumed, it
// plays what waited from its first sample. One that may not rest never does.
TEST(Mixing, ACoreRestsAfterASecondOfSilenceAndResumesWithTheSoundThatWaited) {
  audio::StreamFormat format;
  Sound sound;
  // A ramp of 600 frames, 512 + 88, in which no two samples are equal, so the first value rendered
  // later shows where playback began.
  for (int i = 0; i < 2 * 600; ++i) sound.samples.push_back(0.001f * (i + 1));
  std::vector<float> out(2 * 512);
  // 93 blocks make 47616 silent frames and the 94th reaches 48128. The 424 silent frames that end
  // the sound's last block must not count, as 47616 + 424 = 48040 would bring the rest one block
  // early.
  const int second = 48000 / 512;  // whole blocks below a second; the next one reaches it
  for (bool mayRest : {true, false}) {
    SCOPED_TRACE(mayRest);
    MixCore core(format, nullptr, mayRest);
    core.Play(&sound);
    EXPECT_FALSE(core.Render(out.data(), 512, 0));
    EXPECT_FALSE(core.Render(out.data(), 512, 0));  // the sound's last 88 frames, then silence
    for (int k = 0; k < second; ++k) EXPECT_FALSE(core.Render(out.data(), 512, 0)) << k;
    EXPECT_EQ(core.Render(out.data(), 512, 0), mayRest);
    EXPECT_EQ(core.Resting(), mayRest);
    if (!mayRest) continue;
    core.Play(&sound);
    EXPECT_TRUE(core.Waiting());
    // Filled with ones so that the zeros counted below must have been written by Render.
    out.assign(out.size(), 1.0f);
    EXPECT_FALSE(core.Render(out.data(), 512, 0));
    EXPECT_EQ(std::count(out.begin(), out.end(), 0.0f), long(out.size()));  // at rest: silence, nothing taken
    core.Resumed();
    EXPECT_FALSE(core.Resting());
    EXPECT_FALSE(core.Render(out.data(), 512, 0));
    EXPECT_FLOAT_EQ(out[0], float(0.001 * MixCore::kEffectGain));
    EXPECT_FLOAT_EQ(out[1], float(0.002 * MixCore::kEffectGain));
  }
}

// Guards g_events, as the sink may be called from a thread other than the test's.
std::mutex g_eventsLock;
std::vector<std::string> g_events;
void Collect(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_eventsLock);
  g_events.push_back(line);
}

// Without an audio device everything is accepted and silent; nothing blocks.
TEST(MidiOut, MessagesAreLoggedDecodedAndTheDeviceReported) {
  tsy::SetEventSink(Collect);
  std::string path = (std::filesystem::temp_directory_path() / "tsy-midilog-XXXXXX").string();
  int fd = mkstemp(path.data());
  ASSERT_GE(fd, 0);
  // mkstemp is used for its unique name; the log is opened again by path.
  close(fd);
  ASSERT_TRUE(SetMidiLog(path.c_str()));

  HMIDIOUT out = nullptr;
  UINT devices = midiOutGetNumDevs();
  MMRESULT opened = midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL);
  // The outcome depends on the machine, so both cases are checked: with no device the open must
  // fail and leave the handle null.
  if (devices == 0) {
    EXPECT_EQ(opened, MIDIERR_NODEVICE);
    EXPECT_EQ(out, nullptr);
  } else {
    ASSERT_EQ(opened, MMSYSERR_NOERROR);
    MIDIOUTCAPSA caps{};
    ASSERT_EQ(midiOutGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    HMIDIOUT again = nullptr;
    EXPECT_EQ(midiOutOpen(&again, 0, 0, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);
    // The lowest byte is the status: 0x90 is note on for channel 1, then note 0x3C and velocity
    // 0x40. The next message starts with 0x3E, below 0x80, so it has no status byte and relies on
    // this one.
    EXPECT_EQ(midiOutShortMsg(out, 0x403C90), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(out, 0x403E), MMSYSERR_NOERROR);  // running status
    EXPECT_EQ(midiOutReset(out), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutShortMsg(out, 0x403C90), MMSYSERR_INVALHANDLE);
    std::lock_guard<std::mutex> lock(g_eventsLock);
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), std::string("midi-device ") + caps.szPname), g_events.end());
  }
  // The device number is out of range here too, so a null caps pointer must be reported ahead of a
  // bad device.
  EXPECT_EQ(midiOutGetDevCapsA(devices + 5, nullptr, 0), MMSYSERR_INVALPARAM);
  MIDIOUTCAPSA caps{};
  EXPECT_EQ(midiOutGetDevCapsA(devices + 5, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  // Closed before the file is read below, so that the lines are complete.
  CloseMidiLog();
  tsy::SetEventSink(nullptr);

  if (devices == 0) return;
  std::ifstream log(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  std::remove(path.c_str());
  ASSERT_EQ(lines.size(), 4u);
  // Messages are logged as sent, in six hex digits: the one without a status byte reads 00403E,
  // not completed with 0x90.
  std::regex shape(R"(\d+\.\d{3} - (403C90|00403E|reset))");  // not from a timer callback
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, shape)) << line;
  EXPECT_NE(lines[1].find("00403E"), std::string::npos);
  EXPECT_NE(lines[2].find("reset"), std::string::npos);
}

// Must stand before kSounds, which stores its data pointer and size: objects in one source file
// are initialized in order. Being static, the bytes also outlast the asynchronous call.
const std::vector<unsigned char> kPeel = Wave(22050, 1, 8, std::vector<int>(2000, 0xE0));
const tsy::res::Entry kSounds[] = {{"PeelWAVE", "WAVE", kPeel.data(), kPeel.size()}};

TEST(PlaySound, WaveResourcesByNameWithoutRegardToCase) {
  tsy::res::Register(kSounds, 1);
  tsy::SetEventSink(Collect);
  EXPECT_TRUE(PlaySoundA("peelwave", nullptr, SND_RESOURCE | SND_ASYNC));
  EXPECT_FALSE(PlaySoundA("NoSuchWAVE", nullptr, SND_RESOURCE | SND_ASYNC));
  EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0));
  tsy::SetEventSink(nullptr);
  tsy::res::Unregister(kSounds);
  std::lock_guard<std::mutex> lock(g_eventsLock);
  // The event carries the name as the caller spelled it, not the registered "PeelWAVE"; a failed
  // lookup must report nothing.
  EXPECT_NE(std::find(g_events.begin(), g_events.end(), "sound peelwave"), g_events.end());
  EXPECT_EQ(std::find(g_events.begin(), g_events.end(), "sound NoSuchWAVE"), g_events.end());
}

}  // namespace
