// The arguments of CreateWindowExA, in their order: how the application window and the page window are made.
#pragma once

#include "win32.h"

struct CreateDescription {
  DWORD exStyle;
  LPCSTR className;
  LPCSTR title;
  DWORD style;
  int x;
  int y;
  int width;
  int height;
  HWND parent;
  HMENU menu;
  HINSTANCE instance;
  LPVOID param;
};
