// The program's entry on the SDL backend: main() starts the backend and calls WinMain.
#include <cstdio>

#include "SdlBackend.h"
#include "WinmmHooks.h"
#include "win32.h"
#ifdef TSY_HAVE_SDL_AUDIO
#include "SdlAudio.h"
#endif

namespace {
char g_instance;
}

int main() {
  tsy::user::Backend* backend = tsy::backend::sdl::Start();
  if (!backend) return 1;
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
