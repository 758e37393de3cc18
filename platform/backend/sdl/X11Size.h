// What the backend asks the X server directly (X11Size.cpp keeps the X headers apart).
#pragma once

#include <SDL.h>

namespace tsy::backend::sdl {

// The size the X server gives a window.
bool X11WindowSize(SDL_Window* window, int* w, int* h);
// Brings the window forward as a pager would.
bool X11Raise(SDL_Window* window);
// Black where the window has nothing drawn yet (shown, grown), instead of whatever the server leaves.
bool X11BlackBackground(SDL_Window* window);
// Asks the window manager for the whole display, or gives it back, as the desktop conventions say:
// for a window not yet mapped in its state (it then maps full screen at once), else in a request to
// the window manager. Nothing waits for the answer. False when not on X.
bool X11SetFullScreen(SDL_Window* window, bool fullScreen);
// Moves and sizes the window without waiting for a window manager to agree. False when not on X.
bool X11Place(SDL_Window* window, int x, int y, int w, int h);
// Whether a window manager runs (it names its check window on the root window).
bool X11HasWindowManager(SDL_Window* window);
// The display connection of the window (a Display*), null when not on X.
void* X11Connection(SDL_Window* window);
// Events already read from the connection, or bytes waiting on it.
bool X11InputWaiting(void* connection);
// The connection's file descriptor.
int X11ConnectionFd(void* connection);

}  // namespace tsy::backend::sdl
