// The ALSA sequencer calls the layer's MIDI output makes, carried by Web MIDI: every output the
// browser offers is a client with one writable MIDI port; events go to its send(), those scheduled on
// the one queue with the time stamp send() takes. The page asked for MIDI access before the program
// started (tessaly.js).
#include <alsa/asoundlib.h>
#include <emscripten.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

// Turns sequencer calls into calls on the page, keeping little state of its own: the number of
// outputs counted at open and the moment the queue started. A caller opens the sequencer, walks
// clients and ports to find an output, starts the queue, then sends events one at a time. The
// client number minus 129 is the index by which the page knows an output. Questions that need an
// answer wait for the page's thread, while messages and clears are posted to it without waiting.
// Failures come back as negative errno values.
struct _snd_seq {
  int outputs;
};
struct _snd_seq_client_info {
  int client;
  char name[64];
};
struct _snd_seq_port_info {
  int client;
  int port;
  char name[64];
};
struct _snd_seq_queue_status {
  snd_seq_real_time_t time;
};
struct _snd_seq_remove_events {
  unsigned int condition;
  snd_seq_addr_t dest;
};

namespace {

// The program's own client number, kept just below kFirstClient so that it can't be taken for an
// output of the page.
constexpr int kOwnClient = 128;
constexpr int kQueue = 0;
// Stays -1 until a START event reaches snd_seq_control_queue. Until then the queue has no readable
// time, and scheduled events go out without delay.
int64_t g_queueStartNs = -1;  // the queue's real time zero, on the monotonic clock

int64_t NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}
constexpr int kFirstClient = 129;  // output i of the page is client kFirstClient + i
// The one sequencer object. Each successful open hands out this same address, so it is never freed
// and a later open refreshes the count that earlier handles see.
snd_seq_t g_seq;

int OutputCount() {
  return MAIN_THREAD_EM_ASM_INT({ return Module["tessalyPage"].midiOutputs().length; });
}

// Waits for the page, because out is a buffer of the caller that must be filled before this
// returns. An index with no output behind it gives an empty name; an output without a manufacturer
// falls back to its name, then to "MIDI". The text is cut to size, terminator included.
void OutputName(int index, bool manufacturer, char* out, size_t size) {
  MAIN_THREAD_EM_ASM(
      {
        var o = Module["tessalyPage"].midiOutputs()[$0];
        stringToUTF8(o ? String(($1 ? o.manufacturer : o.name) || o.name || "MIDI") : "", $2, $3);
      },
      index, manufacturer ? 1 : 0, out, size);
}

// delayMs: how long from now the message is to sound (0: at once). The page's clock is not this
// thread's, so the time goes over as a delay.
void Send(int client, int a, int b, int c, int length, double delayMs) {
  // Posted without waiting, which works because only plain numbers cross over and no pointer has
  // to stay valid. The client number becomes the page's index here: client 130 is output 1.
  MAIN_THREAD_ASYNC_EM_ASM({ Module["tessalyPage"].midiSend($0, $1, $2, $3, $4, $5); }, client - kFirstClient, a, b, c,
                           length, delayMs);
}

}  // namespace

