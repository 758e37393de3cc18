// Kept apart: the X headers define names (None, Bool, ...) that clash with the layer's.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace tsy::backend::sdl {

bool X11WindowSize(SDL_Window* window, int* w, int* h) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* d = info.info.x11.display;
  XSync(d, False);
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, info.info.x11.window, &a)) return false;
  *w = a.width;
  *h = a.height;
  return true;
}

}  // namespace tsy::backend::sdl
