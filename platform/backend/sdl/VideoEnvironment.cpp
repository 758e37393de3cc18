#include "VideoEnvironment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace tsy::backend::sdl {

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

bool IsSocket(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool IsProgram(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// The session bus can be reached: its address is given, the user's bus socket is there, or its
// launcher can look for one on the display (or start one).
bool SessionBusReachable(const char* launcherFolder) {
  if (IsSet("DBUS_SESSION_BUS_ADDRESS")) return true;
  if (IsSet("XDG_RUNTIME_DIR") && IsSocket(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus")) return true;
  if (IsProgram(std::string(launcherFolder) + "/dbus-launch")) return true;
  const char* path = std::getenv("PATH");
  for (std::string rest = path ? path : ""; !rest.empty();) {
    const size_t colon = rest.find(':');
    const std::string folder = rest.substr(0, colon);
    if (!folder.empty() && IsProgram(folder + "/dbus-launch")) return true;
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
  }
  return false;
}

}  // namespace

VideoEnvironment::VideoEnvironment(const char* launcherFolder) {
  // The input method's compose table (thousands of lines read at start) serves typed text, which
  // the program never takes.
  Set("XCOMPOSEFILE", "/dev/null");
  // Without a session bus SDL's start would try to launch one and fail; it is told there is none.
  if (!SessionBusReachable(launcherFolder)) Set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

VideoEnvironment::~VideoEnvironment() {
  for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
    if (it->had)
      setenv(it->name.c_str(), it->value.c_str(), 1);
    else
      unsetenv(it->name.c_str());
  }
}

void VideoEnvironment::Set(const char* name, const char* value) {
  const char* old = std::getenv(name);
  m_saved.push_back(Saved{name, old != nullptr, old ? old : ""});
  setenv(name, value, 1);
}

}  // namespace tsy::backend::sdl
