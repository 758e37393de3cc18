// A MIDI device and a timer driven by the test, behind the calls the player makes.
#pragma once

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "audio/MidiSequencer.h"

namespace miditest {

// Calls() hands out plain function pointers with no context argument, so they find the test's
// object through Current(). That allows one instance at a time: a second would take over the
// pointer, and destroying either would clear it. Construct it before the sequencer, whose
// destruction can still make calls.
struct FakeMidiSystem {
  std::vector<std::string> devices = {"Built-in synthesizer"};
  std::set<UINT> failingCaps;
  bool openFails = false;
  std::string currentDirectory = "/music";

  // Everything the player did, in order: "open 0", "reset", "msg 403C90", "sleep 10", "set 1",
  // "kill 1", "begin 1", "end 1", "close".
  std::vector<std::string> calls;
  // Holds only what was sent with a non-null handle, while calls also records the messages Short
  // refused.
  std::vector<uint32_t> messages;
  UINT openedId = 0;

  LPTIMECALLBACK callback = nullptr;
  DWORD_PTR user = 0;
  UINT liveTimer = 0;  // 0: none armed
  // Ids start at 1, which leaves 0 free for "none", and no id is handed out twice, so the
  // difference between two ids counts the restarts between them.
  UINT nextTimer = 1;
  int periods = 0;

  // While held, Sleep waits (a background open stays in its program changes).
  std::mutex gateLock;
  // The mutex guards holdSleep alone. calls and messages have no lock, so a test reads them once a
  // background open has finished.
  std::condition_variable gate;
  bool holdSleep = false;
  void Hold() {
    std::lock_guard<std::mutex> lock(gateLock);
    holdSleep = true;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(gateLock);
      holdSleep = false;
    }
    gate.notify_all();
  }

  static FakeMidiSystem*& Current() {
    static FakeMidiSystem* current = nullptr;
    return current;
  }

  FakeMidiSystem() { Current() = this; }
  ~FakeMidiSystem() { Current() = nullptr; }

  // One timer period; false when no timer is armed.
  bool Tick() {
    if (!liveTimer) return false;
    ++periods;
    // The callback may kill this timer or set another; the id is passed by value, so it still gets
    // the one that fired.
    callback(liveTimer, 0, user, 0, 0);
    return true;
  }

  // Messages sent during the next n periods, each with its period number (1-based from now on).
  std::vector<std::pair<int, uint32_t>> Run(int n) {
    std::vector<std::pair<int, uint32_t>> out;
    for (int i = 1; i <= n; ++i) {
      // An index, because the callback appends to messages and may reallocate it.
      size_t before = messages.size();
      if (!Tick()) break;
      for (size_t k = before; k < messages.size(); ++k) out.push_back({i, messages[k]});
    }
    return out;
  }

  static FakeMidiSystem& F() { return *Current(); }
  static std::string Hex(uint32_t v) {
    char b[16];
    // Msg order puts the status lowest: 0x90, key 60, velocity 64 packs to 0x403C90.
    std::snprintf(b, sizeof b, "%06X", v);
    return b;
  }

  static UINT WINAPI NumDevs() { return UINT(F().devices.size()); }
  static MMRESULT WINAPI Caps(UINT_PTR id, LPMIDIOUTCAPSA caps, UINT) {
    if (id >= F().devices.size() || F().failingCaps.count(UINT(id))) return MMSYSERR_BADDEVICEID;
    std::memset(caps, 0, sizeof *caps);
    std::snprintf(caps->szPname, MAXPNAMELEN, "%s", F().devices[id].c_str());
    return MMSYSERR_NOERROR;
  }
  static MMRESULT WINAPI Open(LPHMIDIOUT h, UINT id, DWORD_PTR, DWORD_PTR, DWORD) {
    F().calls.push_back("open " + std::to_string(int(id)));
    if (F().openFails) return MMSYSERR_NODRIVER;
    F().openedId = id;
    *h = reinterpret_cast<HMIDIOUT>(&F());
    return MMSYSERR_NOERROR;
  }
  static MMRESULT WINAPI Close(HMIDIOUT) {
    F().calls.push_back("close");
    return MMSYSERR_NOERROR;
  }
  static MMRESULT WINAPI Short(HMIDIOUT h, DWORD m) {
    F().calls.push_back("msg " + Hex(m));
    // Open gives out the address of the fake, so a null handle means no open succeeded. The
    // attempt is in calls by now.
    if (!h) return MMSYSERR_INVALHANDLE;
    F().messages.push_back(m);
    return MMSYSERR_NOERROR;
  }
  static MMRESULT WINAPI Reset(HMIDIOUT) {
    F().calls.push_back("reset");
    return MMSYSERR_NOERROR;
  }
  static MMRESULT WINAPI DevCaps(LPTIMECAPS caps, UINT) {
    caps->wPeriodMin = 1;
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
  }
  static MMRESULT WINAPI Begin(UINT p) {
    F().calls.push_back("begin " + std::to_string(p));
    return TIMERR_NOERROR;
  }
  static MMRESULT WINAPI End(UINT p) {
    F().calls.push_back("end " + std::to_string(p));
    return TIMERR_NOERROR;
  }
  static MMRESULT WINAPI Set(UINT, UINT, LPTIMECALLBACK cb, DWORD_PTR user, UINT) {
    UINT id = F().nextTimer++;
    F().calls.push_back("set " + std::to_string(id));
    F().callback = cb;
    F().user = user;
    F().liveTimer = id;
    return id;
  }
  static MMRESULT WINAPI Kill(UINT id) {
    F().calls.push_back("kill " + std::to_string(id));
    // A repeated kill of the same timer fails but is still logged.
    if (id != F().liveTimer || id == 0) return MMSYSERR_INVALPARAM;
    F().liveTimer = 0;
    return TIMERR_NOERROR;
  }
  static void WINAPI Sleep(DWORD ms) {
    F().calls.push_back("sleep " + std::to_string(ms));
    std::unique_lock<std::mutex> lock(F().gateLock);
    // The condition is tested before waiting, so without a hold this returns at once, whatever ms
    // is.
    F().gate.wait(lock, [] { return !F().holdSleep; });
  }
  static DWORD WINAPI Cwd(DWORD size, LPSTR buffer) {
    const std::string& d = F().currentDirectory;
    // Follows GetCurrentDirectoryA: for "/music" a short buffer gives 7, the size with terminator,
    // and success gives 6, the length without it.
    if (d.size() + 1 > size) return DWORD(d.size() + 1);
    std::memcpy(buffer, d.c_str(), d.size() + 1);
    return DWORD(d.size());
  }

  static const MidiSystemCalls& Calls() {
    // The order must follow the fields of MidiSystemCalls. Begin, End and Kill share one
    // signature, so a swap would still compile.
    static const MidiSystemCalls calls = {&NumDevs, &Caps, &Open, &Close, &Short, &Reset, &DevCaps,
                                          &Begin,   &End,  &Set,  &Kill,  &Sleep, &Cwd};
    return calls;
  }
};

}  // namespace miditest
