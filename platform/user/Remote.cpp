// Calls on windows of another process (the single-instance side): a window handle carries the id of the
// process that made it, and that process carries out the call on its user-interface thread on request.
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "UserState.h"
#include "tsy_events.h"
#include "kernel/Trace.h"

namespace {

// Carries window calls between processes of one account over local sockets. Call reads the process
// id out of the handle, connects to that process, checks who answers and waits for one reply. On
// the other side StartRemoteListener opens the socket, Serve accepts and checks each connection,
// and ServeClient has Execute run on the user-interface thread. The operation numbers travel
// between processes, so both sides must agree on them.
enum Op : uint32_t { kIsIconic = 1, kShowWindow = 2, kSetForeground = 3, kEnable = 4, kIsWindow = 5 };

// Sent as raw bytes, so its size and field order are the protocol. The receiver drops a message
// that is shorter.
struct Request {
  uint32_t op;
  uint32_t hwnd;
  int32_t arg;
};

struct Reply {
  int32_t result;
};

sockaddr_un Address(pid_t pid, socklen_t* len) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string name = "tsy-user-" + std::to_string(getuid()) + "-" + std::to_string(pid);
  // A leading zero byte puts the name in Linux's abstract namespace: no file is created and the
  // name goes away with the socket.
  addr.sun_path[0] = 0;
  // The length must be exact, as further zero bytes would count as part of the name. User 1000 and
  // process 4321 give "tsy-user-1000-4321", 18 characters, so the length is 2 + 1 + 18 = 21.
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  *len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return addr;
}

// The process id sits above the low 9 bits: handle 512005 gives 512005 >> 9 = 1000. Values beyond
// 32 bits yield 0, which means no owner.
pid_t OwnerPid(HWND hwnd) {
  uintptr_t v = reinterpret_cast<uintptr_t>(hwnd);
  if (v > 0xFFFFFFFFu) return 0;
  return static_cast<pid_t>(v >> 9);
}

// Calls the ordinary window functions in the owning process. An unknown operation yields 0.
int Execute(const Request& r) {
  HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(r.hwnd));
  switch (r.op) {
    case kIsIconic:
      return IsIconic(hwnd);
    case kShowWindow:
      return ShowWindow(hwnd, r.arg);
    case kSetForeground: {
      BOOL ok = SetForegroundWindow(hwnd);
      if (ok) tsy::ReportEvent("raised");
      return ok;
    }
    case kEnable:
      return EnableWindow(hwnd, r.arg);
    case kIsWindow:
      return IsWindow(hwnd);
    default:
      return 0;
  }
}

// Connections served at once; a connection beyond them is closed unanswered.
const int kMaxClients = 8;
// Raised by Serve before a thread starts and lowered by ServeClient when it ends, or by Serve
// itself if no thread takes the connection.
std::atomic<int> g_clients{0};

bool PeerCredentials(int s, ucred* cred) {
  socklen_t len = sizeof *cred;
  return getsockopt(s, SOL_SOCKET, SO_PEERCRED, cred, &len) == 0 && len == sizeof *cred;
}

void SetTimeouts(int s, timeval tv) {
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// One request per connection, read within a second: a silent client costs its own thread only.
void ServeClient(int c) {
  SetTimeouts(c, timeval{1, 0});
  Request r{};
  // The socket type keeps message boundaries, so one read returns one whole request.
  if (recv(c, &r, sizeof r, 0) == static_cast<ssize_t>(sizeof r)) {
    Reply reply{0};
    tsy::user::RunOnUiThread([&] { reply.result = Execute(r); }, 3000);
    // Without MSG_NOSIGNAL, a caller that has already hung up would raise SIGPIPE and could end
    // this process.
    send(c, &reply, sizeof reply, MSG_NOSIGNAL);
  }
  close(c);
  --g_clients;
}

// Serves this account only: another user's connection is closed unanswered (the first one is logged).
void Serve(int listener) {
  bool refusalLogged = false;
  for (;;) {
    int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Descriptors or memory ran out. The connection is still waiting, so an immediate retry
      // would spin; a short pause gives others time to free some.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
      return;
    }
    ucred cred{};
    if (!PeerCredentials(c, &cred) || cred.uid != geteuid()) {
      if (!refusalLogged) {
        tsy::Trace("user", "refused a window call from uid %u of another account (not logged again)",
                   static_cast<unsigned>(cred.uid));
        refusalLogged = true;
      }
      close(c);
      continue;
    }
    // fetch_add returns the old count: the eighth client sees 7 and is served, the ninth sees 8
    // and is turned away.
    if (g_clients.fetch_add(1) >= kMaxClients) {
      --g_clients;
      close(c);
      continue;
    }
    try {
      std::thread(ServeClient, c).detach();
    } catch (const std::system_error&) {
      // No thread took over, so the count and the socket are given back here.
      --g_clients;
      close(c);
    }
  }
}

// Makes one blocking round trip. Any failure sets ERROR_INVALID_WINDOW_HANDLE and returns FALSE,
// as a plain 0 from the other side also does, but that one leaves the last error alone.
BOOL Call(HWND hwnd, Op op, int arg) {
  pid_t pid = OwnerPid(hwnd);
  int s = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (s < 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Set before connecting, so a process that does not respond cannot block the caller for good.
  SetTimeouts(s, timeval{5, 0});
  socklen_t len;
  sockaddr_un addr = Address(pid, &len);
  Request r{op, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)), arg};
  Reply reply{0};
  ucred server{};
  // The name could be taken by anyone: only the window's own process of this account is asked.
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&addr), len) == 0 && PeerCredentials(s, &server) &&
            server.uid == geteuid() && server.pid == pid &&
            send(s, &r, sizeof r, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof r) &&
            recv(s, &reply, sizeof reply, 0) == static_cast<ssize_t>(sizeof reply);
  close(s);
  if (!ok) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return reply.result;
}

}  // namespace

namespace tsy::user {

bool IsRemoteWindow(HWND hwnd) {
  pid_t pid = OwnerPid(hwnd);
  // Process id 0 must be excluded, because kill would take it to mean the caller's own process
  // group.
  if (pid <= 0 || pid == getpid()) return false;
  // Signal 0 only tests whether the process exists; EPERM means it does, under another account.
  // This does not show that the window itself still exists.
  return kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace tsy::user

namespace tsy::user::detail {

void StartRemoteListener() {
  static std::once_flag once;
  // Runs once per process. A failed attempt also counts, so it is not repeated.
  std::call_once(once, [] {
    int s = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (s < 0) return;
    socklen_t len;
    sockaddr_un addr = Address(getpid(), &len);
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(s, 16) != 0) {
      tsy::Trace("user", "cannot listen for other instances: %s", std::strerror(errno));
      close(s);
      return;
    }
    // The detached thread keeps using the listening socket, so it is not closed here.
    std::thread(Serve, s).detach();
  });
}

// These wrappers wait for the other process, so the calling thread stands still until a reply, an
// error or the timeout.
BOOL RemoteShowWindow(HWND hwnd, int cmd) { return Call(hwnd, kShowWindow, cmd); }
BOOL RemoteEnableWindow(HWND hwnd, BOOL enable) { return Call(hwnd, kEnable, enable); }
BOOL RemoteIsIconic(HWND hwnd) { return Call(hwnd, kIsIconic, 0); }
BOOL RemoteSetForegroundWindow(HWND hwnd) { return Call(hwnd, kSetForeground, 0); }

}  // namespace tsy::user::detail
