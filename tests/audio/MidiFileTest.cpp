/*
 * Writes byte sequences to temporary files, loads them and compares the result with an exact error
 * text, or with a null pointer when the file is good. Two tables carry most cases: one holds whole
 * files and becomes parameterized tests, the other holds bare track events that a loop wraps in a
 * valid format 1 file. Both require that a failed load leaves the song without tracks. Separate
 * tests cover a missing file, the header values, the release of tracks and the variable-length
 * reader, which is called directly.
 */
#include "audio/MidiFile.h"

#include <gtest/gtest.h>

#include <string>

#include "MidiTestFiles.h"

using namespace miditest;

namespace {

// The texts are compared character by character, so rewording a message in the loader means
// changing its row here.
struct Case {
  const char* what;
  Bytes file;
  const char* message;  // nullptr: loads
};

// Takes the bytes by value, so the caller's file stays as it was. The index must lie inside it: 3
// is the last letter of "MThd".
Bytes Patched(Bytes b, size_t at, uint8_t value) {
  b[at] = value;
  return b;
}

// Adds the start shared by the track messages, which the rows of kTrackCases leave out.
std::string Err(const char* track) { return std::string("Error encountered in file: ") + track; }

class MidiFileCases : public ::testing::TestWithParam<Case> {};

TEST_P(MidiFileCases, LoadsOrGivesTheMessage) {
  const Case& c = GetParam();
  TempFile file(c.file);
  MidiSong song;
  const char* message = LoadMidiFile(file.Path(), song);
  if (c.message) {
    ASSERT_NE(message, nullptr) << c.what;
    EXPECT_STREQ(message, c.message) << c.what;
    // Holds even when earlier tracks were read without trouble before the failure.
    EXPECT_TRUE(song.tracks.empty());
  } else {
    EXPECT_EQ(message, nullptr) << c.what << ": " << (message ? message : "");
    EXPECT_EQ(song.tracks.size(), size_t(song.trackCount));
    // 500000 microseconds per quarter note is the MIDI default of 120 beats per minute, and a song
    // must start from it whatever tempo events it contains.
    EXPECT_EQ(song.tempo, 500000u);
    for (const MidiTrack& t : song.tracks) {
      EXPECT_EQ(t.data.size(), t.length);
      // The load must leave the position at the start, or playback would begin in the middle of
      // the track.
      EXPECT_EQ(t.position, 0u);
    }
  }
}

// Delta 0, then note-on for key 60 with velocity 64. It has no End of Track, so a valid track
// needs kEnd after it.
const Bytes kNote = {0x00, 0x90, 0x3C, 0x40};
const std::string kTrackMsg = "Error encountered in file: Track ";

// Some rows hold two defects to fix which one is reported. Format 7 with division 0x8000 gives the
// SMPTE message, not the one about the format. A header that promises 30000 tracks but has one bad
// track gives the message for track 0, so tracks are checked as they are read and not after all of
// them are present.
const Case kCases[] = {
    {"format 0, one track", Cat({Header(0, 1, 96), Track(Cat({kNote, kEnd}))}), nullptr},
    {"RIFF wrapper: 16 bytes after RIFF are not examined",
     Cat({{'R', 'I', 'F', 'F', 1, 2, 3, 4, 'x', 'x', 'x', 'x', 'y', 'y', 'y', 'y', 9, 9, 9, 9},
          Header(0, 1, 96),
          Track(kEnd)}),
     nullptr},
    {"format 1 with no track", Header(1, 0, 96), nullptr},
    {"division 0", Cat({Header(0, 1, 0), Track(kEnd)}), nullptr},
    {"bytes after End of Track and chunks after the last track are ignored",
     Cat({Header(0, 1, 96), Track(Cat({kEnd, {0xF4, 0xF5}})), {'J', 'U', 'N', 'K', 0xFF}}), nullptr},
    {"End of Track without its length byte", Cat({Header(0, 1, 96), Track({0x00, 0xFF, 0x2F})}), nullptr},
    {"VLQ 80 80 80 00 reads as 0", Cat({Header(0, 1, 96), Track({0x80, 0x80, 0x80, 0x00, 0xFF, 0x2F, 0x00})}), nullptr},
    {"running status across meta and sysex, data byte before any status",
     Cat({Header(0, 1, 96),
          Track({0x00, 0x40, 0x41, 0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x01, 'a',  0x00, 0xF0,
                 0x01, 0xF7, 0x10, 0x3C, 0x00, 0x00, 0xC5, 0x07, 0x00, 0x08, 0x00, 0xFF, 0x2F, 0x00})}),
     nullptr},

    {"13 bytes", Bytes(13, 0), "Error encountered when reading the MIDI file header."},
    {"RIFF then short",
     {'R', 'I', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'M', 'T'},
     "Error encountered when reading the MIDI file header."},
    {"RIFF twice",
     Cat({{'R', 'I', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {'R', 'I', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}),
     "Error encountered when reading the MIDI header chunk."},
    {"header length 7", Cat({Header(0, 1, 96, 7), Track(kEnd)}),
     "Error encountered when reading the MIDI header chunk."},
    {"not MThd", Patched(Header(0, 1, 96), 3, 'x'), "Error encountered when reading the MIDI header chunk."},
    {"SMPTE before the format is examined", Header(7, 1, 0x8000),
     "The SMPTE time codes used in this file are not supported by this program."},
    {"format 0 with two tracks", Cat({Header(0, 2, 96), Track(kEnd), Track(kEnd)}),
     "Error due to inconsistent information in MIDI header chunk."},
    {"format 3", Header(3, 1, 96), "Error due to inconsistent information in MIDI header chunk."},
    {"format -1", Header(0xFFFF, 1, 96), "Error due to inconsistent information in MIDI header chunk."},
    {"format 2", Cat({Header(2, 1, 96), Track(kEnd)}),
     "The format of this MIDI file is not supported by this program."},
    {"negative track count", Header(1, 0xFFFF, 96), "Error encountered when allocating memory for this file."},
    {"chunk between tracks", Cat({Header(1, 2, 96), Track(kEnd), {'J', 'U', 'N', 'K', 0, 0, 0, 0}, Track(kEnd)}),
     "Error encountered when reading track chunk."},
    {"fewer tracks than the header says", Cat({Header(1, 3, 96), Track(kEnd)}),
     "Error encountered when reading track chunk."},
    {"track longer than the file (nothing allocated)", Cat({Header(0, 1, 96), Track(kEnd, 0xFFFFFFF0)}),
     "Error encountered when reading track chunk."},
    {"short track header", Cat({Header(0, 1, 96), {'M', 'T', 'r', 'k', 0}}),
     "Error encountered when reading track chunk."},
    {"a bad first track is reported before a missing second", Cat({Header(1, 30000, 96), Track({0x00, 0xF4})}),
     "Error encountered in file: Track 0 Offset 2: Incorrect first byte."},
};

// Each row becomes a test of its own, so a failing row does not hide the ones after it.
INSTANTIATE_TEST_SUITE_P(Files, MidiFileCases, ::testing::ValuesIn(kCases));

// One row per track message: the events, then the exact text with track index and offset.
struct TrackCase {
  // Only the events: Track() puts the chunk header in front, and the offsets in the messages count
  // from the first event byte.
  Bytes events;
  int track;  // which track of a format 1 file holds the events (the others are empty songs)
  const char* message;
};

// An offset is the number of event bytes taken when the error is found. In 00 F1 both are taken,
// hence offset 2; in 00 90 80 the refused data byte counts too, hence 3. The overflow row has
// three deltas of 0x3FFFFFFF: two add up to 0x7FFFFFFE, which still fits a signed 32-bit integer,
// and the third does not. Its offset is 21, from three deltas of 5 bytes and two meta events of 3.
const TrackCase kTrackCases[] = {
    {{}, 0, "Track 0 Offset 0: Delta-time problem."},
    {{0x00, 0x90, 0x3C, 0x40}, 0, "Track 0 Offset 4: Delta-time problem."},
    {{0x00, 0x90, 0x3C, 0x40, 0x81}, 1, "Track 1 Offset 5: Delta-time problem."},
    {{0x83, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00, 0x83, 0xFF, 0xFF,
      0xFF, 0x7F, 0xFF, 0x01, 0x00, 0x83, 0xFF, 0xFF, 0xFF, 0x7F},
     0,
     "Track 0 Offset 21: Total ticks can't fit in integer."},
    {{0x00}, 0, "Track 0 Offset 1: First byte problem."},
    {{0x00, 0xFF}, 0, "Track 0 Offset 2: Second byte problem on meta-event."},
    {{0x00, 0xFF, 0x01}, 2, "Track 2 Offset 3: Variable-length problem on meta-event."},
    {{0x00, 0xFF, 0x01, 0x05, 'a', 'b'}, 0, "Track 0 Offset 6: Variable-length data on meta-event."},
    {{0x00, 0xF0, 0x81}, 0, "Track 0 Offset 3: Variable-length problem on SysEx message."},
    {{0x00, 0xF7, 0x03, 0x01}, 0, "Track 0 Offset 4 Variable-Length data on SysEx message."},
    {{0x00, 0xF1}, 0, "Track 0 Offset 2: Incorrect first byte."},
    {{0x00, 0xFE}, 0, "Track 0 Offset 2: Incorrect first byte."},
    {{0x00, 0x90}, 0, "Track 0 Offset 2: Message first data byte problem."},
    {{0x00, 0x90, 0x80}, 0, "Track 0 Offset 3: Message first data byte problem."},
    {{0x00, 0x90, 0x3C}, 0, "Track 0 Offset 3: Message second data byte problem."},
    {{0x00, 0xB0, 0x07, 0x90}, 0, "Track 0 Offset 4: Message second data byte problem."},
    // A data byte before any status byte opens a message with two data bytes.
    {{0x00, 0x10}, 0, "Track 0 Offset 2: Message second data byte problem."},
    // Program change and channel pressure carry one data byte, also under running status.
    {{0x00, 0xC0, 0x05, 0x00, 0x06, 0x00, 0xD1, 0x07, 0x00}, 0, "Track 0 Offset 9: First byte problem."},
    // A VLQ whose value exceeds 0x7FFFFF before another byte fails without taking it.
    {{0xC0, 0x80, 0x80, 0x80, 0x00}, 0, "Track 0 Offset 4: Delta-time problem."},
};

TEST(MidiFile, TrackMessages) {
  for (const TrackCase& c : kTrackCases) {
    Bytes file = Header(1, c.track + 1, 96);
    // The tracks in front hold only an End of Track, so they pass and the index in the message
    // must be that of the last track.
    for (int i = 0; i < c.track; ++i) file = Cat({file, Track(kEnd)});
    file = Cat({file, Track(c.events)});
    TempFile temp(file);
    MidiSong song;
    const char* message = LoadMidiFile(temp.Path(), song);
    // Stops here on null, because the std::string built below needs a real pointer.
    ASSERT_NE(message, nullptr) << c.message;
    EXPECT_EQ(std::string(message), Err(c.message));
    EXPECT_TRUE(song.tracks.empty());
  }
}

TEST(MidiFile, MissingFileAndHeaderValues) {
  MidiSong song;
  EXPECT_STREQ(LoadMidiFile("/nonexistent/folder/TSY05.mid", song), "File cannot be loaded for reading.");

  TempFile file(Cat(
      {Header(1, 2, 480), Track(Cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, kEnd})), Track(Cat({kNote, kEnd}))}));
  MidiSong loaded;
  // A value no load should leave, so the 500000 checked below must have been written by the load.
  loaded.tempo = 1;
  ASSERT_EQ(LoadMidiFile(file.Path(), loaded), nullptr);
  EXPECT_EQ(loaded.format, 1);
  EXPECT_EQ(loaded.trackCount, 2);
  EXPECT_EQ(loaded.division, 480);
  EXPECT_EQ(loaded.tempo, 500000u);
  // Guards the access to tracks[1] below.
  ASSERT_EQ(loaded.tracks.size(), 2u);
  // The data holds the events alone, without the eight bytes of the chunk header.
  EXPECT_EQ(loaded.tracks[1].data, Cat({kNote, kEnd}));
  ReleaseMidiTracks(loaded);
  EXPECT_TRUE(loaded.tracks.empty());
}

// Each byte adds seven bits: 81 00 is 1 * 128 + 0 = 0x80. Leading 80 bytes add only zeros, so the
// limit is on the value gathered and not on the number of bytes, and six bytes can still give 1.
// The result -1 stands both for a value that grew too large and for data that ends while another
// byte is expected.
TEST(MidiFile, VarLenLimits) {
  struct Row {
    Bytes bytes;
    int32_t value;
  } rows[] = {
      {{0x00}, 0},
      {{0x7F}, 0x7F},
      {{0x81, 0x00}, 0x80},
      {{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF},
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, 1},
      {{0x83, 0xFF, 0xFF, 0xFF, 0x7F}, 0x3FFFFFFF},  // 0x7FFFFF gathered may take one more byte
      {{0x84, 0x80, 0x80, 0x80, 0x00}, -1},          // 0x800000 gathered: no more
      {{0x81}, -1},
  };
  for (const Row& r : rows) {
    MidiTrack track;
    track.data = r.bytes;
    // Length is a field of its own, so a track built by hand must set it to match the data.
    track.length = uint32_t(r.bytes.size());
    EXPECT_EQ(midifile::ReadVarLen(track), r.value);
  }
}

}  // namespace
