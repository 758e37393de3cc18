// A window class that records the messages its windows get, and helpers to drive the queue.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gdi/GdiInternal.h"
#include "user/UserInternal.h"
#include "win32.h"

namespace harness {

// The static inside an inline function is one object for the whole program, so every source that
// includes this header shares the same log.
inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Filled by Make once CreateWindowExA has returned. Messages sent during creation therefore
// usually appear under the name "?".
inline std::map<HWND, std::string>& Names() {
  static std::map<HWND, std::string> names;
  return names;
}

// Messages worth recording, by name.
inline const char* MessageName(UINT m) {
  // A null result marks a message that is not recorded at all, even when Recorded() lists it.
  switch (m) {
    case WM_PAINT:
      return "paint";
    case WM_ERASEBKGND:
      return "erase";
    case WM_SETCURSOR:
      return "setcursor";
    case WM_MOUSEMOVE:
      return "mousemove";
    case WM_LBUTTONDOWN:
      return "lbuttondown";
    case WM_LBUTTONUP:
      return "lbuttonup";
    case WM_MOUSELEAVE:
      return "mouseleave";
    case WM_SETFOCUS:
      return "setfocus";
    case WM_KILLFOCUS:
      return "killfocus";
    case WM_KEYDOWN:
      return "keydown";
    case WM_KEYUP:
      return "keyup";
    case WM_CHAR:
      return "char";
    case WM_ACTIVATEAPP:
      return "activateapp";
    case WM_NCACTIVATE:
      return "ncactivate";
    case WM_ACTIVATE:
      return "activate";
    case WM_CAPTURECHANGED:
      return "capturechanged";
    case WM_COMMAND:
      return "command";
    case WM_DRAWITEM:
      return "drawitem";
    case WM_CANCELMODE:
      return "cancelmode";
    default:
      return nullptr;
  }
}

// Per-test behaviour: return true when the message was handled (its result in *result).
using Hook = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
inline Hook& CurrentHook() {
  static Hook hook;
  return hook;
}

// Which messages are recorded; empty: every named one.
inline std::set<UINT>& Recorded() {
  static std::set<UINT> r;
  return r;
}

// Builds "<window> <message> <details>". The message must have a name, because a null one cannot
// be appended; RecordingProc checks that first.
inline std::string Describe(HWND hwnd, UINT m, WPARAM wp, LPARAM lp) {
  // Asks with count first, since indexing the map would add an entry for an unknown window.
  std::string name = Names().count(hwnd) ? Names()[hwnd] : "?";
  std::string s = name + " " + MessageName(m);
  switch (m) {
    case WM_SETCURSOR:
      // The low word is the signed hit-test code, the high word the mouse message that caused it:
      // "1 512" is HTCLIENT with WM_MOUSEMOVE.
      s += " " + std::to_string(static_cast<short>(LOWORD(lp))) + " " + std::to_string(HIWORD(lp));
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      // These macros keep the sign, so a captured window can log "-45 200" for a point left of it.
      s += " " + std::to_string(GET_X_LPARAM(lp)) + " " + std::to_string(GET_Y_LPARAM(lp));
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
      s += " " + std::to_string(wp);
      break;
    case WM_ACTIVATE:
      s += " " + std::to_string(LOWORD(wp));
      break;
    case WM_COMMAND:
      s += " " + std::to_string(LOWORD(wp)) + " " + std::to_string(HIWORD(wp));
      break;
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      const char* action = d->itemAction == ODA_DRAWENTIRE ? "entire"
                           : d->itemAction == ODA_SELECT   ? "select"
                                                           : "focus";
      s += std::string(" ") + action + " " + std::to_string(d->itemState);
      break;
    }
    default:
      break;
  }
  return s;
}

// Logs first and handles afterwards, so messages sent from inside the handling come later in the
// log: "parent paint" before the "parent erase" that BeginPaint causes.
inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT m, WPARAM wp, LPARAM lp) {
  if (MessageName(m) && (Recorded().empty() || Recorded().count(m))) Log().push_back(Describe(hwnd, m, wp, lp));
  LRESULT result = 0;
  // A hook that returns true keeps the message from DefWindowProcA, including its default work
  // such as validating on WM_PAINT.
  if (CurrentHook() && CurrentHook()(hwnd, m, wp, lp, &result)) return result;
  return DefWindowProcA(hwnd, m, wp, lp);
}

inline void RegisterRecordingClass(const char* name = "Recording", HBRUSH brush = nullptr, UINT style = 0) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = RecordingProc;
  wc.hbrBackground = brush;
  wc.lpszClassName = name;
  RegisterClassExA(&wc);
}

// The name serves as both window title and log name. For a child window the menu argument carries
// the control id, hence the cast.
inline HWND Make(const std::string& name, DWORD style, int x, int y, int w, int h, HWND parent = nullptr, int id = 0,
                 const char* cls = "Recording") {
  HWND hwnd = CreateWindowExA(0, cls, name.c_str(), style, x, y, w, h, parent,
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  Names()[hwnd] = name;
  return hwnd;
}

// Handles every message waiting, paint included.
inline void Pump() {
  MSG msg;
  // The limit ends the loop when a window never validates itself, as its WM_PAINT would otherwise
  // be produced again without end.
  for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Drops the top byte and leaves 0xRRGGBB, so pure blue reads 0x0000FF. The point must lie on the
// screen, as it indexes the row directly.
inline uint32_t Pixel(int x, int y) { return tsy::gdi::Screen().Row(y)[x] & 0xFFFFFF; }

class UserTest : public ::testing::Test {
 protected:
  // Also called in the middle of a test to give each case a clean start. Whatever a test sets,
  // such as Recorded() or extra classes, has to be set after it.
  void SetUp() override {
    tsy::user::SetBackend(nullptr);
    tsy::user::ResetForTests();
    Log().clear();
    Names().clear();
    Recorded().clear();
    CurrentHook() = nullptr;
    RegisterRecordingClass();
  }
  void TearDown() override {
    // The hook goes first: it may refer to locals of the finished test body, and a message sent
    // during the reset would still call it.
    CurrentHook() = nullptr;
    tsy::user::SetBackend(nullptr);
    tsy::user::ResetForTests();
  }
  // Log entries from the given point on.
  static std::vector<std::string> Since(size_t from) {
    // The point must be a log size taken since the last clear; a larger one would start past the
    // end.
    return std::vector<std::string>(Log().begin() + static_cast<long>(from), Log().end());
  }
};

}  // namespace harness
