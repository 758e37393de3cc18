/*
 * Plays small songs through a sequencer whose system calls go to a fake, with the test advancing
 * time one timer period at a call. The table of songs compares each message with the period it
 * goes out in; other tests compare the log of calls to fix the order of opening, looping and
 * closing. The background tests hold the fake's Sleep, so an open stays unfinished while more
 * calls come in. The last tests drive the manager, which opens, starts and closes the sequencer as
 * the program becomes active or inactive. The fake is constructed before the sequencer in each of
 * them, since destroying a sequencer can still make calls.
 */
#include "audio/MidiSequencer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "FakeMidiSystem.h"
#include "MidiTestFiles.h"
#include "audio/MidiManager.h"

using namespace miditest;

namespace {

// The layout midiOutShortMsg takes: status in the low byte, then the data bytes, so Msg(0x90, 60,
// 64) is 0x403C90.
constexpr uint32_t Msg(uint32_t status, uint32_t d1, uint32_t d2 = 0) { return status | d1 << 8 | d2 << 16; }
// The same note-ons that Notes() writes for keys 60, 62, 64 and 65, velocity included.
const uint32_t A = Msg(0x90, 60, 64), B = Msg(0x90, 62, 64), C = Msg(0x90, 64, 64), D = Msg(0x90, 65, 64);

// The note-on events of a track as delta, key pairs, then End of Track after endDelta.
Bytes Notes(std::initializer_list<std::pair<int, int>> notes, int endDelta = 0) {
  Bytes out;
  for (auto [delta, key] : notes) {
    // Deltas here stay below 16384: two VLQ bytes at most.
    if (delta >= 128) out.push_back(uint8_t(0x80 | (delta >> 7)));
    // The low seven bits come last: 100 is the single byte 64, while 1200 = 9 * 128 + 48 becomes
    // 89 30.
    out.push_back(uint8_t(delta & 0x7F));
    // The status byte is repeated for each note, so these songs don't depend on running status.
    out.insert(out.end(), {0x90, uint8_t(key), 64});
  }
  if (endDelta >= 128) out.push_back(uint8_t(0x80 | (endDelta >> 7)));
  out.push_back(uint8_t(endDelta & 0x7F));
  out.insert(out.end(), {0xFF, 0x2F, 0x00});
  return out;
}

using Sent = std::vector<std::pair<int, uint32_t>>;

struct StepCase {
  const char* what;
  Bytes file;
  int periods;
  // Periods count from 1, and period p reaches tick (p - 1) * ticks per period. At 1.5 ticks,
  // periods 1 to 3 reach ticks 0, 1.5 and 3, so notes at ticks 0 to 3 go out in periods 1, 2, 3
  // and 3. In the tempo row, 03 D0 90 is 250000, which doubles the advance to 2 ticks. Track 0
  // reads it in period 3, where track 1 has one tick behind it; 1 + 2 reaches its note at tick 3
  // one period sooner than the old tempo would.
  Sent expected;
};

// Division 500 at the default tempo is one tick per 1 ms period; 750 is 1.5 ticks.
const StepCase kStepCases[] = {
    {"delta 0 events go out in the first period; d ticks later in period 1 + d",
     Cat({Header(0, 1, 500), Track(Notes({{0, 60}, {0, 62}, {3, 64}}, 100))}),
     10,
     {{1, A}, {1, B}, {4, C}}},
    {"the countdown carries the overshoot into the next period",
     Cat({Header(0, 1, 750), Track(Notes({{0, 60}, {1, 62}, {1, 64}, {1, 65}}, 100))}),
     10,
     {{1, A}, {2, B}, {3, C}, {3, D}}},
    {"a tempo change in track 0 changes the advance of track 1 in the same period",
     Cat({Header(1, 2, 500), Track({0x02, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, 0x64, 0xFF, 0x2F, 0x00}),
          Track(Notes({{0, 60}, {3, 62}}, 100))}),
     10,
     {{1, A}, {3, B}}},
    {"a track that ends early is skipped, the others go on",
     Cat({Header(1, 2, 500), Track(Notes({{0, 60}})), Track(Notes({{0, 62}, {5, 64}}, 100))}),
     10,
     {{1, A}, {1, B}, {6, C}}},
    {"division 0: only the events at the very start",
     Cat({Header(0, 1, 0), Track(Notes({{0, 60}, {1, 62}}))}),
     50,
     {{1, A}}},
    {"a message before any status byte goes out with status 0",
     Cat({Header(0, 1, 500),
          Track({0x00, 0x3C, 0x40, 0x01, 0x90, 0x3E, 0x40, 0x01, 0x40, 0x41, 0x00, 0xFF, 0x2F, 0x00})}),
     5,
     {{1, Msg(0, 60, 64)}, {2, B}, {3, Msg(0x90, 64, 65)}}},
    {"program change and channel pressure carry one data byte, running status too",
     Cat({Header(0, 1, 500), Track({0x00, 0xC3, 0x05, 0x00, 0x06, 0x00, 0xD2, 0x07, 0x00, 0xFF, 0x2F, 0x00})}),
     3,
     {{1, Msg(0xC3, 5)}, {1, Msg(0xC3, 6)}, {1, Msg(0xD2, 7)}}},
    {"a Set Tempo of length 2 ends its track",
     Cat({Header(0, 1, 500), Track({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1, 0x00, 0x90, 0x3E, 0x40,
                                    0x00, 0xFF, 0x2F, 0x00})}),
     5,
     {{1, A}}},
    {"an End of Track that closes the chunk without its length ends the track",
     Cat({Header(1, 2, 500), Track({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F}), Track(Notes({{2, 62}}, 100))}),
     5,
     {{1, A}, {3, B}}},
    {"meta and sysex events send nothing and keep running status",
     Cat({Header(0, 1, 500), Track({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x02, 'h',  'i',  0x00,
                                    0xF0, 0x02, 0x7E, 0xF7, 0x01, 0x3E, 0x40, 0x00, 0xFF, 0x2F, 0x00})}),
     5,
     {{1, A}, {2, B}}},
};

class Stepping : public ::testing::TestWithParam<StepCase> {};

TEST_P(Stepping, SendsEachEventInItsPeriod) {
  const StepCase& c = GetParam();
  FakeMidiSystem fake;
  TempFile file(c.file);
  MidiSequencer seq(FakeMidiSystem::Calls());
  seq.OpenDevice();
  fake.messages.clear();
  seq.StartSong(file.Path());
  // Stops here if the song did not start, so a failed load is not reported as wrong timing.
  ASSERT_TRUE(seq.IsPlaying());
  EXPECT_EQ(fake.Run(c.periods), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Songs, Stepping, ::testing::ValuesIn(kStepCases));

TEST(MidiSequencer, OpenResetsAndSetsEveryChannelToProgram0) {
  FakeMidiSystem fake;
  fake.devices = {"MPU-401 Port", "Synth A"};
  MidiSequencer seq(FakeMidiSystem::Calls());
  // Without an open mode the constructor gives an open that makes all its calls before returning,
  // so the log can be compared at once.
  seq.OpenDevice();
  std::vector<std::string> expected = {"open 1", "reset"};
  // Program change is status C0 plus the channel, with program 0 as its data byte, and a 10 ms
  // pause follows each of the 16.
  for (int c = 0; c < 16; ++c) {
    expected.push_back("msg " + FakeMidiSystem::Hex(0xC0u + c));
    expected.push_back("sleep 10");
  }
  EXPECT_EQ(fake.calls, expected);
  seq.OpenDevice();  // already open: nothing
  EXPECT_EQ(fake.calls.size(), expected.size());
}

// The first device that answers and has no "401" in its name is chosen. MIDI_MAPPER is the
// fallback both for an empty list and for one where each name is passed over. The last row has a
// letter o in the middle, so it does not match.
TEST(MidiSequencer, SelectDevicePassesOverNamesWith401) {
  struct Row {
    std::vector<std::string> names;
    std::set<UINT> failing;
    UINT chosen;
  } rows[] = {
      {{}, {}, MIDI_MAPPER},
      {{"Built-in synthesizer", "USB MIDI 1"}, {}, 0},
      {{"MPU-401 UART", "Synth"}, {}, 1},
      {{"MPU-401 UART", "401 again"}, {}, MIDI_MAPPER},
      {{"Broken", "Good"}, {0}, 1},
      {{"mpu-4o1"}, {}, 0},
  };
  for (const Row& r : rows) {
    // Lives for one row only: the old fake clears Current() before the next one sets it.
    FakeMidiSystem fake;
    fake.devices = r.names;
    fake.failingCaps = r.failing;
    MidiSequencer seq(FakeMidiSystem::Calls());
    seq.SelectDevice();
    EXPECT_EQ(seq.DeviceId(), r.chosen) << (r.names.empty() ? "" : r.names[0]);
  }
}

TEST(MidiSequencer, LoopsByReloadingTheFileOnTheTimer) {
  FakeMidiSystem fake;
  TempFile file(Cat({Header(0, 1, 500), Track(Notes({{0, 60}}, 1200))}));
  MidiSequencer seq(FakeMidiSystem::Calls());
  seq.OpenDevice();
  seq.StartSong(file.Path());
  // Kept for the log below: both kills must name this timer, and the restart must arm the id after
  // it.
  UINT first = fake.liveTimer;
  // The file changes on disk: the loop plays the new one.
  file.Rewrite(Cat({Header(0, 1, 500), Track(Notes({{0, 62}}, 1200))}));
  fake.calls.clear();
  // Tick 0 falls in period 1, so End of Track at tick 1200 falls in period 1201. The restart
  // happens there, and the new timer sends its first note one period later, in 1202.
  Sent sent = fake.Run(1202);
  EXPECT_EQ(sent, (Sent{{1, A}, {1202, B}}));
  // At the end: the timer kills itself, then the stop and the new start.
  std::vector<std::string> expected = {"msg " + FakeMidiSystem::Hex(A),
                                       "kill " + std::to_string(first),
                                       "kill " + std::to_string(first),
                                       "end 1",
                                       "reset",
                                       "sleep 10",
                                       "begin 1",
                                       "set " + std::to_string(first + 1),
                                       "msg " + FakeMidiSystem::Hex(B)};
  EXPECT_EQ(fake.calls, expected);

  // The file is gone at the next loop point: the music stops, playing stays set.
  std::remove(file.Path());
  fake.calls.clear();
  // The second song started in the last period of the run above, so it reaches its end after 1200
  // more. Run stops early once no timer is left.
  fake.Run(1300);
  EXPECT_EQ(fake.liveTimer, 0u);
  EXPECT_TRUE(seq.IsPlaying());
  seq.CloseDevice();
  // Each "begin" needs its "end", also when the reload failed and no timer was left to kill.
  EXPECT_NE(std::find(fake.calls.begin(), fake.calls.end(), "end 1"), fake.calls.end());
  EXPECT_FALSE(seq.IsPlaying());
  EXPECT_FALSE(seq.IsOpen());
}

TEST(MidiSequencer, SongsWithoutTimeWaitOneSecondBeforeEachRestart) {
  // The first song has two tracks that end at tick 0, the second has no track at all. Restarting
  // them without a wait would start them again in every period.
  const Bytes songs[] = {Cat({Header(1, 2, 500), Track(Notes({{0, 60}})), Track(kEnd)}), Header(1, 0, 500)};
  for (const Bytes& song : songs) {
    FakeMidiSystem fake;
    TempFile file(song);
    MidiSequencer seq(FakeMidiSystem::Calls());
    seq.OpenDevice();
    fake.messages.clear();
    seq.StartSong(file.Path());
    UINT first = fake.liveTimer;
    // Long enough for the restarts after 1000 and 2000 periods, and short of a third at 3000.
    Sent sent = fake.Run(2500);
    EXPECT_EQ(fake.liveTimer, first + 2);  // restarted after 1000 and after 2000 periods
    // A file of 14 bytes is the header alone and has no note to compare.
    if (song.size() > 14) {
      EXPECT_EQ(sent, (Sent{{1, A}, {1001, A}, {2001, A}}));
    }
  }
}

TEST(MidiSequencer, AFailedLoadLeavesThePlayingSongAlone) {
  FakeMidiSystem fake;
  TempFile file(Cat({Header(0, 1, 500), Track(Notes({{0, 60}, {10, 62}}, 100))}));
  // Format 2 is refused, so the file is read but never becomes the current song.
  TempFile bad(Header(2, 1, 96));
  MidiSequencer seq(FakeMidiSystem::Calls());
  seq.OpenDevice();
  seq.StartSong(file.Path());
  fake.Run(3);
  UINT timer = fake.liveTimer;
  seq.StartSong(bad.Path());
  // The same id shows that the timer was neither killed nor set again by the failed start.
  EXPECT_EQ(fake.liveTimer, timer);
  // The note at tick 10 belongs to period 11. Three periods have passed, so it comes in the eighth
  // from here, as if no second start had been asked for.
  EXPECT_EQ(fake.Run(10), (Sent{{8, B}}));
}

TEST(MidiSequencer, OpenFailureStillPlaysSilently) {
  FakeMidiSystem fake;
  fake.openFails = true;
  TempFile file(Cat({Header(0, 1, 500), Track(Notes({{0, 60}}, 100))}));
  MidiSequencer seq(FakeMidiSystem::Calls());
  seq.OpenDevice();
  EXPECT_FALSE(seq.IsOpen());
  seq.StartSong(file.Path());
  EXPECT_TRUE(seq.IsPlaying());
  fake.Run(2);
  // The handle is still null after the failed open, so Short refuses the note. The next check
  // finds it in calls, which shows that the song kept running and tried to send it.
  EXPECT_TRUE(fake.messages.empty());
  EXPECT_NE(std::find(fake.calls.begin(), fake.calls.end(), "msg " + FakeMidiSystem::Hex(A)), fake.calls.end());
  // Closing also ends the timer, so nothing runs on after the music is stopped.
  seq.CloseDevice();
  EXPECT_FALSE(seq.IsPlaying());
  EXPECT_EQ(fake.liveTimer, 0u);
}

// Opening in the background: OpenDevice returns while the program changes still run; a song
// asked for meanwhile starts after them, and closing during the open is safe.
TEST(MidiSequencer, BackgroundOpenStartsTheSongAfterTheProgramChanges) {
  FakeMidiSystem fake;
  TempFile file(Cat({Header(0, 1, 500), Track(Notes({{0, 60}}, 100))}));
  MidiSequencer seq(FakeMidiSystem::Calls(), MidiSequencer::OpenMode::Background);
  // Must come before OpenDevice, or the opening thread could pass its pauses before the song is
  // asked for.
  fake.Hold();
  seq.OpenDevice();  // returns with the open held in its first pause
  seq.StartSong(file.Path());
  seq.OpenDevice();  // still opening: nothing more
  fake.Release();
  // Waits for the opening thread. Until it returns, that thread may still be adding to calls.
  seq.FinishOpening();
  std::vector<std::string> expected = {"open 0", "reset"};
  for (int c = 0; c < 16; ++c) {
    expected.push_back("msg " + FakeMidiSystem::Hex(0xC0u + c));
    expected.push_back("sleep 10");
  }
  // The waiting song arms its timer only after the sixteenth pause, so no note can fall between
  // the program changes. The fake is new, so the timer's id is 1.
  expected.insert(expected.end(), {"begin 1", "set 1"});
  EXPECT_EQ(fake.calls, expected);
  EXPECT_TRUE(seq.IsOpen());
  EXPECT_TRUE(seq.IsPlaying());
  EXPECT_EQ(fake.Run(1), (std::vector<std::pair<int, uint32_t>>{{1, A}}));
  seq.CloseDevice();
  EXPECT_EQ(fake.liveTimer, 0u);
  EXPECT_EQ(fake.calls.back(), "close");
}

// Whether the close comes before the open's end or after it, nothing is left running.
TEST(MidiSequencer, ClosingDuringABackgroundOpenLeavesNothingRunning) {
  FakeMidiSystem fake;
  TempFile file(Cat({Header(0, 1, 500), Track(Notes({{0, 60}}, 100))}));
  {
    MidiSequencer seq(FakeMidiSystem::Calls(), MidiSequencer::OpenMode::Background);
    fake.Hold();
    seq.OpenDevice();
    seq.StartSong(file.Path());
    // Runs on its own thread because the open is still held: a close that waits for it on this
    // thread would never get to Release.
    std::thread closer([&] { seq.CloseDevice(); });  // waits for the open to end
    fake.Release();
    closer.join();
    EXPECT_FALSE(seq.IsOpen());
    EXPECT_FALSE(seq.IsPlaying());
    fake.Hold();
    seq.OpenDevice();  // opens again after a close; destroyed while still opening
    // Released before the sequencer is destroyed at the end of the scope, since an open still held
    // there could not finish.
    fake.Release();
  }
  // Checked outside the scope, so that what the destruction did is counted as well.
  EXPECT_EQ(fake.liveTimer, 0u);
  // Two opens against two closes: the open that was cut short by destruction is closed like the
  // first.
  EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "open 0"), 2);
  EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "close"), 2);
  EXPECT_EQ(fake.calls.back(), "close");
}

