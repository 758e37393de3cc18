// Plays a MidiSong from the periodic multimedia timer through one MIDI output device.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "audio/MidiFile.h"
#include "win32.h"

// The system calls the player makes; a test passes its own device and timer.
struct MidiSystemCalls {
  decltype(&::midiOutGetNumDevs) midiOutGetNumDevs;
  decltype(&::midiOutGetDevCapsA) midiOutGetDevCapsA;
  decltype(&::midiOutOpen) midiOutOpen;
  decltype(&::midiOutClose) midiOutClose;
  decltype(&::midiOutShortMsg) midiOutShortMsg;
  decltype(&::midiOutReset) midiOutReset;
  decltype(&::timeGetDevCaps) timeGetDevCaps;
  decltype(&::timeBeginPeriod) timeBeginPeriod;
  decltype(&::timeEndPeriod) timeEndPeriod;
  decltype(&::timeSetEvent) timeSetEvent;
  decltype(&::timeKillEvent) timeKillEvent;
  decltype(&::Sleep) Sleep;
  decltype(&::GetCurrentDirectoryA) GetCurrentDirectoryA;
};

// The system's own functions.
extern const MidiSystemCalls kSystemMidiCalls;

class MidiSequencer {
 public:
  // Background: OpenDevice returns at once; the open, its reset and the 16 program changes with
  // their pauses run on a thread of their own, and a song started meanwhile begins after them.
  enum class OpenMode { Wait, Background };

  explicit MidiSequencer(const MidiSystemCalls& calls = kSystemMidiCalls, OpenMode mode = OpenMode::Wait);
  virtual ~MidiSequencer();
  MidiSequencer(const MidiSequencer&) = delete;
  MidiSequencer& operator=(const MidiSequencer&) = delete;

  void OpenDevice();
  void SelectDevice();
  // Loads path (or, without one, the remembered path) and plays it from its start.
  void StartSong(const char* path = nullptr);
  void StopSong();
  void CloseDevice();
  // Waits until a background open (and the song start it carries) has finished.
  void FinishOpening();

  static void CALLBACK OnTimer(UINT timerId, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);
  // Carries out the track's next event; returns the track's finished flag.
  bool ProcessEvent(MidiTrack& track);

  bool IsOpen() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_device != nullptr;
  }
  bool IsPlaying() const { return m_playing; }
  UINT DeviceId() const { return m_deviceId; }
  UINT TimerId() const { return m_timerId; }
  const MidiSong& Song() const { return m_song; }

  // A song that ends this soon after its start waits until then before it restarts.
  static constexpr uint32_t kShortestLoopMs = 1000;

 private:
  std::unique_lock<std::mutex> StopAndLock();
  void StopLocked();
  void StartLocked(MidiSong& fresh);
  void RestartOnTimer();
  void Period(UINT timerId);
  void Send(uint32_t message);
  void StartFile(const std::string& file, bool remember);
  void OpenNow();
  void Opened();

  const MidiSystemCalls& m_calls;
  const OpenMode m_mode;
  // Background open: the thread, whether it still runs, the song to start after it.
  std::thread m_opener;
  std::mutex m_openLock;
  bool m_opening = false;
  bool m_startPending = false;
  std::string m_pendingPath;
  std::atomic<bool> m_cancelOpen{false};
  mutable std::mutex m_lock;  // the song and the timer state, between the timer thread and the main thread
  HMIDIOUT m_device = nullptr;
  UINT m_deviceId = 0;
  MidiSong m_song;
  UINT m_period = 0;
  bool m_playing = false;
  UINT m_timerId = 0;
  std::string m_path;
  uint32_t m_periodsPlayed = 0;
};
