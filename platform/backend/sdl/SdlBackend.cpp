// The SDL2 backend. Where the renderer would draw on the CPU (no GPU, or OpenGL in software), the
// screen is scaled into the window's surface and only the changed rectangle goes to the display;
// with a GPU only the changed part is uploaded, a frame is presented at most once per display
// refresh and only when something changed, and each frame is cleared and drawn whole.
#include "SdlBackend.h"

#include <SDL.h>

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ScreenScaler.h"
#include "VideoEnvironment.h"

#include "gdi/GdiInternal.h"
#include "X11Size.h"
#include "kernel/Trace.h"

namespace tsy::backend::sdl {

namespace {

constexpr int kW = tsy::gdi::kScreenWidth;
constexpr int kH = tsy::gdi::kScreenHeight;

UINT VirtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<UINT>('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<UINT>('0' + (k - SDLK_0));
  switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_END:
      return VK_END;
    case SDLK_DELETE:
      return VK_DELETE;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
      return VK_MENU;
    case SDLK_F4:
      return VK_F4;
    default:
      return 0;
  }
}

// A render device of a graphics card (Mesa draws in software without one).
bool HaveGpuDevice() {
  DIR* dir = opendir("/dev/dri");
  if (!dir) return false;
  bool found = false;
  while (dirent* e = readdir(dir))
    if (std::strncmp(e->d_name, "renderD", 7) == 0 || std::strncmp(e->d_name, "card", 4) == 0) found = true;
  closedir(dir);
  return found;
}

// The renderer draws on the CPU: SDL's own software renderer, or OpenGL through llvmpipe, softpipe or swrast.
bool DrawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char*(APIENTRY*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
  if (!name) return false;
  const char* n = reinterpret_cast<const char*>(name);
  return std::strstr(n, "llvmpipe") || std::strstr(n, "softpipe") || std::strstr(n, "swrast");
}

bool g_windowed = false;

class SdlBackend final : public tsy::user::Backend {
 public:
  bool Init() {
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    int started;
    {
      VideoEnvironment environment;
      started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    if (started != 0) {
      tsy::Trace("sdl", "SDL video cannot start: %s", SDL_GetError());
      return false;
    }
    window_ = SDL_CreateWindow("Tessaly 5", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kW, kH,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      tsy::Trace("sdl", "SDL window cannot be made: %s", SDL_GetError());
      return false;
    }
    trace_ = tsy::Tracing("sdl");
    // TSY_SDL_PRESENT=renderer keeps the renderer even where it draws in software (to compare).
    const char* present = SDL_getenv("TSY_SDL_PRESENT");
    const bool keepRenderer = present && std::strcmp(present, "renderer") == 0;
    if (HaveGpuDevice() || keepRenderer) {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
      if (renderer_ && !keepRenderer && DrawsInSoftware(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
      }
    }
    if (!renderer_) {
      // The window's own surface, shown with shared memory on X, not through a texture.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      surface_ = UsableSurface();
      if (!surface_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!surface_ && !renderer_) {
      tsy::Trace("sdl", "SDL renderer cannot be made: %s", SDL_GetError());
      return false;
    }
    if (renderer_) {
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
      if (!texture_) {
        tsy::Trace("sdl", "SDL texture cannot be made: %s", SDL_GetError());
        return false;
      }
    }
    if (trace_) tsy::Trace("sdl", "presenting through %s", surface_ ? "the window surface" : "a renderer");
    wakeEvent_ = SDL_RegisterEvents(1);
#ifdef TSY_HAVE_X11
    X11BlackBackground(window_);
    x11_ = X11Connection(window_);
    if (x11_) wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
#endif
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) refreshMs_ = 1000 / mode.refresh_rate;
    Relayout();
    return true;
  }

  void Shutdown() {
    if (cursor_) SDL_FreeCursor(cursor_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    cursor_ = nullptr;
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  void Poll() override {
#ifdef TSY_HAVE_X11
    // The X connection is read only when it has something: most passes of a polling loop find nothing.
    if (x11_ && !X11InputWaiting(x11_) && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0)
      return;
#endif
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
  }

  void Wait(int timeoutMs) override {
#ifdef TSY_HAVE_X11
    if (wakeFd_ >= 0) {
      // On X: the connection and our own wake-up, without SDL sending events to the window from
      // other threads (which may reach the X server after the window has gone).
      if (!X11InputWaiting(x11_) && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
        pollfd p[2] = {{X11ConnectionFd(x11_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const int ready = poll(p, 2, timeoutMs);
        // Nothing came: nothing to read (a wake-up not yet seen is seen by the next wait).
        if (ready == 0 && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) return;
        uint64_t count;
        if (p[1].revents & POLLIN)
          while (read(wakeFd_, &count, sizeof count) > 0) {
          }
      }
      Poll();
      return;
    }
#endif
    SDL_Event e;
    int got = timeoutMs < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeoutMs);
    if (got) Handle(e);
    Poll();
  }

  void Wake() override {
    if (wakeFd_ >= 0) {
      const uint64_t one = 1;
      ssize_t written = write(wakeFd_, &one, sizeof one);
      (void)written;  // a full counter wakes the wait as well
      return;
    }
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

  int Present() override {
    int wait = PresentFrame();
    if (fullScreenAsked_) {
      // The window manager's answer to the full-screen request is looked at by its deadline.
      const int left = static_cast<int>(fullScreenDeadline_ - SDL_GetTicks());
      if (left <= 0) {
        CheckFullScreen(true);
      } else if (wait < 0 || left < wait) {
        wait = left;
      }
    }
    return wait;
  }

  int PresentFrame() {
    RECT d;
    const bool drew = tsy::gdi::Screen().TakeDirty(&d);
    if (drew) {
      if (!pending_) {
        pendingRect_ = d;
        pending_ = true;
      } else {
        pendingRect_.left = std::min(pendingRect_.left, d.left);
        pendingRect_.top = std::min(pendingRect_.top, d.top);
        pendingRect_.right = std::max(pendingRect_.right, d.right);
        pendingRect_.bottom = std::max(pendingRect_.bottom, d.bottom);
      }
    }
    Uint32 now = SDL_GetTicks();
    // For a while after the window changed, whole frames go out again: the desktop may still be
    // resizing it, and a resized window loses what it showed.
    bool settling = static_cast<int32_t>(refreshUntil_ - now) > 0;
    // The window surface keeps its pixels: while settling it is only shown again, once a refresh.
    if (settling && (!surface_ || now - lastPresent_ >= static_cast<Uint32>(refreshMs_))) needFrame_ = true;
    if (!pending_ && !needFrame_) return settling ? static_cast<int>(refreshMs_ - (now - lastPresent_)) : -1;
    if (!shown_) return -1;
    if (holdFirstFrame_) {
      // The first frame is the program's first picture whole: not the empty screen before it, nor
      // its first part while the program is still drawing (its windows painting one by one).
      drawnSinceShown_ = drawnSinceShown_ || drew;
      if ((!drawnSinceShown_ || tsy::user::PaintPending()) && static_cast<int32_t>(holdUntil_ - now) > 0)
        return static_cast<int>(holdUntil_ - now);
      holdFirstFrame_ = false;
    }
    if (!mapped_) {
      // Shown without taking the display: the window appears with its first frame.
      Map();
      Relayout();
    }
    if (surface_) return PresentSurface(settling);
    if (!texture_) return -1;
    if (presents_ > 0 && now - lastPresent_ < static_cast<Uint32>(refreshMs_))
      return static_cast<int>(refreshMs_ - (now - lastPresent_));
    if (pending_) {
      SDL_Rect r{pendingRect_.left, pendingRect_.top, pendingRect_.right - pendingRect_.left,
                 pendingRect_.bottom - pendingRect_.top};
      const uint32_t* src = tsy::gdi::Screen().Row(r.y) + r.x;
      Uint64 t0 = SDL_GetPerformanceCounter();
      SDL_UpdateTexture(texture_, &r, src, kW * 4);
      uploadTicks_ += SDL_GetPerformanceCounter() - t0;
      uploaded_ += static_cast<uint64_t>(r.w) * static_cast<uint64_t>(r.h);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect dest{layout_.x, layout_.y, layout_.width, layout_.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
    SDL_RenderPresent(renderer_);
    if (trace_) tsy::Trace("sdl", "present %s", pending_ ? "changed area" : "whole frame");
    lastPresent_ = now;
    ++presents_;
    pending_ = false;
    needFrame_ = false;
    return settling ? refreshMs_ : -1;
  }

  bool SetDisplayMode(int, int, int) override {
    LeaveAlone();
    if (g_windowed) {
      // An ordinary window the family may size; the screen is scaled into it.
      SDL_SetWindowResizable(window_, SDL_TRUE);
      Map();
      SDL_RaiseWindow(window_);
      Relayout();
      return true;
    }
    SDL_GetWindowPosition(window_, &savedX_, &savedY_);
    SDL_GetWindowSize(window_, &savedW_, &savedH_);
    SDL_Rect bounds;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) return false;
    // Without a window manager nobody answers a full-screen request: a borderless window of the
    // display's size at once. A window manager that has not answered by the deadline gets the same.
    // Nothing waits for the answer: the program goes on drawing, and the answer relays the screen out.
    bool manager = true;
#ifdef TSY_HAVE_X11
    manager = X11HasWindowManager(window_);
#endif
    fullScreenBounds_ = bounds;
    if (manager) {
      AskFullScreen(true);
      Map();
      fullScreenAsked_ = true;
      fullScreenDeadline_ = SDL_GetTicks() + 600;
      CheckFullScreen(false);
    } else {
      Borderless();
    }
    taken_ = true;
    Relayout();
    return true;
  }

  void RestoreDisplayMode() override {
    if (!taken_) return;
    taken_ = false;
    fullScreenAsked_ = false;
    if (borderless_) {
      SDL_SetWindowBordered(window_, SDL_TRUE);
      borderless_ = false;
    } else {
      AskFullScreen(false);
    }
    SDL_SetWindowSize(window_, savedW_, savedH_);
    SDL_SetWindowPosition(window_, savedX_, savedY_);
    WaitForSize(savedW_, savedH_, 300);
    Relayout();
  }

  void SetCursorImage(const tsy::user::CursorImage* image, bool visible) override {
    image_ = image;
    cursorVisible_ = visible;
    ApplyCursor();
  }

  void WarpPointer(int x, int y) override {
    if (!window_) return;
    int ww, wh;
    SDL_GetWindowSize(window_, &ww, &wh);
    double perPoint = ww > 0 ? static_cast<double>(layout_.outputWidth) / ww : 1.0;
    double scale = static_cast<double>(layout_.width) / kW;
    int wx = static_cast<int>((layout_.x + (x + 0.5) * scale) / perPoint);
    int wy = static_cast<int>((layout_.y + (y + 0.5) * scale) / perPoint);
    SDL_WarpMouseInWindow(window_, wx, wy);
  }

  void ShowMain(bool shown) override {
    if (shown) LeaveAlone();
    bool was = shown_;
    shown_ = shown;
    HWND main = tsy::user::MainWindow();
    if (shown && main && main != titled_) {
      char title[256] = "";
      if (GetWindowTextA(main, title, sizeof title) > 0) SDL_SetWindowTitle(window_, title);
      SetIcon(main);
      titled_ = main;
    }
    if (shown && !was) {
      // A window that is to take the whole display is first mapped when it does, at its size.
      if (g_windowed || taken_ || mapped_) Map();
      HoldFirstFrame();
      needFrame_ = true;
      refreshUntil_ = SDL_GetTicks() + 500;
    }
    // A hidden main window leaves the real window as it is until Stop: hiding it under a window manager
    // that is still busy with it makes the X server report windows that are gone.
  }

  // The real window takes the box's size and place before it is first mapped, so the desktop never
  // shows the screen around it; the box draws its own caption, so the window has no frame.
  void ShowAlone(HWND window) override {
    RECT r;
    if (taken_ || !GetWindowRect(window, &r) || r.right <= r.left || r.bottom <= r.top) {
      ShowMain(true);
      return;
    }
    char title[256] = "";
    GetWindowTextA(window, title, sizeof title);
    SDL_SetWindowTitle(window_, title);
    titled_ = nullptr;
    SetIcon(tsy::user::MainWindow());
    alone_ = true;
    aloneArea_ = r;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowSize(window_, r.right - r.left, r.bottom - r.top);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    Relayout();
    if (!shown_) {
      shown_ = true;
      Map();
      HoldFirstFrame();
    }
  }

  void Raise() override {
#ifdef TSY_HAVE_X11
    // On X the window manager is asked directly; SDL's own calls may move a window it thinks is elsewhere.
    if (!X11Raise(window_))
#endif
    {
      SDL_RestoreWindow(window_);
      SDL_RaiseWindow(window_);
    }
    needFrame_ = true;
    refreshUntil_ = SDL_GetTicks() + 500;
  }

  void Minimize(bool minimized) override {
    if (minimized) {
      SDL_MinimizeWindow(window_);
      return;
    }
#ifdef TSY_HAVE_X11
    if (!X11Raise(window_))
#endif
      SDL_RestoreWindow(window_);
    needFrame_ = true;
    refreshUntil_ = SDL_GetTicks() + 500;
  }

  Stats GetStats() const {
    return Stats{presents_, uploaded_, uploadTicks_ * 1e6 / static_cast<double>(SDL_GetPerformanceFrequency())};
  }
  Layout GetLayout() const { return layout_; }

 private:
  void SetIcon(HWND main) {
    if (!main) return;
    WNDCLASSEXA wc{};
    char name[128];
    if (!GetClassNameA(main, name, sizeof name) || !GetClassInfoExA(nullptr, name, &wc)) return;
    const tsy::user::CursorImage* icon = tsy::user::CursorPicture(wc.hIcon);
    if (!icon) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon->pixels.data()), icon->width,
                                                        icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
  }

  // The size the window really has: on X the server's, which a full-screen request without a window
  // manager leaves unchanged although SDL reports the display's size.
  void RealSize(int* w, int* h) {
    SDL_GetWindowSize(window_, w, h);
#ifdef TSY_HAVE_X11
    X11WindowSize(window_, w, h);
#endif
  }

  void Map() {
    SDL_ShowWindow(window_);
    mapped_ = true;
  }

  // Until the program has drawn and stopped drawing (at most a while), the window shows nothing.
  void HoldFirstFrame() {
    if (presents_ > 0) return;
    holdFirstFrame_ = true;
    drawnSinceShown_ = false;
    holdUntil_ = SDL_GetTicks() + 250;
  }

  // A borderless window of the display's size, for a display without a window manager or with one
  // that did not make the window full screen.
  void Borderless() {
    const SDL_Rect& b = fullScreenBounds_;
    AskFullScreen(false);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, b.x, b.y);
    SDL_SetWindowSize(window_, b.w, b.h);
    Map();
    SDL_RaiseWindow(window_);
    borderless_ = true;
  }

  // On X the window manager is asked directly and not waited for (SDL waits for its answer, or a
  // while when there is nothing to answer). A window not yet mapped gets the display's size and place
  // first, so that it covers whatever the window manager puts around it when it maps.
  void AskFullScreen(bool fullScreen) {
#ifdef TSY_HAVE_X11
    if (fullScreen && !mapped_)
      X11Place(window_, fullScreenBounds_.x, fullScreenBounds_.y, fullScreenBounds_.w, fullScreenBounds_.h);
    if (X11SetFullScreen(window_, fullScreen)) return;
#endif
    SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }

  // Whether the window manager made the window full screen; past the deadline, borderless if not.
  void CheckFullScreen(bool deadline) {
    if (!fullScreenAsked_) return;
    int w, h;
    RealSize(&w, &h);
    if (w == fullScreenBounds_.w && h == fullScreenBounds_.h) {
      fullScreenAsked_ = false;
      return;
    }
    if (!deadline) return;
    fullScreenAsked_ = false;
    if (trace_) tsy::Trace("sdl", "no full-screen answer: borderless");
    Borderless();
    Relayout();
  }

  bool WaitForSize(int w, int h, int ms) {
    Uint32 start = SDL_GetTicks();
    for (;;) {
      Poll();
      int ww, wh;
      RealSize(&ww, &wh);
      if (ww == w && wh == h) return true;
      if (SDL_GetTicks() - start > static_cast<Uint32>(ms)) return false;
      SDL_Delay(10);
    }
  }

  // The window's surface when it is one the scaler can write (32-bit, red above green above blue).
  SDL_Surface* UsableSurface() {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s || s->format->BytesPerPixel != 4 || s->format->Rmask != 0xFF0000u || s->format->Gmask != 0xFF00u ||
        s->format->Bmask != 0xFFu || s->pitch % 4 != 0)
      return nullptr;
    return s;
  }

  // The changed rectangle scaled into the window's surface, all of it into a new surface; the
  // whole surface shown again when the window was exposed.
  int PresentSurface(bool settling) {
    if (rescale_) {
      FillBars();
      pendingRect_ = RECT{0, 0, kW, kH};
      pending_ = true;
      needFrame_ = true;
      rescale_ = false;
    }
    SDL_Rect r{0, 0, 0, 0};
    if (pending_ && SDL_LockSurface(surface_) == 0) {
      Uint64 t0 = SDL_GetPerformanceCounter();
      scaler_.Scale(tsy::gdi::Screen().Row(0), kW, pendingRect_.left, pendingRect_.top, pendingRect_.right,
                    pendingRect_.bottom, static_cast<uint32_t*>(surface_->pixels), surface_->pitch / 4, &r.x, &r.y,
                    &r.w, &r.h);
      SDL_UnlockSurface(surface_);
      uploadTicks_ += SDL_GetPerformanceCounter() - t0;
      uploaded_ += static_cast<uint64_t>(r.w) * static_cast<uint64_t>(r.h);
    }
    if (needFrame_)
      SDL_UpdateWindowSurface(window_);
    else if (r.w > 0 && r.h > 0)
      SDL_UpdateWindowSurfaceRects(window_, &r, 1);
    if (trace_) tsy::Trace("sdl", "present %s", needFrame_ ? "whole frame" : "changed area");
    lastPresent_ = SDL_GetTicks();
    ++presents_;
    pending_ = false;
    needFrame_ = false;
    return settling ? refreshMs_ : -1;
  }

  // Black around the screen's place in the surface (the scaler writes all of that place).
  void FillBars() {
    const int w = surface_->w, h = surface_->h;
    const int left = std::clamp(layout_.x, 0, w), right = std::clamp(layout_.x + layout_.width, left, w);
    const int top = std::clamp(layout_.y, 0, h), bottom = std::clamp(layout_.y + layout_.height, top, h);
    const SDL_Rect bars[] = {{0, 0, w, top},
                             {0, bottom, w, h - bottom},
                             {0, top, left, bottom - top},
                             {right, top, w - right, bottom - top}};
    for (const SDL_Rect& bar : bars)
      if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface_, &bar, 0);
  }

  // A window surface that no longer fits the scaler: SDL's software renderer instead.
  void SwitchToRenderer() {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_) texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
    if (!texture_) tsy::Trace("sdl", "SDL renderer cannot be made: %s", SDL_GetError());
  }

  // From a box shown alone back to the window of the whole screen.
  void LeaveAlone() {
    if (!alone_) return;
    alone_ = false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, kW, kH);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    Relayout();
  }

  void Relayout() {
    int ow = kW, oh = kH;
    if (surface_) {
      // A resized window has a new surface.
      surface_ = UsableSurface();
      if (surface_) {
        ow = surface_->w;
        oh = surface_->h;
      } else {
        SwitchToRenderer();
      }
    }
    if (renderer_ && (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0)) {
      ow = kW;
      oh = kH;
    }
    layout_ = alone_ ? ComputeLayout(ow, oh, aloneArea_) : ComputeLayout(ow, oh);
    if (trace_)
      tsy::Trace("sdl", "output %dx%d, screen at %d,%d %dx%d", ow, oh, layout_.x, layout_.y, layout_.width,
                 layout_.height);
    if (texture_) SDL_SetTextureScaleMode(texture_, layout_.integerScale ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    scaler_.Configure(kW, kH, layout_.x, layout_.y, layout_.width, layout_.height, layout_.integerScale, ow, oh);
    rescale_ = true;
    needFrame_ = true;
    refreshUntil_ = SDL_GetTicks() + 500;
    ApplyCursor();
  }

  void ApplyCursor() {
    if (!window_) return;
    if (!cursorVisible_ || !image_) {
      SDL_ShowCursor(SDL_DISABLE);
      return;
    }
    int ww, wh;
    SDL_GetWindowSize(window_, &ww, &wh);
    double perPoint = ww > 0 ? static_cast<double>(layout_.outputWidth) / ww : 1.0;
    double scale = static_cast<double>(layout_.width) / kW / perPoint;  // screen pixels to window points
    // The cursor grows with the screen (nearest pixels, as the picture).
    const tsy::user::CursorImage& im = *image_;
    int cw = std::max(1, static_cast<int>(std::lround(im.width * scale)));
    int ch = std::max(1, static_cast<int>(std::lround(im.height * scale)));
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, cw, ch, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    for (int y = 0; y < s->h; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
      int sy = std::min(im.height - 1, y * im.height / ch);
      for (int x = 0; x < s->w; ++x)
        row[x] = im.pixels[static_cast<size_t>(sy * im.width + std::min(im.width - 1, x * im.width / cw))];
    }
    SDL_Cursor* c = SDL_CreateColorCursor(s, std::min(cw - 1, static_cast<int>(im.hotX * scale)),
                                          std::min(ch - 1, static_cast<int>(im.hotY * scale)));
    SDL_FreeSurface(s);
    if (!c) return;
    SDL_SetCursor(c);
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = c;
    SDL_ShowCursor(SDL_ENABLE);
  }

  void MapPointer(int wx, int wy, int* x, int* y) {
    int ww, wh;
    SDL_GetWindowSize(window_, &ww, &wh);
    double perPoint = ww > 0 ? static_cast<double>(layout_.outputWidth) / ww : 1.0;
    MapToScreen(layout_, (wx + 0.5) * perPoint, (wy + 0.5) * perPoint, x, y);
  }

  void Handle(const SDL_Event& e) {
    using namespace tsy::user;
    switch (e.type) {
      case SDL_QUIT:
        PostCloseRequest();
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            PostCloseRequest();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_FOCUS_LOST: {
            bool gained = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            if (trace_) tsy::Trace("sdl", "focus %s", gained ? "gained" : "lost");
            PostAppActivation(gained);
            break;
          }
          case SDL_WINDOWEVENT_MINIMIZED:
            PostMinimized(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            PostMinimized(false);
            needFrame_ = true;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            Relayout();
            CheckFullScreen(false);
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
            needFrame_ = true;
            refreshUntil_ = SDL_GetTicks() + 500;
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEMOTION: {
        int x, y;
        MapPointer(e.motion.x, e.motion.y, &x, &y);
        PostMouseMove(x, y);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        MouseButton b = e.button.button == SDL_BUTTON_LEFT     ? MouseButton::Left
                        : e.button.button == SDL_BUTTON_RIGHT  ? MouseButton::Right
                        : e.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                               : MouseButton::None;
        if (b == MouseButton::None) break;
        int x, y;
        MapPointer(e.button.x, e.button.y, &x, &y);
        PostMouseButtonAt(b, e.type == SDL_MOUSEBUTTONDOWN, x, y);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        UINT vk = VirtualKey(e.key.keysym.sym);
        if (vk) PostKey(vk, e.type == SDL_KEYDOWN);
        break;
      }
      default:
        break;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's, when presenting without a renderer
  ScreenScaler scaler_;
  bool rescale_ = true;  // the surface is new: every pixel is scaled into it
  void* x11_ = nullptr;  // the X display connection, when on X
  int wakeFd_ = -1;      // what Wake signals when on X (an eventfd; kept open for late callers)
  SDL_Cursor* cursor_ = nullptr;
  const tsy::user::CursorImage* image_ = nullptr;
  bool cursorVisible_ = false;
  Uint32 wakeEvent_ = 0;
  int refreshMs_ = 16;
  Uint32 lastPresent_ = 0;
  Uint32 refreshUntil_ = 0;
  bool pending_ = false;
  bool needFrame_ = true;
  bool shown_ = false;
  bool mapped_ = false;          // the window was shown on the display
  bool holdFirstFrame_ = false;  // no frame yet: the program has not finished drawing since the window was shown
  bool drawnSinceShown_ = false;
  Uint32 holdUntil_ = 0;
  bool fullScreenAsked_ = false;  // asked of the window manager; not yet seen done
  Uint32 fullScreenDeadline_ = 0;
  SDL_Rect fullScreenBounds_{};
  HWND titled_ = nullptr;
  RECT pendingRect_{};
  bool taken_ = false;
  bool borderless_ = false;
  bool alone_ = false;
  RECT aloneArea_{};
  int savedX_ = 0, savedY_ = 0, savedW_ = kW, savedH_ = kH;
  Layout layout_{kW, kH, 0, 0, kW, kH, true};
  bool trace_ = false;
  uint64_t presents_ = 0;
  uint64_t uploaded_ = 0;
  Uint64 uploadTicks_ = 0;
};

SdlBackend* g_backend = nullptr;

}  // namespace

Layout ComputeLayout(int ow, int oh) { return ComputeLayout(ow, oh, RECT{0, 0, kW, kH}); }

Layout ComputeLayout(int ow, int oh, const RECT& part) {
  int pw = std::max(1, static_cast<int>(part.right - part.left));
  int ph = std::max(1, static_cast<int>(part.bottom - part.top));
  double scale = std::min(static_cast<double>(ow) / pw, static_cast<double>(oh) / ph);
  // A whole-number scale keeps the pixels sharp; it is taken when it fills at least 90% of the fit.
  double whole = std::floor(scale);
  bool integer = whole >= 1.0 && whole / scale >= 0.9;
  if (integer) scale = whole;
  int w = static_cast<int>(std::lround(pw * scale)), h = static_cast<int>(std::lround(ph * scale));
  int x = (ow - w) / 2 - static_cast<int>(std::lround(part.left * scale));
  int y = (oh - h) / 2 - static_cast<int>(std::lround(part.top * scale));
  return Layout{ow,     oh, x, y, static_cast<int>(std::lround(kW * scale)), static_cast<int>(std::lround(kH * scale)),
                integer};
}

void MapToScreen(const Layout& l, double px, double py, int* x, int* y) {
  double sx = (px - l.x) * kW / l.width, sy = (py - l.y) * kH / l.height;
  *x = std::clamp(static_cast<int>(std::floor(sx)), 0, kW - 1);
  *y = std::clamp(static_cast<int>(std::floor(sy)), 0, kH - 1);
}

void SetWindowed(bool windowed) { g_windowed = windowed; }

tsy::user::Backend* Start() {
  if (g_backend) return g_backend;
  auto* b = new SdlBackend();
  if (!b->Init()) {
    b->Shutdown();
    delete b;
    return nullptr;
  }
  g_backend = b;
  return b;
}

void Stop() {
  if (!g_backend) return;
  g_backend->Shutdown();
  delete g_backend;
  g_backend = nullptr;
}

Stats GetStats() { return g_backend ? g_backend->GetStats() : Stats{0, 0, 0}; }

Layout CurrentLayout() { return g_backend ? g_backend->GetLayout() : ComputeLayout(kW, kH); }

}  // namespace tsy::backend::sdl