// Members are constructed in the order written and destroyed in reverse, so fake must stay first:
// seq and manager both make their calls through it.
class Manager : public ::testing::Test {
 protected:
  FakeMidiSystem fake;
  TempFile file{Cat({Header(0, 1, 500), Track(Notes({{0, 60}, {5, 62}}, 100))})};
  MidiSequencer seq{FakeMidiSystem::Calls()};
  MidiManager manager{seq, FakeMidiSystem::Calls()};
  const char* names[1] = {"song.mid"};

  // The manager joins this directory and the name from names with a backslash to form the path it
  // stores.
  void SetUp() override { fake.currentDirectory = file.Dir(); }
};

TEST_F(Manager, StartsOnlyWhenActiveAndRestartsFromTheFirstTickOnReactivation) {
  manager.InitializedMIDI(names);
  EXPECT_STREQ(manager.m_MusicFiles[0].path, (file.Dir() + "\\song.mid").c_str());
  EXPECT_TRUE(seq.IsOpen());
  EXPECT_FALSE(seq.IsPlaying());  // not active yet
  manager.initialized = 1;

  // ActivateApp rebuilds the path from the program's own table; here the test's file has that name.
  TempFile music(Cat({Header(0, 1, 500), Track(Notes({{0, 60}, {5, 62}}, 100))}));
  fake.currentDirectory = music.Dir();
  std::rename(music.Path(), (music.Dir() + "/TSY05.mid").c_str());
  manager.ActivateApp(1);
  ASSERT_TRUE(seq.IsPlaying());
  fake.messages.clear();
  // The second note is at tick 5, due in period 6, so three periods stop the song between its
  // notes.
  EXPECT_EQ(fake.Run(3), (Sent{{1, A}}));

  // Deactivation in the middle of the note: stopped, reset, closed.
  fake.calls.clear();
  manager.ActivateApp(0);
  EXPECT_FALSE(seq.IsOpen());
  EXPECT_FALSE(seq.IsPlaying());
  // Set takes nextTimer and then raises it, so the last armed timer is nextTimer - 1. The timer
  // must be killed before the reset, or a period in between could sound another note.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"kill " + std::to_string(fake.nextTimer - 1), "end 1", "reset",
                                                  "sleep 10", "close"}));
  EXPECT_FALSE(fake.Tick());

  // Reactivation: reopened, 16 program changes, then the song from its first tick.
  fake.calls.clear();
  manager.ActivateApp(1);
  EXPECT_EQ(fake.calls[0], "open 0");
  // These are the pauses of the open alone. A stop would add another one, so starting the song
  // here must not stop a song first.
  EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "sleep 10"), 16);
  fake.messages.clear();
  // Both notes come at their distance from the start, so the three periods played before
  // deactivation are not carried over.
  EXPECT_EQ(fake.Run(7), (Sent{{1, A}, {6, B}}));
  manager.StopMIDI();
  EXPECT_FALSE(seq.IsOpen());
  // After the rename the file no longer has the name music.Path() gives, so it is removed under
  // its new one.
  std::remove((music.Dir() + "/TSY05.mid").c_str());
}

TEST_F(Manager, RefusesAPathLongerThanMaxPath) {
  // Active from the start, so InitializedMIDI begins the song itself when the path is accepted, as
  // the last check shows.
  manager.active = 1;
  // The slash, 250 letters and the 9 characters of "\song.mid" make 260. MAX_PATH is 260 with the
  // terminator included, so this is the shortest path that does not fit.
  fake.currentDirectory = "/" + std::string(MAX_PATH - 10, 'd');  // with "\song.mid" it is 260 long
  manager.InitializedMIDI(names);
  // The path is left empty rather than cut short, since a cut path could name another file.
  EXPECT_STREQ(manager.m_MusicFiles[0].path, "");
  EXPECT_FALSE(seq.IsPlaying());

  fake.currentDirectory = file.Dir();
  // A refused path leaves the manager usable: the same call with a shorter directory starts the
  // song.
  manager.InitializedMIDI(names);
  EXPECT_TRUE(seq.IsPlaying());
}

}  // namespace
