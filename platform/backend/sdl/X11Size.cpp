// Kept apart: the X headers define names (None, Bool, ...) that clash with the layer's.
#include "X11Size.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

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

namespace tsy::backend::sdl {

// Brings the window forward as a pager would (window managers honour that even when the program
// is not active): mapped (de-iconified), raised and activated.
bool X11Raise(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* d = info.info.x11.display;
  ::Window w = info.info.x11.window;
  XMapRaised(d, w);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 2;  // source: a pager
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
  return true;
}

}  // namespace tsy::backend::sdl

namespace tsy::backend::sdl {

bool X11BlackBackground(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* d = info.info.x11.display;
  XSetWindowBackground(d, info.info.x11.window, BlackPixel(d, DefaultScreen(d)));
  return true;
}

bool X11SetFullScreen(SDL_Window* window, bool fullScreen) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* d = info.info.x11.display;
  ::Window w = info.info.x11.window;
  char state[] = "_NET_WM_STATE", full[] = "_NET_WM_STATE_FULLSCREEN";
  char* names[] = {state, full};
  Atom atoms[2];
  XWindowAttributes a;
  if (!XInternAtoms(d, names, 2, False, atoms) || !XGetWindowAttributes(d, w, &a)) return false;
  if (fullScreen) {
    // A window of fixed size tells the window manager so; some then refuse it the whole display.
    XSizeHints* hints = XAllocSizeHints();
    long supplied = 0;
    if (hints && XGetWMNormalHints(d, w, hints, &supplied)) {
      hints->flags &= ~(PMinSize | PMaxSize);
      XSetWMNormalHints(d, w, hints);
    }
    if (hints) XFree(hints);
  }
  if (a.map_state == IsUnmapped) {
    if (fullScreen)
      XChangeProperty(d, w, atoms[0], XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&atoms[1]), 1);
    else
      XDeleteProperty(d, w, atoms[0]);
  } else {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atoms[0];
    e.xclient.format = 32;
    e.xclient.data.l[0] = fullScreen ? 1 : 0;  // add, remove
    e.xclient.data.l[1] = static_cast<long>(atoms[1]);
    e.xclient.data.l[3] = 1;  // source: an application
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  }
  XFlush(d);
  return true;
}

bool X11Place(SDL_Window* window, int x, int y, int w, int h) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  XMoveResizeWindow(info.info.x11.display, info.info.x11.window, x, y, static_cast<unsigned>(w),
                    static_cast<unsigned>(h));
  XFlush(info.info.x11.display);
  return true;
}

// A window manager that follows the desktop conventions names its check window on the root window.
bool X11HasWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* d = info.info.x11.display;
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                  &after, &data) == Success &&
               type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return found;
}

}  // namespace tsy::backend::sdl

namespace tsy::backend::sdl {

void* X11Connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

// Events already read, or bytes waiting on the connection.
bool X11InputWaiting(void* connection) {
  Display* d = static_cast<Display*>(connection);
  if (XEventsQueued(d, QueuedAlready) > 0) return true;
  pollfd p{ConnectionNumber(d), POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

int X11ConnectionFd(void* connection) { return ConnectionNumber(static_cast<Display*>(connection)); }

}  // namespace tsy::backend::sdl
