// MIDI output devices: the built-in synthesizer and the ALSA sequencer's ports.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Clock.h"
#include "Devices.h"
#include "Mixer.h"
#include "Notes.h"
#include "WinmmHooks.h"
#include "tsy_events.h"
#include "tsy_winmm.h"

namespace tsy::winmm {
namespace {

// Messages to an ALSA port are scheduled on our own queue this long after they were due: the
// timer's batch and a margin for the thread to run.
constexpr int64_t kAlsaLatencyNs = kTimerBatchNs + 10000000;

// One open device. Its address is the HMIDIOUT given to the program, and it belongs to
// State::outputs until midiOutClose deletes it.
struct Output {
  DeviceInfo device;
  uint8_t runningStatus = 0;
};

// Never destroyed: a global object's destructor may still close its device while the process ends.
struct State {
  std::mutex lock;  // devices, handles and the ALSA client
  std::vector<DeviceInfo> devices;
  bool listed = false;
  std::set<Output*> outputs;
  std::string soundFont;
  bool soundFontSearched = false;
  snd_seq_t* seq = nullptr;
  int seqPort = -1;
  // A value of -1 means there is no usable queue, and messages are then sent directly without a
  // time.
  int seqQueue = -1;
  int64_t queueZeroNs = 0;  // MonotonicNs when the queue's real time was zero
  int64_t queueSyncedNs = 0;
  bool seqTried = false;
  std::mutex logLock;
  FILE* log = nullptr;
  int64_t logStart = 0;
};
State& S() {
  static State* state = new State;
  return *state;
}

void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Opens the sequencer on first use and remembers a failure too, so it is not tried again. The
// caller holds S().lock.
snd_seq_t* Sequencer() {
  if (S().seqTried) return S().seq;
  S().seqTried = true;
  snd_lib_error_set_handler(SilentAlsaError);
  if (snd_seq_open(&S().seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0) {
    S().seq = nullptr;
    return nullptr;
  }
  snd_seq_set_client_name(S().seq, "Tessaly 5");
  S().seqPort = snd_seq_create_simple_port(S().seq, "MIDI out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                           SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  S().seqQueue = snd_seq_alloc_named_queue(S().seq, "Tessaly 5");
  if (S().seqQueue >= 0 && snd_seq_start_queue(S().seq, S().seqQueue, nullptr) >= 0) {
    // Starting a queue only puts an event in the output buffer; draining sends it, and without
    // that the queue's time would stand still.
    snd_seq_drain_output(S().seq);
  } else {
    S().seqQueue = -1;  // messages go out directly
  }
  return S().seq;
}

// The queue's real time follows the system timer: its offset to the monotonic clock is read
// again every second so that scheduled messages do not drift.
void SyncQueue(int64_t nowNs) {
  if (S().queueSyncedNs && nowNs - S().queueSyncedNs < 1000000000) return;
  snd_seq_queue_status_t* status;
  snd_seq_queue_status_alloca(&status);
  // On failure the old offset stays in use and the next message tries again, as queueSyncedNs is
  // unchanged.
  if (snd_seq_get_queue_status(S().seq, S().seqQueue, status) < 0) return;
  const snd_seq_real_time_t* rt = snd_seq_queue_status_get_real_time(status);
  // With the monotonic clock at 50 s and the queue at 2 s, the queue's zero lies at 48 s.
  S().queueZeroNs = MonotonicNs() - (static_cast<int64_t>(rt->tv_sec) * 1000000000 + rt->tv_nsec);
  S().queueSyncedNs = nowNs;
}

std::vector<PortInfo> AlsaPorts(int* ownClient) {
  std::vector<PortInfo> ports;
  *ownClient = -1;
  snd_seq_t* seq = Sequencer();
  if (!seq) return ports;
  *ownClient = snd_seq_client_id(seq);
  snd_seq_client_info_t* client;
  snd_seq_port_info_t* port;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  // Starting from -1 makes the query return the first client; the port query below is restarted in
  // the same way for each client.
  snd_seq_client_info_set_client(client, -1);
  while (snd_seq_query_next_client(seq, client) >= 0) {
    int id = snd_seq_client_info_get_client(client);
    snd_seq_port_info_set_client(port, id);
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(seq, port) >= 0) {
      PortInfo p;
      p.client = id;
      p.port = snd_seq_port_info_get_port(port);
      p.clientName = snd_seq_client_info_get_name(client);
      p.portName = snd_seq_port_info_get_name(port);
      p.capability = snd_seq_port_info_get_capability(port);
      p.type = snd_seq_port_info_get_type(port);
      ports.push_back(p);
    }
  }
  return ports;
}

// Atomic because OfferMusic sets it without taking the lock.
std::atomic<bool> g_musicOffered{true};

// Rebuilds the device list; the caller holds S().lock. The SoundFont search runs once and its
// result is kept, while the ports are read afresh each time. With the music switched off neither
// is touched.
void ListDevices() {
  if (!g_musicOffered) {
    if (!S().listed) Note("no MIDI output: the music is switched off");
    S().devices.clear();
    S().listed = true;
    return;
  }
  if (!S().soundFontSearched) {
    S().soundFontSearched = true;
    S().soundFont = FindSoundFont();
  }
  S().listed = true;
  int own = -1;
  std::vector<PortInfo> ports = AlsaPorts(&own);
  S().devices = ChooseDevices(!S().soundFont.empty(), ports, own);
  // One line for the reason the music is silent, or for the missing built-in synthesizer.
  if (S().devices.empty())
    Note("no MIDI output: no SoundFont found and %s; the music is silent",
         S().seq ? "no ALSA synthesizer or MIDI port" : "no ALSA sequencer");
  else if (S().soundFont.empty())
    Note("no SoundFont found: the built-in synthesizer is not offered, the music goes to %s",
         S().devices[0].name.c_str());
}

// The handle is only compared with the known addresses and never followed, so a closed or made-up
// one, or a plain device number, gives nullptr.
Output* Find(HMIDIOUT handle) {
  auto* output = reinterpret_cast<Output*>(handle);
  return S().outputs.count(output) ? output : nullptr;
}

// A message to a port: scheduled at dueNs plus the fixed latency, or at once when dueNs is 0.
void SendAlsa(const Output& out, uint32_t message, int64_t dueNs) {
  if (!S().seq) return;
  snd_seq_event_t ev;
  snd_seq_ev_clear(&ev);
  snd_seq_ev_set_source(&ev, S().seqPort);
  snd_seq_ev_set_dest(&ev, out.device.client, out.device.port);
  if (dueNs && S().seqQueue >= 0) {
    SyncQueue(MonotonicNs());
    // With the queue's zero at 48 s, a message due at 51 s is scheduled for 3.03 s of queue time:
    // 3 s plus the 30 ms latency. A moment before the queue began becomes 0.
    const int64_t at = std::max<int64_t>(0, dueNs + kAlsaLatencyNs - S().queueZeroNs);
    snd_seq_real_time_t rt{static_cast<unsigned>(at / 1000000000), static_cast<unsigned>(at % 1000000000)};
    snd_seq_ev_schedule_real(&ev, S().seqQueue, 0, &rt);
  } else {
    snd_seq_ev_set_direct(&ev);
  }
  // The status is in the low byte, the data bytes above it. 0x7F3C90 is a note-on for channel 0,
  // key 60, velocity 127.
  int channel = message & 0x0F, data1 = (message >> 8) & 0x7F, data2 = (message >> 16) & 0x7F;
  switch (message & 0xF0) {
    case 0x80:
      snd_seq_ev_set_noteoff(&ev, channel, data1, data2);
      break;
    case 0x90:
      snd_seq_ev_set_noteon(&ev, channel, data1, data2);
      break;
    case 0xA0:
      snd_seq_ev_set_keypress(&ev, channel, data1, data2);
      break;
    case 0xB0:
      snd_seq_ev_set_controller(&ev, channel, data1, data2);
      break;
    case 0xC0:
      snd_seq_ev_set_pgmchange(&ev, channel, data1);
      break;
    case 0xD0:
      snd_seq_ev_set_chanpress(&ev, channel, data1);
      break;
    case 0xE0:
      // The two data bytes form a 14-bit value with its centre at 8192, and ALSA wants it centred
      // on 0. Data 0 and 64 give 0; the range is -8192 to 8191.
      snd_seq_ev_set_pitchbend(&ev, channel, (data1 | data2 << 7) - 8192);
      break;
    default:
      return;
  }
  // The event goes out at once, past the output buffer, so no drain is needed; its own schedule
  // still decides when it is heard.
  snd_seq_event_output_direct(S().seq, &ev);
}

// Every message is heard at the moment it was due plus the device's fixed latency.
void Deliver(Output& out, uint32_t message) {
  if (out.device.kind == DeviceKind::BuiltinSynth) {
    Mixer::Get().Post(message, MessageDueNs());
  } else {
    SendAlsa(out, message, MessageDueNs());
  }
}

// Sound off on every channel, in order after what was sent before; at once when closing (the
// messages still scheduled for the port are dropped first).
void Silence(Output& out, bool closing) {
  // Data bytes sent after a reset are ignored until a new status byte arrives.
  out.runningStatus = 0;
  if (out.device.kind == DeviceKind::BuiltinSynth) {
    Mixer::Get().Post(BuiltinSynth::kReset, MessageDueNs());
    return;
  }
  int64_t due = MessageDueNs();
  if (closing && S().seq && S().seqQueue >= 0) {
    snd_seq_remove_events_t* remove;
    snd_seq_remove_events_alloca(&remove);
    snd_seq_remove_events_set_condition(remove, SND_SEQ_REMOVE_OUTPUT | SND_SEQ_REMOVE_DEST);
    snd_seq_addr_t dest{static_cast<unsigned char>(out.device.client), static_cast<unsigned char>(out.device.port)};
    snd_seq_remove_events_set_dest(remove, &dest);
    snd_seq_remove_events(S().seq, remove);
    // The port is disconnected right after closing, so the silencing messages must not wait in the
    // queue.
    due = 0;
  }
  for (uint32_t c = 0; c < 16; ++c) {
    // Controllers 120, 64 and 123, each with value 0: all sound off, sustain pedal up, all notes
    // off. The shift binds before the ORs, so channel 2 gives 0x78B2 for the first.
    SendAlsa(out, 0xB0 | c | 120 << 8, due);
    SendAlsa(out, 0xB0 | c | 64 << 8, due);
    SendAlsa(out, 0xB0 | c | 123 << 8, due);
  }
}

// The MIDI log.
void LogLine(const char* what, uint32_t message) {
  // The log has its own lock because callers write their line before they take S().lock. Times are
  // milliseconds since the log was opened; a due time of "-" means the call did not come from a
  // timer callback.
  std::lock_guard<std::mutex> lock(S().logLock);
  if (!S().log) return;
  double ms = static_cast<double>(MonotonicNs() - S().logStart) / 1e6;
  char due[32] = "-";
  if (int64_t dueNs = TimerCallbackDueNs())
    std::snprintf(due, sizeof due, "%.3f", static_cast<double>(dueNs - S().logStart) / 1e6);
  if (what)
    std::fprintf(S().log, "%.3f %s %s\n", ms, due, what);
  else
    std::fprintf(S().log, "%.3f %s %06X\n", ms, due, message & 0xFFFFFF);
}

}  // namespace

// Replaces an open log and restarts its time. A null path just stops logging and counts as
// success; false means the file could not be opened.
bool SetMidiLog(const char* path) {
  std::lock_guard<std::mutex> lock(S().logLock);
  if (S().log) std::fclose(S().log);
  S().log = path ? std::fopen(path, "w") : nullptr;
  S().logStart = MonotonicNs();
  return S().log != nullptr || !path;
}

void CloseMidiLog() {
  std::lock_guard<std::mutex> lock(S().logLock);
  if (S().log) std::fclose(S().log);
  S().log = nullptr;
}

void CloseAudio() { Mixer::Get().Close(); }

// Takes effect when the devices are next listed; outputs already open keep playing.
void OfferMusic(bool offered) { g_musicOffered = offered; }

}  // namespace tsy::winmm

using namespace tsy::winmm;

UINT WINAPI midiOutGetNumDevs(void) {
  std::lock_guard<std::mutex> lock(S().lock);
  // Lists again on every call, so ports that appeared or went away since are noticed. The other
  // functions use the stored list once there is one.
  ListDevices();
  return static_cast<UINT>(S().devices.size());
}

MMRESULT WINAPI midiOutGetDevCapsA(UINT_PTR uDeviceID, LPMIDIOUTCAPSA pmoc, UINT cbmoc) {
  if (!pmoc || cbmoc == 0) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(S().lock);
  MIDIOUTCAPSA caps;
  std::memset(&caps, 0, sizeof caps);
  caps.wMid = 0xFF;
  caps.vDriverVersion = 0x0100;
  caps.wChannelMask = 0xFFFF;
  // The cast to 32 bits lets the mapper's -1 match even when it arrives widened to 64 bits.
  if (static_cast<UINT>(uDeviceID) == MIDI_MAPPER) {
    std::snprintf(caps.szPname, MAXPNAMELEN, "%s", "MIDI Mapper");
    caps.wTechnology = MOD_MAPPER;
  } else {
    const DeviceInfo* device = nullptr;
    // An open handle is accepted in place of a device number, so handles are tried first.
    if (Output* out = Find(reinterpret_cast<HMIDIOUT>(uDeviceID))) {
      device = &out->device;
    } else {
      if (!S().listed) ListDevices();
      if (uDeviceID >= S().devices.size()) return MMSYSERR_BADDEVICEID;
      device = &S().devices[uDeviceID];
    }
    std::snprintf(caps.szPname, MAXPNAMELEN, "%s", device->name.c_str());
    caps.wTechnology = device->technology;
    caps.wPid = static_cast<WORD>(device->kind == DeviceKind::BuiltinSynth ? 1 : 2);
    if (device->kind == DeviceKind::BuiltinSynth) {
      caps.wVoices = 256;
      caps.wNotes = 256;
    }
  }
  // A caller with a shorter structure gets just the part that fits.
  std::memcpy(pmoc, &caps, std::min<size_t>(cbmoc, sizeof caps));
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutOpen(LPHMIDIOUT phmo, UINT uDeviceID, DWORD_PTR, DWORD_PTR, DWORD) {
  if (!phmo) return MMSYSERR_INVALPARAM;
  *phmo = nullptr;
  std::unique_lock<std::mutex> lock(S().lock);
  if (!S().listed) ListDevices();
  // The mapper stands for device 0, which is the built-in synthesizer when a SoundFont was found.
  // With an empty list it fails with its own error code.
  UINT index = uDeviceID == MIDI_MAPPER ? 0 : uDeviceID;
  if (index >= S().devices.size()) return uDeviceID == MIDI_MAPPER ? MIDIERR_NODEVICE : MMSYSERR_BADDEVICEID;
  const DeviceInfo& device = S().devices[index];
  // A device can be open only once; kind, client and port together identify it.
  for (Output* o : S().outputs)
    if (o->device.kind == device.kind && o->device.client == device.client && o->device.port == device.port)
      return MMSYSERR_ALLOCATED;
  if (device.kind == DeviceKind::AlsaPort) {
    if (!S().seq || snd_seq_connect_to(S().seq, S().seqPort, device.client, device.port) < 0) return MMSYSERR_NODRIVER;
  }
  auto* out = new Output;
  out->device = device;
  S().outputs.insert(out);
  // Copied while the lock is held, since StartSynth gets it after the unlock.
  std::string soundFont = S().soundFont;
  lock.unlock();
  // Loading the SoundFont runs on its own thread; this returns at once.
  if (device.kind == DeviceKind::BuiltinSynth) Mixer::Get().StartSynth(soundFont);
  tsy::ReportEvent("midi-device " + device.name);
  *phmo = reinterpret_cast<HMIDIOUT>(out);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutClose(HMIDIOUT hmo) {
  std::lock_guard<std::mutex> lock(S().lock);
  Output* out = Find(hmo);
  if (!out) return MMSYSERR_INVALHANDLE;
  // Silencing must come before the disconnect, or the port would not get the messages and notes
  // could hang.
  Silence(*out, true);
  if (out->device.kind == DeviceKind::AlsaPort && S().seq)
    snd_seq_disconnect_to(S().seq, S().seqPort, out->device.client, out->device.port);
  S().outputs.erase(out);
  delete out;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutShortMsg(HMIDIOUT hmo, DWORD dwMsg) {
  // Logged before the handle is checked, so messages for invalid handles show up too.
  LogLine(nullptr, dwMsg);
  std::lock_guard<std::mutex> lock(S().lock);
  Output* out = Find(hmo);
  if (!out) return MMSYSERR_INVALHANDLE;
  uint32_t status = dwMsg & 0xFF;
  uint32_t message = dwMsg & 0xFFFFFF;
  if (status >= 0xF0) {
    // Status bytes 0xF0 to 0xF7 end running status; the real-time ones from 0xF8 may come between
    // other messages and leave it alone.
    if (status < 0xF8) out->runningStatus = 0;  // system messages are not passed on
    return MMSYSERR_NOERROR;
  }
  if (status >= 0x80) {
    out->runningStatus = static_cast<uint8_t>(status);
  } else {
    // Running status: the low byte is the first data byte.
    if (!out->runningStatus) return MMSYSERR_NOERROR;
    // With running status 0x90, the value 0x403C becomes 0x403C90: the data bytes move up and the
    // status fills the low byte.
    message = out->runningStatus | (dwMsg & 0xFFFF) << 8;
  }
  Deliver(*out, message);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutReset(HMIDIOUT hmo) {
  LogLine("reset", 0);
  std::lock_guard<std::mutex> lock(S().lock);
  Output* out = Find(hmo);
  if (!out) return MMSYSERR_INVALHANDLE;
  // Messages already scheduled are kept here, unlike on closing; the silence follows them in time
  // order.
  Silence(*out, false);
  return MMSYSERR_NOERROR;
}
