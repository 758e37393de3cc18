/*
 * Reads a MIDI file into a MidiSong and rejects it at the first error, so the player meets only
 * tracks that were walked from start to end. LoadMidiFile opens the file and Load reads the header
 * and then the track chunks, each passed to ValidateTrack before the next is read. Failures travel
 * up as message pointers, with nullptr for success, and LoadMidiFile then releases whatever tracks
 * had been read. ReadByte keeps a track's position within its data, which the other steps rely on.
 */
#include "audio/MidiFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "win32.h"

namespace {

const char kOpenFailed[] = "File cannot be loaded for reading.";
const char kHeaderRead[] = "Error encountered when reading the MIDI file header.";
const char kHeaderChunk[] = "Error encountered when reading the MIDI header chunk.";
const char kSmpte[] = "The SMPTE time codes used in this file are not supported by this program.";
const char kInconsistent[] = "Error due to inconsistent information in MIDI header chunk.";
const char kFormat2[] = "The format of this MIDI file is not supported by this program.";
const char kNoMemory[] = "Error encountered when allocating memory for this file.";
const char kTrackChunk[] = "Error encountered when reading track chunk.";

// The reader's two message buffers; one pair per thread, since the player reloads on its timer.
thread_local char t_trackMessage[80];
// Separate from the track buffer because the track message is formatted into this one, and
// snprintf must not read from the buffer it writes. The prefix has 27 characters and a track
// message at most 79, so 106 and the final zero fit into 128.
thread_local char t_fileMessage[128];

const char* TrackMessage(const char* format, int index, uint32_t offset) {
  std::snprintf(t_trackMessage, sizeof t_trackMessage, format, index, static_cast<int>(offset));
  return t_trackMessage;
}

// Consumes count bytes; false (position at the end) when the data ends first.
bool Skip(MidiTrack& track, uint32_t count) {
  // Compares with what is left instead of adding count to the position, a sum that could wrap
  // around in 32 bits. The position never exceeds the length, so the subtraction cannot wrap.
  if (count > track.length - track.position) {
    track.position = track.length;
    return false;
  }
  track.position += count;
  return true;
}

// Owns the file handle and keeps its own size and position, so Remaining needs no system call. It
// cannot be copied, since two copies would close the same handle.
class FileReader {
 public:
  explicit FileReader(const char* path)
      : m_file(
            CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (IsOpen()) {
      DWORD high = 0;
      DWORD low = GetFileSize(m_file, &high);
      // If the size cannot be read it counts as 0. Remaining is then 0 too, and any track chunk
      // with data is refused.
      m_size = (low == INVALID_FILE_SIZE) ? 0 : (static_cast<uint64_t>(high) << 32) | low;
    }
  }
  ~FileReader() {
    if (IsOpen()) CloseHandle(m_file);
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool IsOpen() const { return m_file != INVALID_HANDLE_VALUE && m_file != nullptr; }

  // True when exactly count bytes arrived.
  bool Read(void* buffer, uint32_t count) {
    DWORD got = 0;
    if (!ReadFile(m_file, buffer, count, &got, nullptr)) return false;
    m_position += got;
    // ReadFile also reports success at the end of the file, with fewer bytes than asked for, so
    // the count has to be compared.
    return got == count;
  }

  bool SkipForward(LONG count) {
    // Moving past the end of the file succeeds; the next Read then comes up short, and Remaining
    // answers 0 instead of wrapping.
    if (SetFilePointer(m_file, count, nullptr, FILE_CURRENT) == INVALID_SET_FILE_POINTER) return false;
    m_position += static_cast<uint64_t>(count);
    return true;
  }

  // Bytes the file still holds after the current position.
  uint64_t Remaining() const { return m_position < m_size ? m_size - m_position : 0; }

 private:
  HANDLE m_file;
  uint64_t m_size = 0;
  uint64_t m_position = 0;
};

}  // namespace

namespace midifile {

int ReadByte(MidiTrack& track) {
  if (track.position >= track.length) {
    track.position = track.length;
    return -1;
  }
  return track.data[track.position++];
}

// Each byte adds seven bits, the highest group first, and a set top bit means another byte
// follows. The bytes 0x81 0x48 give 1 * 128 + 72 = 200.
int32_t ReadVarLen(MidiTrack& track) {
  uint32_t value = 0;
  int c;
  do {
    // Tested before the shift: at most 0x7FFFFF goes in, so the result is at most 0x3FFFFFFF and
    // stays positive as an int32_t.
    if (value > 0x7FFFFF) return -1;
    c = ReadByte(track);
    if (c < 0) return -1;
    value = (value << 7) | static_cast<uint32_t>(c & 0x7F);
  } while (c & 0x80);
  return static_cast<int32_t>(value);
}

// The bytes 0x01 0xE0 give 480. The caller guarantees two readable bytes.
uint16_t BigEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Each byte is widened before its shift, because a byte of 0x80 or more moved up by 24 bits would
// not fit into a signed int.
uint32_t BigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

// A track passes only if the walk reaches its end-of-track event; data that stops earlier fails in
// one of the reads. The position is left at 0 on success, and on failure where the walk stopped,
// which is the offset in the message.
const char* ValidateTrack(MidiSong& song, int index) {
  MidiTrack& track = song.tracks[index];
  track.position = 0;
  int32_t ticks = 0;
  uint8_t runningStatus = 0;
  for (;;) {
    int32_t delta = ReadVarLen(track);
    if (delta < 0) return TrackMessage("Track %i Offset %i: Delta-time problem.", index, track.position);
    // The sum is made in unsigned arithmetic, where overflow is defined. A total above 0x7FFFFFFF
    // turns negative in the cast and is caught by the next test.
    ticks = static_cast<int32_t>(static_cast<uint32_t>(ticks) + static_cast<uint32_t>(delta));
    if (ticks < 0) return TrackMessage("Track %i Offset %i: Total ticks can't fit in integer.", index, track.position);

    int first = ReadByte(track);
    if (first < 0) return TrackMessage("Track %i Offset %i: First byte problem.", index, track.position);

    if (first == 0xFF) {
      int type = ReadByte(track);
      if (type < 0)
        return TrackMessage("Track %i Offset %i: Second byte problem on meta-event.", index, track.position);
      // The end-of-track event is the only way out with success. Bytes after it in the chunk are
      // not examined.
      if (type == 0x2F) break;
      int32_t length = ReadVarLen(track);
      if (length < 0)
        return TrackMessage("Track %i Offset %i: Variable-length problem on meta-event.", index, track.position);
      if (!Skip(track, static_cast<uint32_t>(length)))
        return TrackMessage("Track %i Offset %i: Variable-length data on meta-event.", index, track.position);
      continue;
    }
    if (first == 0xF0 || first == 0xF7) {
      int32_t length = ReadVarLen(track);
      if (length < 0)
        return TrackMessage("Track %i Offset %i: Variable-length problem on SysEx message.", index, track.position);
      if (!Skip(track, static_cast<uint32_t>(length)))
        return TrackMessage("Track %i Offset %i Variable-Length data on SysEx message.", index, track.position);
      continue;
    }
    // With 0xF0, 0xF7 and 0xFF handled above, this refuses 0xF1 to 0xF6 and 0xF8 to 0xFE.
    if (first >= 0xF0) return TrackMessage("Track %i Offset %i: Incorrect first byte.", index, track.position);

    // A byte below 0x80 is no status but the first data byte of another message with the last
    // status. After 0x90 0x3C 0x40, the next event can be just 0x3E 0x40 and is again a note-on.
    if (first >= 0x80) {
      runningStatus = static_cast<uint8_t>(first);
      int data1 = ReadByte(track);
      if (data1 < 0 || data1 >= 0x80)
        return TrackMessage("Track %i Offset %i: Message first data byte problem.", index, track.position);
    }
    int kind = runningStatus & 0xF0;
    // Program change (0xC0) and channel pressure (0xD0) carry a single data byte, so there is no
    // second one to read.
    if (kind == 0xC0 || kind == 0xD0) continue;
    int data2 = ReadByte(track);
    if (data2 < 0 || data2 >= 0x80)
      return TrackMessage("Track %i Offset %i: Message second data byte problem.", index, track.position);
  }
  track.position = 0;
  return nullptr;
}

}  // namespace midifile

void ReleaseMidiTracks(MidiSong& song) {
  // Swapping with an empty vector gives the memory back, whereas clear() would keep the capacity.
  for (MidiTrack& track : song.tracks) std::vector<uint8_t>().swap(track.data);
  std::vector<MidiTrack>().swap(song.tracks);
}

namespace {

const char* Load(FileReader& file, MidiSong& song) {
  if (!file.IsOpen()) return kOpenFailed;

  uint8_t header[14];
  if (!file.Read(header, sizeof header)) return kHeaderRead;
  if (std::memcmp(header, "RIFF", 4) == 0) {
    // A MIDI file wrapped in RIFF has its header at offset 20: 14 bytes are already read and 6
    // more are skipped.
    if (!file.SkipForward(6) || !file.Read(header, sizeof header)) return kHeaderRead;
  }
  // The declared length of 6 covers the three 16-bit fields at offsets 8, 10 and 12, which end
  // exactly at the 14 bytes read.
  if (std::memcmp(header, "MThd", 4) != 0 || midifile::BigEndian32(header + 4) != 6) return kHeaderChunk;

  song.format = static_cast<int16_t>(midifile::BigEndian16(header + 8));
  song.trackCount = static_cast<int16_t>(midifile::BigEndian16(header + 10));
  song.division = static_cast<int16_t>(midifile::BigEndian16(header + 12));
  // A set top bit marks SMPTE timing and makes the signed value negative.
  if (song.division < 0) return kSmpte;
  // The standard's default until a tempo event is played: 500000 microseconds per quarter note, or
  // 120 beats a minute.
  song.tempo = 500000;
  if (song.format < 0 || song.format > 2 || (song.format == 0 && song.trackCount != 1)) return kInconsistent;
  if (song.format == 2) return kFormat2;
  // A table of a negative number of entries cannot be allocated.
  if (song.trackCount < 0) return kNoMemory;

  // The table grows with the chunks really present, so a header cannot make it larger than the file.
  try {
    // Each chunk needs at least its 8-byte header. If the header claims 30000 tracks but 800 bytes
    // remain, room for only 100 is reserved.
    song.tracks.reserve(static_cast<size_t>(std::min<uint64_t>(song.trackCount, file.Remaining() / 8)));
    for (int i = 0; i < song.trackCount; ++i) {
      uint8_t chunk[8];
      if (!file.Read(chunk, sizeof chunk) || std::memcmp(chunk, "MTrk", 4) != 0) return kTrackChunk;
      uint32_t length = midifile::BigEndian32(chunk + 4);
      // Checked before the resize, so a false length cannot ask for more memory than the file has
      // bytes.
      if (length > file.Remaining()) return kTrackChunk;
      song.tracks.emplace_back();
      MidiTrack& track = song.tracks.back();
      track.length = length;
      track.data.resize(length);
      if (length > 0 && !file.Read(track.data.data(), length)) return kTrackChunk;
      if (const char* problem = midifile::ValidateTrack(song, i)) {
        std::snprintf(t_fileMessage, sizeof t_fileMessage, "Error encountered in file: %s", problem);
        return t_fileMessage;
      }
    }
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  return nullptr;
}

}  // namespace

const char* LoadMidiFile(const char* path, MidiSong& song) {
  // The reader's destructor closes the file on each way out, also after an error.
  FileReader file(path);
  const char* message = Load(file, song);
  if (message) ReleaseMidiTracks(song);
  return message;
}
