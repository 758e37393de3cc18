// Calls on windows of another process (the single-instance side): a window handle carries the id of the
// process that made it, and that process carries out the call on its user-interface thread on request.
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "UserState.h"
#include "tsy_events.h"

namespace {

enum Op : uint32_t { kIsIconic = 1, kShowWindow = 2, kSetForeground = 3, kEnable = 4, kIsWindow = 5 };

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
  addr.sun_path[0] = 0;
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  *len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return addr;
}

pid_t OwnerPid(HWND hwnd) {
  uintptr_t v = reinterpret_cast<uintptr_t>(hwnd);
  if (v > 0xFFFFFFFFu) return 0;
  return static_cast<pid_t>(v >> 9);
}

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

void Serve(int listener) {
  for (;;) {
    int c = accept(listener, nullptr, nullptr);
    if (c < 0) {
      if (errno == EINTR) continue;
      return;
    }
    Request r{};
    if (recv(c, &r, sizeof r, 0) == static_cast<ssize_t>(sizeof r)) {
      Reply reply{0};
      tsy::user::RunOnUiThread([&] { reply.result = Execute(r); }, 3000);
      send(c, &reply, sizeof reply, MSG_NOSIGNAL);
    }
    close(c);
  }
}

BOOL Call(HWND hwnd, Op op, int arg) {
  pid_t pid = OwnerPid(hwnd);
  int s = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (s < 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  timeval tv{5, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  socklen_t len;
  sockaddr_un addr = Address(pid, &len);
  Request r{op, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)), arg};
  Reply reply{0};
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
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
  if (pid <= 0 || pid == getpid()) return false;
  return kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace tsy::user

namespace tsy::user::detail {

void StartRemoteListener() {
  static std::once_flag once;
  std::call_once(once, [] {
    int s = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (s < 0) return;
    socklen_t len;
    sockaddr_un addr = Address(getpid(), &len);
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(s, 4) != 0) {
      std::fprintf(stderr, "user: cannot listen for other instances: %s\n", std::strerror(errno));
      close(s);
      return;
    }
    std::thread(Serve, s).detach();
  });
}

BOOL RemoteShowWindow(HWND hwnd, int cmd) { return Call(hwnd, kShowWindow, cmd); }
BOOL RemoteEnableWindow(HWND hwnd, BOOL enable) { return Call(hwnd, kEnable, enable); }
BOOL RemoteIsIconic(HWND hwnd) { return Call(hwnd, kIsIconic, 0); }
BOOL RemoteSetForegroundWindow(HWND hwnd) { return Call(hwnd, kSetForeground, 0); }

}  // namespace tsy::user::detail
