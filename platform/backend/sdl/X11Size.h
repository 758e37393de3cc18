// What the backend asks the X server directly (X11Size.cpp keeps the X headers apart).
#pragma once

#include <SDL.h>

namespace tsy::backend::sdl {

// The size the X server gives a window.
bool X11WindowSize(SDL_Window* window, int* w, int* h);
// Brings the window forward as a pager would.
bool X11Raise(SDL_Window* window);

}  // namespace tsy::backend::sdl
