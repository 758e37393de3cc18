// The music file: read with the program's MIDI reader, then walked for its musical promises.
#include <gtest/gtest.h>

#include <map>

#include "ArtFiles.h"
#include "audio/MidiFile.h"

namespace {

// Loads the song with LoadMidiFile, then steps through the raw events of each track with
// WalkTrack, which adds up delta times and gathers what the test needs. Track 0 supplies the
// tempo, the bar length and the end tick that the other tracks are measured against. A tick or
// channel of -1 means that no such event was met. The walks read the song's track data, so
// ReleaseMidiTracks comes last.
struct Walk {
  int endTick = -1;
  int firstNoteTick = -1;
  int programTick = -1;  // first program change
  int channel = -1;
  bool tempo = false;
  int beatsPerBar = 0;
  int notesLeftOn = 0;
  int notes = 0;
  uint32_t tempoValue = 0;
};

// Each byte adds 7 bits and a set high bit means that more follow: 0x81 0x48 gives 128 + 72 = 200.
// Leaves p just after the number.
uint32_t Vlq(const std::vector<uint8_t>& d, size_t& p) {
  uint32_t v = 0;
  while (p < d.size()) {
    const uint8_t b = d[p++];
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) break;
  }
  return v;
}

Walk WalkTrack(const MidiTrack& t) {
  Walk w;
  const auto& d = t.data;
  size_t p = 0;
  int tick = 0;
  uint8_t status = 0;
  std::map<int, int> on;  // channel * 128 + key -> count
  while (p < d.size()) {
    tick += int(Vlq(d, p));
    uint8_t b = d[p];
    if (b == 0xFF) {
      const uint8_t type = d[p + 1];
      p += 2;
      if (type == 0x2F) {
        w.endTick = tick;
        break;
      }
      const uint32_t len = Vlq(d, p);
      if (type == 0x51 && len == 3) {
        w.tempo = true;
        w.tempoValue = (uint32_t(d[p]) << 16) | (uint32_t(d[p + 1]) << 8) | d[p + 2];
      }
      if (type == 0x58 && len == 4) w.beatsPerBar = d[p];
      p += len;
      continue;
    }
    if (b == 0xF0 || b == 0xF7) {
      ++p;
      p += Vlq(d, p);
      continue;
    }
    // Running status: a byte below 0x80 is already data, so the previous status is kept and p
    // stays where it is.
    if (b & 0x80) status = b, ++p;
    const int kind = status & 0xF0, ch = status & 0x0F;
    const uint8_t d1 = d[p++];
    // Program change and channel pressure carry one data byte, the other channel messages two.
    // Reading a wrong number would misplace every later event.
    const uint8_t d2 = (kind == 0xC0 || kind == 0xD0) ? 0 : d[p++];
    if (kind == 0xC0 && w.programTick < 0) w.programTick = tick, w.channel = ch;
    // A note-on with velocity 0 is a note-off, so it is counted down in the branch below.
    if (kind == 0x90 && d2 > 0) {
      if (w.firstNoteTick < 0) w.firstNoteTick = tick;
      ++on[ch * 128 + d1];
      ++w.notes;
    } else if (kind == 0x80 || (kind == 0x90 && d2 == 0)) {
      --on[ch * 128 + d1];
    }
  }
  for (const auto& [k, n] : on) w.notesLeftOn += n;
  return w;
}

}  // namespace

TEST(Music, ReadsWithTheProgramsReaderAndLoopsCleanly) {
  const std::string path = artfiles::Root() + "/game/TSY05.mid";
  MidiSong song;
  const char* error = LoadMidiFile(path.c_str(), song);
  ASSERT_EQ(error, nullptr) << error;
  EXPECT_EQ(song.format, 1);
  ASSERT_GE(song.trackCount, 4);
  ASSERT_GT(song.division, 0);

  const Walk conductor = WalkTrack(song.tracks[0]);
  ASSERT_TRUE(conductor.tempo);
  ASSERT_EQ(conductor.beatsPerBar, 4);
  const int bar = song.division * conductor.beatsPerBar;
  ASSERT_GT(conductor.endTick, 0);
  EXPECT_EQ(conductor.endTick % bar, 0) << "does not end on a bar line";
  // Ticks over division are beats, and the tempo is microseconds per beat: 115200 ticks at 480 per
  // beat and 500000 give 240 beats, or 120 seconds.
  const double seconds = conductor.endTick / double(song.division) * conductor.tempoValue / 1e6;
  EXPECT_GE(seconds, 60.0);
  EXPECT_LE(seconds, 120.0);

  std::map<int, bool> channels;
  for (int i = 1; i < song.trackCount; ++i) {
    SCOPED_TRACE(i);
    const Walk w = WalkTrack(song.tracks[i]);
    EXPECT_EQ(w.endTick, conductor.endTick) << "every track ends together";
    EXPECT_EQ(w.programTick, 0) << "the instrument is set at the first tick";
    EXPECT_GT(w.notes, 20);
    EXPECT_EQ(w.firstNoteTick >= 0 && w.firstNoteTick >= w.programTick, true);
    EXPECT_EQ(w.notesLeftOn, 0) << "a note would hang over the loop";
    // Used as a set, so tracks sharing a channel count once.
    channels[w.channel] = true;
  }
  EXPECT_GE(channels.size(), 4u);
  ReleaseMidiTracks(song);
}
