/*
 * Plays a MIDI song in an endless loop on a Windows MIDI output, driven by a periodic multimedia
 * timer. OpenDevice can open the device on a thread of its own, and a song requested meanwhile
 * waits until that thread is done. On each timer tick Period advances the tracks and sends the
 * events that are due. m_lock guards the song, the device and the timer id, while m_openLock
 * guards the opening thread and the waiting song. Stopping first kills the timer without m_lock,
 * because a running callback may need that lock to finish.
 */
#include "audio/MidiSequencer.h"

#include <cstring>

#include "app/Assert.h"

// The entries are matched to the members of MidiSystemCalls by position, so both lists must keep
// the same order.
const MidiSystemCalls kSystemMidiCalls = {
    &::midiOutGetNumDevs,    &::midiOutGetDevCapsA, &::midiOutOpen,    &::midiOutClose,
    &::midiOutShortMsg,      &::midiOutReset,       &::timeGetDevCaps, &::timeBeginPeriod,
    &::timeEndPeriod,        &::timeSetEvent,       &::timeKillEvent,  &::Sleep,
    &::GetCurrentDirectoryA,
};

namespace {

// A variable-length quantity during playback: no limit, but never past the track's data.
int64_t ReadPlayVarLen(MidiTrack& track) {
  uint32_t value = 0;
  int c;
  do {
    c = midifile::ReadByte(track);
    if (c < 0) return -1;
    value = (value << 7) | static_cast<uint32_t>(c & 0x7F);
  } while (c & 0x80);
  // Returned as 64 bits, so even 0xFFFFFFFF stays distinct from the -1 that reports the end of the
  // data.
  return value;
}

bool SkipBytes(MidiTrack& track, int64_t count) {
  if (count > static_cast<int64_t>(track.length - track.position)) {
    track.position = track.length;
    return false;
  }
  track.position += static_cast<uint32_t>(count);
  return true;
}

void Rewind(MidiSong& song) {
  for (MidiTrack& track : song.tracks) {
    track.position = 0;
    track.started = false;
    track.finished = false;
    track.countdown = 0.0f;
  }
  song.tempo = 500000;
}

}  // namespace

MidiSequencer::MidiSequencer(const MidiSystemCalls& calls, OpenMode mode) : m_calls(calls), m_mode(mode) {}

// The timer and the opening thread both hold a pointer to this object, so they have to be finished
// before its members go.
MidiSequencer::~MidiSequencer() { CloseDevice(); }

void MidiSequencer::OpenDevice() {
  if (IsOpen()) return;
  m_cancelOpen.store(false);
  if (m_mode == OpenMode::Wait) {
    OpenNow();
    return;
  }
  std::lock_guard<std::mutex> lock(m_openLock);
  if (m_opening) return;
  // Assigning to a thread that is still joinable would terminate the program. Joining under
  // m_openLock cannot deadlock here, since a thread that has cleared m_opening no longer takes
  // that lock.
  if (m_opener.joinable()) m_opener.join();  // an earlier open that failed
  m_opening = true;
  m_startPending = false;
  m_opener = std::thread([this] {
    OpenNow();
    Opened();
  });
}

