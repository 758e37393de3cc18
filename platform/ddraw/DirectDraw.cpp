// DirectDraw: taking the display for the program's screen and giving it back.
#include <atomic>
#include <string>

#include "user/UserInternal.h"
#include "tsy_events.h"
#include "win32.h"

namespace {

// Hands out a small IDirectDraw object whose real work is the display mode; surfaces, palettes and
// clippers are refused as unsupported. The order of calls matters: SetCooperativeLevel must first
// record an exclusive window, then SetDisplayMode may ask the backend for the mode.
// RestoreDisplayMode or the last Release gives the display back.
std::atomic<int> g_holders{0};

class DirectDraw final : public IDirectDraw {
 public:
  HRESULT QueryInterface(REFIID, LPVOID* out) override {
    if (out) *out = nullptr;
    return static_cast<HRESULT>(0x80004002);  // E_NOINTERFACE
  }
  ULONG AddRef() override { return ++refs_; }
  // The object starts with one reference, owned by the caller of DirectDrawCreate. The last
  // release gives back a mode still set, which must happen before the delete because it uses the
  // object's fields.
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) {
      if (modeSet_) RestoreDisplayMode();
      delete this;
    }
    return left;
  }
  HRESULT Compact() override { return DD_OK; }
  HRESULT CreateClipper(DWORD, LPVOID*, LPVOID) override { return DDERR_UNSUPPORTED; }
  HRESULT CreatePalette(DWORD, LPVOID, LPVOID*, LPVOID) override { return DDERR_UNSUPPORTED; }
  HRESULT CreateSurface(LPVOID, LPVOID*, LPVOID) override { return DDERR_UNSUPPORTED; }
  HRESULT DuplicateSurface(LPVOID, LPVOID*) override { return DDERR_UNSUPPORTED; }
  HRESULT EnumDisplayModes(DWORD, LPVOID, LPVOID, LPVOID) override { return DDERR_UNSUPPORTED; }
  HRESULT EnumSurfaces(DWORD, LPVOID, LPVOID, LPVOID) override { return DDERR_UNSUPPORTED; }
  HRESULT FlipToGDISurface() override { return DD_OK; }
  HRESULT GetCaps(LPVOID, LPVOID) override { return DDERR_UNSUPPORTED; }
  HRESULT GetDisplayMode(LPVOID) override { return DDERR_UNSUPPORTED; }
  HRESULT GetFourCCCodes(LPDWORD count, LPDWORD) override {
    if (count) *count = 0;
    return DD_OK;
  }
  HRESULT GetGDISurface(LPVOID*) override { return DDERR_UNSUPPORTED; }
  HRESULT GetMonitorFrequency(LPDWORD frequency) override {
    if (!frequency) return DDERR_INVALIDPARAMS;
    *frequency = 60;
    return DD_OK;
  }
  HRESULT GetScanLine(LPDWORD) override { return DDERR_UNSUPPORTED; }
  HRESULT GetVerticalBlankStatus(LPBOOL) override { return DDERR_UNSUPPORTED; }
  // DirectDrawCreate returns an object that is ready for use, so a second initialisation is
  // refused.
  HRESULT Initialize(GUID*) override { return static_cast<HRESULT>(0x88760005); }  // DDERR_ALREADYINITIALIZED
  HRESULT RestoreDisplayMode() override {
    if (!modeSet_) return DD_OK;
    // Cleared before the backend is called, so a mode is given back once even if Release follows
    // an explicit restore.
    modeSet_ = false;
    if (tsy::user::Backend* b = tsy::user::CurrentBackend()) b->RestoreDisplayMode();
    tsy::ReportEvent("display restored");
    return DD_OK;
  }
  HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override {
    bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    // Exclusive and full screen must come together: either flag alone is refused. Without both,
    // DDSCL_NORMAL is required.
    if (exclusive != ((flags & DDSCL_FULLSCREEN) != 0)) return DDERR_INVALIDPARAMS;
    if (exclusive && !IsWindow(hwnd)) return DDERR_INVALIDPARAMS;
    if (!exclusive && !(flags & DDSCL_NORMAL)) return DDERR_INVALIDPARAMS;
    exclusive_ = exclusive;
    window_ = hwnd;
    return DD_OK;
  }
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp) override {
    // The program's screen is 1024 x 768; the display shows it whole.
    if (width != 1024 || height != 768 || (bpp != 32 && bpp != 24 && bpp != 16 && bpp != 8)) return DDERR_INVALIDMODE;
    // The window is checked again here because it may have been destroyed since
    // SetCooperativeLevel stored it.
    if (!exclusive_ || !IsWindow(window_)) return DDERR_NOEXCLUSIVEMODE;
    tsy::user::Backend* b = tsy::user::CurrentBackend();
    // Without a backend the mode counts as set. If the backend refuses, modeSet_ keeps its value,
    // so a first failed attempt leaves nothing to restore.
    if (b && !b->SetDisplayMode(static_cast<int>(width), static_cast<int>(height), static_cast<int>(bpp)))
      return DDERR_GENERIC;
    modeSet_ = true;
    tsy::ReportEvent("display " + std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(bpp));
    return DD_OK;
  }
  HRESULT WaitForVerticalBlank(DWORD, HANDLE) override { return DDERR_UNSUPPORTED; }

 private:
  // Private, so the object can't be put on the stack or deleted from outside; it ends through
  // Release.
  ~DirectDraw() { --g_holders; }
  ULONG refs_ = 1;
  bool exclusive_ = false;
  bool modeSet_ = false;
  HWND window_ = nullptr;

 public:
  DirectDraw() { ++g_holders; }
};

}  // namespace

HRESULT WINAPI DirectDrawCreate(GUID* guid, LPDIRECTDRAW* out, IUnknown* outer) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (outer) return static_cast<HRESULT>(0x80040110);  // CLASS_E_NOAGGREGATION
  if (guid) return DDERR_INVALIDPARAMS;                // only the default device
  *out = new DirectDraw();
  return DD_OK;
}
