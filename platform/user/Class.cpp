// Window classes: the system classes and the program's, found by name without regard to case.

#include <algorithm>
#include <cctype>
#include <cstring>

#include "gdi/GdiInternal.h"
#include "UserState.h"

using namespace tsy::user::detail;

namespace tsy::user::detail {

// Keeps the table of window classes, in which each entry is owned by S().classes under its
// lower-case name, the key this function makes. Registration first makes sure the built-in classes
// exist, then checks the request and adds its entry. FindClass serves registration, removal and
// queries alike, and the system mark decides which entries a program may remove.
static std::string Lower(const char* name) {
  std::string n = name ? name : "";
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return n;
}

WindowClass* FindClass(const char* name) {
  // A class atom passed in place of a string is a small number and not a readable address, so it
  // must be caught before Lower reads it.
  if (!name || IS_INTRESOURCE(name)) return nullptr;
  auto& classes = S().classes;
  auto it = classes.find(Lower(name));
  return it == classes.end() ? nullptr : it->second.get();
}

// Does its work on the first call only, so callers may repeat it freely.
void RegisterSystemClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  InstallDCProvider();
  auto add = [](const char* name, WNDPROC proc, UINT style, int extra, HBRUSH brush) {
    auto c = std::make_unique<WindowClass>();
    // The name keeps its spelling for GetClassNameA, while the key is lowered: "TsyMessageBox" is
    // stored under "tsymessagebox".
    c->name = name;
    c->proc = proc;
    c->style = style;
    c->wndExtra = extra;
    c->background = brush;
    c->system = true;
    S().classes[Lower(name)] = std::move(c);
  };
  add("button", ButtonProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_PARENTDC, 0, nullptr);
  add("#32770", DefDlgProcA, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, nullptr);
  add("TsyMessageBox", MessageBoxProc, CS_SAVEBITS, 0, nullptr);
}

}  // namespace tsy::user::detail

static ATOM Register(const WNDCLASSEXA& wc) {
  RegisterSystemClasses();
  if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !wc.lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WindowClass* existing = FindClass(wc.lpszClassName);
  // Names differing only in case collide, so after "Demo" a request for "DEMO" is refused.
  if (existing && !existing->system) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_unique<WindowClass>();
  c->name = wc.lpszClassName;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->clsExtra = wc.cbClsExtra;
  // A negative count of extra bytes is taken as 0.
  c->wndExtra = std::max(0, wc.cbWndExtra);
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->iconSm = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  static ATOM atoms = 0xC000;
  S().classes[Lower(wc.lpszClassName)] = std::move(c);
  // The first success returns 0xC000 and the next 0xC001. A refused request uses up no number.
  return atoms++;
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  // The size must match exactly, which proves that the caller filled in this structure and not the
  // shorter WNDCLASSA.
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(*wc);
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The older structure has no size and no small icon, so these are supplied and both forms share
  // one path.
  WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                 wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                 wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
  return Register(ex);
}

BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE) {
  WindowClass* c = FindClass(name);
  if (!c || c->system) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // Windows point at their class, so it cannot go while a live one uses it. Windows already marked
  // destroyed do not count.
  for (auto& kv : S().windows)
    if (kv.second->cls == c && !kv.second->destroyed) return FALSE;
  S().classes.erase(Lower(name));
  return TRUE;
}

BOOL WINAPI GetClassInfoExA(HINSTANCE, LPCSTR name, LPWNDCLASSEXA out) {
  // Lets a program ask about "button" before it has registered or created anything.
  RegisterSystemClasses();
  WindowClass* c = FindClass(name);
  if (!c || !out) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *out = WNDCLASSEXA{sizeof(WNDCLASSEXA), c->style,      c->proc, c->clsExtra, c->wndExtra, c->instance, c->icon,
                     c->cursor,           c->background, nullptr, name,        c->iconSm};
  return TRUE;
}

int WINAPI GetClassNameA(HWND hwnd, LPSTR out, int max) {
  Window* w = GetOrError(hwnd);
  if (!w || !out || max <= 0) return 0;
  // One byte is held back for the terminator: with max 5, "button" is returned as "butt" and the
  // result is 4.
  int n = std::min<int>(max - 1, static_cast<int>(w->cls->name.size()));
  std::memcpy(out, w->cls->name.data(), static_cast<size_t>(n));
  out[n] = 0;
  return n;
}