void MidiSequencer::OpenNow() {
  SelectDevice();
  HMIDIOUT device = nullptr;
  if (m_calls.midiOutOpen(&device, m_deviceId, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR || !device) return;
  {
    // The lock covers just the handover of the handle, not the slow program changes that follow.
    std::lock_guard<std::mutex> lock(m_lock);
    m_device = device;
  }
  m_calls.midiOutReset(device);
  // Sets each of the 16 channels to program 0; channel 9, for example, gets 0xC9. The pauses add
  // up to about 160 ms, so the cancel flag is tested before each channel to keep CloseDevice from
  // waiting that long.
  for (uint32_t channel = 0; channel < 16; ++channel) {
    if (m_cancelOpen.load()) return;
    m_calls.midiOutShortMsg(device, 0xC0 | channel);
    m_calls.Sleep(10);
  }
}

// The opening thread's end: the song asked for meanwhile starts now.
void MidiSequencer::Opened() {
  std::string path;
  {
    // Clearing m_opening and taking the waiting song happen under one lock. StartSong therefore
    // either leaves its path in time or sees that the opening is over and starts the song itself.
    std::lock_guard<std::mutex> lock(m_openLock);
    m_opening = false;
    if (!m_startPending || m_cancelOpen.load()) return;
    m_startPending = false;
    path = m_pendingPath;
  }
  StartFile(path, true);
}

void MidiSequencer::FinishOpening() {
  std::thread opener;
  {
    std::lock_guard<std::mutex> lock(m_openLock);
    // The thread is moved out under the lock but joined after it is released: Opened takes
    // m_openLock itself, so joining while holding it would deadlock.
    opener = std::move(m_opener);
  }
  if (opener.joinable()) opener.join();
}

// Takes the first device whose name does not contain "401". If none qualifies, or none can be
// queried, the system's MIDI mapper is used.
void MidiSequencer::SelectDevice() {
  UINT count = m_calls.midiOutGetNumDevs();
  for (UINT i = 0; i < count; ++i) {
    MIDIOUTCAPSA caps;
    std::memset(&caps, 0, sizeof caps);
    if (m_calls.midiOutGetDevCapsA(i, &caps, sizeof caps) != MMSYSERR_NOERROR) continue;
    // One character longer than the name field, so the search finds a final zero even when the
    // name fills the field.
    char name[MAXPNAMELEN + 1] = {};
    std::memcpy(name, caps.szPname, MAXPNAMELEN);
    if (std::strstr(name, "401") == nullptr) {
      m_deviceId = i;
      return;
    }
  }
  m_deviceId = MIDI_MAPPER;
}

// A null path plays the last remembered file again.
void MidiSequencer::StartSong(const char* path) {
  std::string file;
  if (path) {
    file = path;
  } else {
    std::lock_guard<std::mutex> lock(m_lock);
    file = m_path;
  }
  if (m_mode == OpenMode::Background) {
    {
      std::lock_guard<std::mutex> lock(m_openLock);
      if (m_opening) {
        // Played when the open's program changes are done.
        m_startPending = true;
        // A later request overwrites an earlier one, so just the last song asked for is started.
        m_pendingPath = file;
        return;
      }
    }
    FinishOpening();  // a finished open may still be starting its song
  }
  StartFile(file, path != nullptr);
}

void MidiSequencer::StartFile(const std::string& file, bool remember) {
  MidiSong fresh;
  // The file is loaded before the current song is stopped, so a failed load leaves that song
  // playing, and the slow reading happens without the lock.
  if (const char* problem = LoadMidiFile(file.c_str(), fresh)) {
    WriteLog("LoadMidiFile reports: %s", problem);
    return;
  }
  std::unique_lock<std::mutex> lock = StopAndLock();
  if (remember) m_path = file;
  StartLocked(fresh);
}

// Needs m_lock held and the old timer stopped, since it replaces the tracks that the timer
// callback walks.
void MidiSequencer::StartLocked(MidiSong& fresh) {
  ReleaseMidiTracks(m_song);
  m_song = std::move(fresh);
  // Filled in beforehand, so a failed query still leaves a period of 1 ms.
  TIMECAPS caps = {1, 1000};
  m_calls.timeGetDevCaps(&caps, sizeof caps);
  m_period = caps.wPeriodMin;
  Rewind(m_song);
  m_periodsPlayed = 0;
  m_calls.timeBeginPeriod(m_period);
  m_playing = true;
  // The id is stored while the lock is held. A first callback that fires at once waits for the
  // lock and then finds its own id here.
  m_timerId =
      m_calls.timeSetEvent(m_period, 0, &MidiSequencer::OnTimer, reinterpret_cast<DWORD_PTR>(this), TIME_PERIODIC);
}

// Kills the timer without holding the lock (the kill waits for a running callback, which may be
// restarting the song with a new timer), then stops with the lock held.
std::unique_lock<std::mutex> MidiSequencer::StopAndLock() {
  std::unique_lock<std::mutex> lock(m_lock);
  while (m_playing) {
    UINT id = m_timerId;
    lock.unlock();
    m_calls.timeKillEvent(id);
    lock.lock();
    // If the id changed while the lock was free, the callback restarted the song. Suppose timer 7
    // is killed but timer 8 now runs: the loop goes round again and kills 8.
    if (m_timerId == id) {
      StopLocked();
      break;
    }
  }
  return lock;
}

void MidiSequencer::StopLocked() {
  // Keeps timeBeginPeriod and timeEndPeriod in pairs when nothing is playing.
  if (!m_playing) return;
  m_calls.timeEndPeriod(m_period);
  m_calls.midiOutReset(m_device);
  m_calls.Sleep(10);
  m_playing = false;
}

void MidiSequencer::StopSong() {
  {
    std::lock_guard<std::mutex> lock(m_openLock);
    // Cleared before the wait, so the opening thread does not start the waiting song as it ends.
    m_startPending = false;
  }
  FinishOpening();
  StopAndLock();
}

void MidiSequencer::CloseDevice() {
  // Has to come first: it makes the opening thread give up early and keeps Opened from starting a
  // song.
  m_cancelOpen.store(true);
  FinishOpening();
  std::unique_lock<std::mutex> lock = StopAndLock();
  if (m_device) {
    m_calls.midiOutClose(m_device);
    m_device = nullptr;
  }
  ReleaseMidiTracks(m_song);
}

void CALLBACK MidiSequencer::OnTimer(UINT timerId, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* self = reinterpret_cast<MidiSequencer*>(user);
  std::lock_guard<std::mutex> lock(self->m_lock);
  // A killed timer's last call, or one racing a stop, finds the song no longer its own.
  if (!self->m_playing || timerId != self->m_timerId) return;
  self->Period(timerId);
}

void MidiSequencer::Period(UINT timerId) {
  ++m_periodsPlayed;
  int unfinished = 0;
  for (MidiTrack& track : m_song.tracks) {
    if (track.finished) continue;
    ++unfinished;
    if (!track.started) {
      int64_t delta = ReadPlayVarLen(track);
      track.started = true;
      if (delta < 0) {
        track.finished = true;
        --unfinished;
        continue;
      }
      track.countdown = static_cast<float>(delta);
    } else {
      // Ticks that pass in one period. With a period of 1 ms, a division of 480 and a tempo of
      // 500000, that is 1000 * 480 / 500000 = 0.96.
      double advance = static_cast<double>(m_period) * 1000.0 * m_song.division / m_song.tempo;
      track.countdown = static_cast<float>(static_cast<double>(track.countdown) - advance);
    }
    // Several events can be due in one period, such as the notes of a chord, which follow each
    // other with a delta of 0.
    while (track.countdown <= 0.0f) {
      if (ProcessEvent(track)) {
        --unfinished;
        break;
      }
      int64_t delta = ReadPlayVarLen(track);
      if (delta < 0) {
        track.finished = true;
        --unfinished;
        break;
      }
      // Added to what is left over instead of replacing it, so lateness does not build up: -0.4
      // plus a delta of 10 waits 9.6 ticks.
      track.countdown = static_cast<float>(static_cast<double>(track.countdown) + static_cast<double>(delta));
    }
  }
  if (unfinished > 0) return;
  // A song that ends sooner than this stays silent until the shortest loop time has passed, which
  // keeps a nearly empty file from being reloaded on every tick.
  if (static_cast<uint64_t>(m_periodsPlayed) * m_period < kShortestLoopMs) return;
  m_calls.timeKillEvent(timerId);
  RestartOnTimer();
}

// The loop point, on the timer thread with the lock held: read the file again and start over.
void MidiSequencer::RestartOnTimer() {
  MidiSong fresh;
  if (const char* problem = LoadMidiFile(m_path.c_str(), fresh)) {
    // The music then stays silent, as Period has killed the timer. m_playing remains true, so a
    // later stop still ends the timer period.
    WriteLog("LoadMidiFile reports: %s", problem);
    return;
  }
  m_calls.timeKillEvent(m_timerId);
  StopLocked();
  StartLocked(fresh);
}

// Plays one event and returns true once the track has ended, whether by its end-of-track event or
// because the data ran out.
bool MidiSequencer::ProcessEvent(MidiTrack& track) {
  int first = midifile::ReadByte(track);
  if (first < 0) {
    track.finished = true;
  } else if (first == 0xFF) {
    int type = midifile::ReadByte(track);
    int64_t length = ReadPlayVarLen(track);
    if (type < 0 || length < 0 || type == 0x2F) {
      track.finished = true;
    } else if (type == 0x51) {
      // A tempo of any other length cannot be read within the event: the track ends here.
      if (length != 3 || track.length - track.position < 3) {
        track.finished = true;
      } else {
        uint8_t* p = &track.data[track.position];
        // The tempo is a 24-bit number with its highest byte first: 0x07 0xA1 0x20 gives 500000
        // microseconds per quarter note.
        m_song.tempo = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
        track.position += 3;
      }
    } else if (!SkipBytes(track, length)) {
      track.finished = true;
    }
  } else if (first >= 0xF0) {
    int64_t length = ReadPlayVarLen(track);
    if (length < 0 || !SkipBytes(track, length)) track.finished = true;
  } else {
    int data1 = first;
    if (first >= 0x80) {
      track.runningStatus = static_cast<uint8_t>(first);
      data1 = midifile::ReadByte(track);
    }
    int data2 = 0;
    int kind = track.runningStatus & 0xF0;
    // Messages with a single data byte keep 0 as their second one, which leaves that part of the
    // packed message empty.
    if (data1 >= 0 && kind != 0xC0 && kind != 0xD0) data2 = midifile::ReadByte(track);
    if (data1 < 0 || data2 < 0) {
      track.finished = true;
    } else {
      // The status goes into the lowest byte and the data bytes above it: 0x90, 0x3C and 0x40
      // become 0x403C90.
      Send(static_cast<uint32_t>(track.runningStatus) | static_cast<uint32_t>(data1) << 8 |
           static_cast<uint32_t>(data2) << 16);
    }
  }
  return track.finished;
}

void MidiSequencer::Send(uint32_t message) { m_calls.midiOutShortMsg(m_device, message); }
