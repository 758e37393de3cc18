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
// Before the window is first mapped: asks the window manager to map it full screen.
bool X11AskFullScreen(SDL_Window* window);
// Whether a window manager runs (it names its check window on the root window).
bool X11HasWindowManager(SDL_Window* window);
// The display connection of the window (a Display*), null when not on X.
void* X11Connection(SDL_Window* window);
// Events already read from the connection, or bytes waiting on it.
bool X11InputWaiting(void* connection);
// The connection's file descriptor.
int X11ConnectionFd(void* connection);

}  // namespace tsy::backend::sdl
