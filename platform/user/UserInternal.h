// Contract between the user part and the other layer parts (backends, robot, print dialogs).
// Not part of the system's interface: the program never includes this header.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win32.h"

namespace tsy::user {

// What a backend does for the user part. All calls come on the user-interface thread except Wake.
class Backend {
 public:
  virtual ~Backend() = default;
  // Moves pending outside input into the input queue (through the Post* calls below).
  virtual void Poll() {}
  // Blocks until input may be waiting, Wake is called or timeoutMs pass (-1: no limit).
  virtual void Wait(int timeoutMs) = 0;
  // Ends a Wait early; any thread.
  virtual void Wake() = 0;
  // The screen changed or a frame may be due; returns the milliseconds until it wants to be called again
  // (-1: not before something changes).
  virtual int Present() { return -1; }
  // Taking and giving back the display.
  virtual bool SetDisplayMode(int width, int height, int bpp) = 0;
  virtual void RestoreDisplayMode() = 0;
  // The pointer picture (null: none) and whether it shows.
  virtual void SetCursorImage(const struct CursorImage* image, bool visible) {
    (void)image;
    (void)visible;
  }
  // Moves the real pointer to a screen point.
  virtual void WarpPointer(int x, int y) {
    (void)x;
    (void)y;
  }
  // The main window was shown, raised, minimised or restored.
  virtual void ShowMain(bool shown) { (void)shown; }
  // A top-level window (a message box) was shown while the main window is not: only that window shows,
  // on its own, at its size.
  virtual void ShowAlone(HWND window) { (void)window; }
  virtual void Raise() {}
  virtual void Minimize(bool minimized) { (void)minimized; }
};

// Installs the backend (null: none, as in unit tests). Not owned.
void SetBackend(Backend* backend);
Backend* CurrentBackend();

// A cursor or icon picture: 32-bit 0xAARRGGBB pixels, top-down.
struct CursorImage {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<uint32_t> pixels;
};
// The picture of a cursor or icon handle; null for anything else.
const CursorImage* CursorPicture(HCURSOR cursor);
// Makes a cursor or icon handle from .cur or .ico file bytes (nullptr when they are not one).
HCURSOR CreateCursorFromFile(const uint8_t* data, size_t size, bool icon);

// Input from outside, in screen coordinates; thread-safe, delivered in order through the message queue.
enum class MouseButton { None, Left, Right, Middle };
void PostMouseMove(int x, int y);
void PostMouseButton(MouseButton button, bool down);
void PostMouseButtonAt(MouseButton button, bool down, int x, int y);
void PostKey(UINT virtualKey, bool down);
// The program gains or loses activation (another program took or gave back the focus).
void PostAppActivation(bool active);
// The desktop asks to close the main window (close button, Alt+F4).
void PostCloseRequest();
// The desktop minimised or restored the main window.
void PostMinimized(bool minimized);
// Where the pointer is, screen coordinates.
POINT CursorPosition();

// Runs fn on the user-interface thread inside its next message call (as a message sent from another
// thread); waits up to timeoutMs for it to finish. False when it did not run in time.
bool RunOnUiThread(std::function<void()> fn, int timeoutMs);

// Quiet state for drivers: counts the times the user-interface thread found nothing to do (no message,
// no input, nothing to paint), and whether it is blocked waiting right now.
struct IdleState {
  uint64_t idleCount;
  bool blocked;
};
IdleState Idle();
// Blocks until the user-interface thread was idle twice after this call (or idle and blocked);
// false after timeoutMs.
bool WaitUntilSettled(int timeoutMs);

// The first top-level window the program created and still has (the "main window"); null when none.
HWND MainWindow();
// Whether a shown window waits for its WM_PAINT (what the program shows is not all drawn yet).
bool PaintPending();

// Runs a modal loop until *done is true or WM_QUIT arrives (reposted, returns false). The owner's top-level
// window is disabled for the time of the loop; every window keeps getting its messages. hwndDialog (may be
// null) gets the dialog keys (Enter, Escape) and is shown when the queue first goes empty.
bool RunModalLoop(HWND hwndDialog, HWND owner, const bool* done);

// Text in the layer's plain system look (a sans-serif font): draws into a surface DC, clipped to it.
struct TextMetrics {
  int height;  // line height in pixels
  int ascent;
};
TextMetrics SystemTextMetrics();
int TextWidth(const std::string& text);
void DrawSystemText(HDC hdc, int x, int y, const std::string& text, COLORREF colour);
// Splits text into lines no wider than width (at spaces; newlines always break).
std::vector<std::string> WrapText(const std::string& text, int width);
// Text as a box shows it: each file name under folder (the current folder) written as the system writes
// paths, the way the kernel opens it; everything else as it is.
std::string ShownFileNames(const std::string& text, const std::string& folder);

// Cross-process window calls (the single-instance side): a window handle of another process is carried
// out by that process. Exposed for tests.
bool IsRemoteWindow(HWND hwnd);

// Resets every window, class and queue (tests only; no window procedure is called).
void ResetForTests();

}  // namespace tsy::user
