// Contract between the gdi part and the other layer parts (user, print, backends).
// Not part of the system's interface: the program never includes this header.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "tsy_gdi.h"

namespace tsy::gdi {

// A block of 32-bit pixels 0x00RRGGBB, rows top-down, with the area changed since the backend last looked.
class Surface {
 public:
  Surface(int width, int height);

  int width;
  int height;
  std::vector<uint32_t> pixels;  // width * height, row y at pixels[y * width]

  uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
  const uint32_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }

  // Adds r (clipped to the surface) to the changed area. Thread-safe.
  void MarkDirty(const RECT& r);
  // Hands out the changed area and forgets it; false (and *out empty) when nothing changed. Thread-safe.
  bool TakeDirty(RECT* out);
  // True when something changed since the last TakeDirty. Thread-safe.
  bool IsDirty() const;

 private:
  mutable std::mutex dirtyLock_;
  RECT dirty_{0, 0, 0, 0};
};

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// The one screen surface, 1024 x 768, black at start.
Surface& Screen();

// What GetDeviceCaps answers for a device context.
struct DeviceCaps {
  int technology = DT_RASDISPLAY;
  int horzRes = kScreenWidth;   // pixels
  int vertRes = kScreenHeight;  // pixels
  int horzSize = 271;           // millimetres
  int vertSize = 203;           // millimetres
  int logPixelsX = 96;
  int logPixelsY = 96;
  int bitsPixel = 32;
  int planes = 1;
  int physicalWidth = 0;  // printers only
  int physicalHeight = 0;
  int physicalOffsetX = 0;
  int physicalOffsetY = 0;
  int rasterCaps = RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
  int vRefresh = 60;
};

// What a printer device context does with the documents and the drawing sent to it.
// The print part implements it; the device context owns it and deletes it in DeleteDC.
// Coordinates are device pixels with the origin at the top-left of the printable area.
class PrintJob {
 public:
  virtual ~PrintJob() = default;
  // Job control: the values StartDocA, StartPage, EndPage, EndDoc and AbortDoc return.
  virtual int StartDoc(const DOCINFOA& doc) = 0;
  virtual int StartPage() = 0;
  virtual int EndPage() = 0;
  virtual int EndDoc() = 0;
  virtual int AbortDoc() = 0;
  // ResetDCA: applies the device mode and updates caps (paper, orientation). False refuses it.
  virtual bool Reset(const DEVMODEA& mode, DeviceCaps& caps) = 0;
  // An image of width x height pixels (0x00RRGGBB, top-down) scaled into dest (left < right, top < bottom;
  // dest may reach outside the page). The gdi part has already mirrored it where the call asked for that.
  virtual bool DrawImage(const RECT& dest, int width, int height, const uint32_t* pixels, int stretchMode) = 0;
  // A solid rectangle.
  virtual bool Fill(const RECT& rect, COLORREF colour) = 0;
};

// A device context that draws into a surface: its point (0, 0) is surface point origin, and only the parts
// of the surface inside one of the clip rectangles (surface coordinates) are touched. An empty list draws
// nothing. window is what WindowFromDC-style lookups and ReleaseDC compare with; it may be null.
HDC CreateSurfaceDC(Surface& surface, POINT origin, std::vector<RECT> clip, HWND window);
// Moves or reclips an existing surface device context (for example when its window moved). False for any
// other handle.
bool SetSurfaceDC(HDC hdc, POINT origin, std::vector<RECT> clip);
// A printer device context with its own capabilities; it owns job.
HDC CreatePrinterDC(const DeviceCaps& caps, std::unique_ptr<PrintJob> job);
// The job of a printer device context, or null.
PrintJob* PrinterJob(HDC hdc);

// Facts about a live device context, for the other layer parts.
enum class DcKind { Memory, Surface, Printer };
struct DcInfo {
  DcKind kind;
  HWND window;             // surface DCs: as created
  Surface* surface;        // surface DCs
  POINT origin;            // surface DCs
  std::vector<RECT> clip;  // surface DCs
  DeviceCaps caps;
};
// False for a stale or wrong handle.
bool QueryDC(HDC hdc, DcInfo* out);
bool IsLiveDC(HDC hdc);

// GetDC(hwnd) and ReleaseDC(hwnd, dc) for windows are answered by the user part through this provider.
// GetDC(NULL) is the screen (a surface DC of Screen() clipped to it) and never reaches the provider.
struct WindowDCProvider {
  HDC (*getDC)(HWND window);              // null when the window is not valid
  int (*releaseDC)(HWND window, HDC dc);  // 1 when released, 0 otherwise
};
void SetWindowDCProvider(const WindowDCProvider& provider);

// Colours the classic system palette gives the COLOR_* indexes, used when FillRect gets (HBRUSH)(index + 1).
COLORREF SystemColour(int index);

// Counts of live objects, for leak checks in tests.
struct ObjectCounts {
  int dcs;
  int bitmaps;
  int brushes;
};
ObjectCounts LiveObjects();

}  // namespace tsy::gdi
