// Standard MIDI file reader: loads a format 0 or 1 file into memory and validates every track.
#pragma once

#include <cstdint>
#include <vector>

// One track chunk: its bytes and the player's position in them.
struct MidiTrack {
  uint32_t length = 0;        // data length the chunk header declares
  std::vector<uint8_t> data;  // exactly length bytes

  // Playback fields, all zero after a load.
  uint32_t position = 0;
  uint8_t runningStatus = 0;
  bool started = false;
  bool finished = false;
  float countdown = 0.0f;
};

// What one load produces.
struct MidiSong {
  int16_t format = 0;
  int16_t trackCount = 0;
  int16_t division = 0;     // ticks per quarter note
  uint32_t tempo = 500000;  // microseconds per quarter note
  std::vector<MidiTrack> tracks;
};

// Loads path into song, which must be empty. Returns nullptr on success, otherwise a message
// the reader owns (valid until this thread's next call); the song then holds no tracks.
const char* LoadMidiFile(const char* path, MidiSong& song);

// Releases a song's tracks: each track's data, then the track table.
void ReleaseMidiTracks(MidiSong& song);

// The reader's steps, open for the player and for tests.
namespace midifile {

// The next byte of the track, or -1 at the end of its data (the position then stays there).
int ReadByte(MidiTrack& track);
// A variable-length quantity, or -1 when the data ends or the value outgrows 0x7FFFFF before
// another byte is taken in.
int32_t ReadVarLen(MidiTrack& track);
uint16_t BigEndian16(const uint8_t* p);
uint32_t BigEndian32(const uint8_t* p);
// Walks track index of song once; nullptr when valid, otherwise a track message.
const char* ValidateTrack(MidiSong& song, int index);

}  // namespace midifile