extern "C" {

int snd_lib_error_set_handler(snd_lib_error_handler_t) { return 0; }

int snd_seq_open(snd_seq_t** seq, const char*, int, int) {
  int outputs = OutputCount();
  // Nothing is stored in *seq on failure, so the caller must check the result before using the
  // handle.
  if (outputs <= 0) return -ENOENT;  // no Web MIDI, or no output device
  g_seq.outputs = outputs;
  *seq = &g_seq;
  return 0;
}

int snd_seq_set_client_name(snd_seq_t*, const char*) { return 0; }
int snd_seq_create_simple_port(snd_seq_t*, const char*, unsigned int, unsigned int) { return 0; }
int snd_seq_client_id(snd_seq_t*) { return kOwnClient; }

size_t snd_seq_client_info_sizeof(void) { return sizeof(snd_seq_client_info_t); }
size_t snd_seq_port_info_sizeof(void) { return sizeof(snd_seq_port_info_t); }
void snd_seq_client_info_set_client(snd_seq_client_info_t* info, int client) { info->client = client; }
int snd_seq_client_info_get_client(const snd_seq_client_info_t* info) { return info->client; }
const char* snd_seq_client_info_get_name(snd_seq_client_info_t* info) { return info->name; }

// Steps from the client in info to the next output. With two outputs a walk from -1 gives 129,
// then 130, then -ENOENT. The bound is the count taken at open, and info is left unchanged when
// the walk ends. The client's name is the manufacturer; the output's own name belongs to its port.
int snd_seq_query_next_client(snd_seq_t* seq, snd_seq_client_info_t* info) {
  int next = info->client < kFirstClient ? kFirstClient : info->client + 1;
  if (next - kFirstClient >= seq->outputs) return -ENOENT;
  info->client = next;
  OutputName(next - kFirstClient, true, info->name, sizeof info->name);
  return 0;
}

void snd_seq_port_info_set_client(snd_seq_port_info_t* info, int client) { info->client = client; }
void snd_seq_port_info_set_port(snd_seq_port_info_t* info, int port) { info->port = port; }
int snd_seq_port_info_get_port(const snd_seq_port_info_t* info) { return info->port; }
const char* snd_seq_port_info_get_name(const snd_seq_port_info_t* info) { return info->name; }
unsigned int snd_seq_port_info_get_capability(const snd_seq_port_info_t*) {
  return SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
}
unsigned int snd_seq_port_info_get_type(const snd_seq_port_info_t*) {
  return SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE;
}

int snd_seq_query_next_port(snd_seq_t* seq, snd_seq_port_info_t* info) {
  // An output has the single port 0, so the walk must start with a negative port: -1 gives 0, and
  // the next call ends with -ENOENT. The client has to be set beforehand.
  if (info->port >= 0 || info->client - kFirstClient < 0 || info->client - kFirstClient >= seq->outputs) return -ENOENT;
  info->port = 0;
  OutputName(info->client - kFirstClient, false, info->name, sizeof info->name);
  return 0;
}

int snd_seq_connect_to(snd_seq_t* seq, int, int client, int port) {
  return port == 0 && client >= kFirstClient && client - kFirstClient < seq->outputs ? 0 : -ENOENT;
}
int snd_seq_disconnect_to(snd_seq_t*, int, int, int) { return 0; }

int snd_seq_alloc_named_queue(snd_seq_t*, const char*) { return kQueue; }

int snd_seq_control_queue(snd_seq_t*, int queue, int type, int, snd_seq_event_t*) {
  if (queue != kQueue) return -EINVAL;
  // Real time zero is taken at START, and another START moves it. Other queue events are accepted
  // and change nothing.
  if (type == SND_SEQ_EVENT_START) g_queueStartNs = NowNs();
  return 0;
}

// Nothing to flush: snd_seq_event_output_direct passes each event on at once.
int snd_seq_drain_output(snd_seq_t*) { return 0; }

size_t snd_seq_queue_status_sizeof(void) { return sizeof(snd_seq_queue_status_t); }

int snd_seq_get_queue_status(snd_seq_t*, int queue, snd_seq_queue_status_t* status) {
  // Fails until the queue has started, since there is no zero to count from.
  if (queue != kQueue || g_queueStartNs < 0) return -EINVAL;
  int64_t t = NowNs() - g_queueStartNs;
  status->time.tv_sec = static_cast<unsigned int>(t / 1000000000);
  status->time.tv_nsec = static_cast<unsigned int>(t % 1000000000);
  return 0;
}

const snd_seq_real_time_t* snd_seq_queue_status_get_real_time(const snd_seq_queue_status_t* status) {
  return &status->time;
}

size_t snd_seq_remove_events_sizeof(void) { return sizeof(snd_seq_remove_events_t); }
void snd_seq_remove_events_set_condition(snd_seq_remove_events_t* remove, unsigned int condition) {
  remove->condition = condition;
}
void snd_seq_remove_events_set_dest(snd_seq_remove_events_t* remove, const snd_seq_addr_t* dest) {
  remove->dest = *dest;
}

// What is still scheduled for a port is dropped (MIDIOutput.clear where the browser has it).
int snd_seq_remove_events(snd_seq_t*, snd_seq_remove_events_t* remove) {
  // Clearing works by destination only, so the condition must include SND_SEQ_REMOVE_DEST and the
  // destination must have been set.
  if (!(remove->condition & SND_SEQ_REMOVE_DEST)) return -EINVAL;
  MAIN_THREAD_ASYNC_EM_ASM({ Module["tessalyPage"].midiClear($0); }, remove->dest.client - kFirstClient);
  return 0;
}

int snd_seq_event_output_direct(snd_seq_t*, snd_seq_event_t* ev) {
  const int client = ev->dest.client;
  double delayMs = 0;
  // Only a real-time stamp on the started queue delays an event; any other goes out at once. If
  // the queue started at 5 s on the monotonic clock and the stamp is 2.5 s, the event is due at
  // 7.5 s; sent at 7 s it gets a delay of 500 ms. An overdue event gets 0.
  if (ev->queue == kQueue && (ev->flags & SND_SEQ_TIME_STAMP_MASK) == SND_SEQ_TIME_STAMP_REAL && g_queueStartNs >= 0) {
    int64_t due = g_queueStartNs + static_cast<int64_t>(ev->time.time.tv_sec) * 1000000000 + ev->time.time.tv_nsec;
    delayMs = std::max<double>(0, static_cast<double>(due - NowNs()) / 1e6);
  }
  const snd_seq_ev_note_t& n = ev->data.note;
  const snd_seq_ev_ctrl_t& c = ev->data.control;
  switch (ev->type) {
    case SND_SEQ_EVENT_NOTEON:
      Send(client, 0x90 | n.channel, n.note, n.velocity, 3, delayMs);
      break;
    case SND_SEQ_EVENT_NOTEOFF:
      Send(client, 0x80 | n.channel, n.note, n.velocity, 3, delayMs);
      break;
    case SND_SEQ_EVENT_KEYPRESS:
      Send(client, 0xA0 | n.channel, n.note, n.velocity, 3, delayMs);
      break;
    case SND_SEQ_EVENT_CONTROLLER:
      Send(client, 0xB0 | c.channel, static_cast<int>(c.param) & 0x7F, c.value & 0x7F, 3, delayMs);
      break;
    case SND_SEQ_EVENT_PGMCHANGE:
      // Program change and channel pressure are two-byte messages, so the third value is a filler
      // and the length says 2.
      Send(client, 0xC0 | c.channel, c.value & 0x7F, 0, 2, delayMs);
      break;
    case SND_SEQ_EVENT_CHANPRESS:
      Send(client, 0xD0 | c.channel, c.value & 0x7F, 0, 2, delayMs);
      break;
    case SND_SEQ_EVENT_PITCHBEND: {
      // The bend is signed around 0 while MIDI sends 14 unsigned bits, low seven first. A centred
      // bend of 0 becomes 8192, sent as 0 and 64; -8192 becomes 0 and 0.
      int v = c.value + 8192;
      Send(client, 0xE0 | c.channel, v & 0x7F, (v >> 7) & 0x7F, 3, delayMs);
      break;
    }
    default:
      return -EINVAL;
  }
  return 0;
}

}  // extern "C"
