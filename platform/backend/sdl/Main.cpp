// The program's entry on the SDL backend: main() reads the command line and the settings file,
// chooses the folders, starts the backend and calls WinMain.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kernel/ReadFallback.h"
#include "SdlBackend.h"
#include "Startup.h"
#include "winmm/WinmmHooks.h"
#include "win32.h"
#ifdef TSY_HAVE_SDL_AUDIO
#include "backend/sdl/audio/SdlAudio.h"
#endif

namespace {

char g_instance;

sigset_t EndSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGINT);
  return set;
}

[[noreturn]] void EndNow() {
  tsy::winmm::CloseAudio();
  tsy::user::SetBackend(nullptr);
  tsy::backend::sdl::Stop();
  std::fflush(nullptr);
  _exit(0);
}

// SIGTERM, SIGHUP and SIGINT end the program as the end of a session does: the main window gets
// WM_QUERYENDSESSION and WM_ENDSESSION on the user-interface thread, then the process ends. What the
// child stuck is on disk already. Blocked in every thread; one thread waits for them.
void WatchEndSignals() {
  sigset_t set = EndSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    tsy::user::RunOnUiThread(
        [] {
          if (HWND main = tsy::user::MainWindow()) {
            LRESULT agreed = SendMessageA(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
            SendMessageA(main, WM_ENDSESSION, agreed != 0, ENDSESSION_LOGOFF);
          }
          EndNow();
        },
        900);
    // The user-interface thread did not come round in time: end all the same.
    std::fflush(nullptr);
    _exit(0);
  }).detach();
}

std::string CurrentFolder() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tsy::startup;
  WatchEndSignals();

  Settings settings;
  const Environment env = CurrentEnvironment();
  const std::string settingsFile = SettingsFile(env);
  std::ifstream in(settingsFile);
  if (in) {
    std::vector<std::string> problems;
    ReadSettingsFile(in, settingsFile, &settings, &problems);
    for (const std::string& problem : problems) std::fprintf(stderr, "tessaly5: %s\n", problem.c_str());
  }
  std::string error;
  switch (ParseArguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), &settings, &error)) {
    case Action::Help:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case Action::Version:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case Action::Usage:
      std::fprintf(stderr, "tessaly5: %s\n%s", error.c_str(), UsageText().c_str());
      return 2;
    case Action::Run:
      break;
  }

  Folders folders;
  bool ready = ChooseFolders(CurrentFolder(), settings, env, InstalledDataFolder(), &folders, &error);
  if (ready && chdir(folders.run.c_str()) != 0) {
    error = "cannot enter the folder " + folders.run + ": " + std::strerror(errno);
    ready = false;
  }

  tsy::backend::sdl::SetWindowed(settings.window);
  tsy::user::Backend* backend = tsy::backend::sdl::Start();
  if (!ready) {
    std::fprintf(stderr, "tessaly5: %s\n", error.c_str());
    if (backend) {
      tsy::user::SetBackend(backend);
      MessageBoxA(nullptr, ("Tessaly 5 cannot start: " + error + ".").c_str(), "Tessaly 5", MB_OK | MB_ICONERROR);
      tsy::user::SetBackend(nullptr);
      tsy::backend::sdl::Stop();
    }
    return 1;
  }
  if (!backend) return 1;
  tsy::kernel::SetReadFallback(folders.fallback);
  tsy::winmm::OfferMusic(settings.music);
#ifdef TSY_HAVE_SDL_AUDIO
  tsy::backend::sdl::InstallAudio();
#endif
  tsy::user::SetBackend(backend);
  char commandLine[] = "";
  int code = WinMain(reinterpret_cast<HINSTANCE>(&g_instance), nullptr, commandLine, SW_SHOWNORMAL);
  tsy::winmm::CloseAudio();
  tsy::user::SetBackend(nullptr);
  tsy::backend::sdl::Stop();
  return code;
}
