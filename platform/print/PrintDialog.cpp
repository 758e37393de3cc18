// The print dialog: destinations, paper, orientation, Print and Cancel, drawn in the classic system look.
#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "PrintInternal.h"
#include "user/UserInternal.h"
#include "tsy_user.h"

namespace tsy::print {

namespace {

// The window is a bare popup with no system frame, so these are both its outer size and its
// drawing area, and mouse positions compare directly with the boxes below.
constexpr int kWidth = 500;
constexpr int kHeight = 316;
constexpr int kCaption = 22;
constexpr int kRow = 20;
constexpr int kVisibleRows = 8;
const char kClassName[] = "TsyPrintDialog";

struct Box {
  int x, y, w, h;
  // The right and bottom edges are outside, so boxes that touch never both claim a point.
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// The extra 4 pixels are the sunken edge, 2 above and 2 below: 8 rows of 20 make a box 164 high.
const Box kDestBox{14, kCaption + 30, 270, kRow* kVisibleRows + 4};
const Box kPaperBox{298, kCaption + 30, 188, kRow* kVisibleRows + 4};
const Box kPortrait{110, kCaption + 210, 90, 20};
const Box kLandscape{210, kCaption + 210, 110, 20};
const Box kPrintButton{306, kHeight - 44, 84, 28};
const Box kCancelButton{402, kHeight - 44, 84, 28};

// The order is the Tab order and kFocusCount its modulus. The two button values also serve as
// DialogState::pressed.
enum Focus { kFocusDest, kFocusPaper, kFocusOrientation, kFocusPrint, kFocusCancel, kFocusCount };

// Lives on the stack of RunPrintDialog while the window keeps a pointer to it. papers belongs to
// destinations[dest], so a change of dest has to go through LoadPapers before paper is used as an
// index.
struct DialogState {
  std::vector<Destination> destinations;
  std::vector<Paper> papers;
  int dest = 0;
  int paper = 0;
  int destTop = 0;  // first visible row
  int paperTop = 0;
  bool landscape = false;
  int focus = kFocusDest;
  int pressed = -1;  // kFocusPrint or kFocusCancel while the mouse holds it
  // Watched by the modal loop, which ends once it is set; printed then tells which way the dialog
  // ended.
  bool done = false;
  bool printed = false;
};

// Refills the papers for the current destination and selects the one matching keep, or the
// destination's default when keep is null or nothing matches. keep must not point into
// state.papers, which is replaced here.
void LoadPapers(DialogState& state, const Paper* keep) {
  int defaultIndex = 0;
  state.papers = DestinationPapers(state.destinations[state.dest].name, &defaultIndex);
  state.paper = defaultIndex;
  if (keep) {
    for (size_t i = 0; i < state.papers.size(); ++i) {
      const Paper& p = state.papers[i];
      // Destinations may name the same sheet differently, so a size within 100 units (1 mm) both
      // ways also matches: 21000 x 29700 accepts 21050 x 29650. The first match in list order
      // wins.
      if (p.name == keep->name ||
          (std::abs(p.width - keep->width) <= 100 && std::abs(p.length - keep->length) <= 100)) {
        state.paper = static_cast<int>(i);
        break;
      }
    }
  }
  // A selection past the first eight rows becomes the last visible one: paper 10 gives top 3,
  // showing rows 3 to 10.
  state.paperTop = std::max(0, state.paper - kVisibleRows + 1);
}

// Scrolls no further than needed to show the selected row: with top 0, selecting row 9 of 12 gives
// top 2. The last step keeps top from leaving blank rows at the end, and at 0 for a list that
// fits.
void KeepVisible(int selected, int count, int* top) {
  if (selected < *top) *top = selected;
  if (selected >= *top + kVisibleRows) *top = selected - kVisibleRows + 1;
  *top = std::max(0, std::min(*top, std::max(0, count - kVisibleRows)));
}

// Out-of-range indexes are clamped, so key handlers can step past either end. Choosing the current
// destination again returns early and leaves the chosen paper alone.
void SelectDestination(DialogState& state, int index) {
  int count = static_cast<int>(state.destinations.size());
  index = std::max(0, std::min(index, count - 1));
  if (index == state.dest) return;
  // A copy, because LoadPapers replaces the vector this paper sits in.
  Paper keep = state.papers[state.paper];
  state.dest = index;
  KeepVisible(state.dest, count, &state.destTop);
  LoadPapers(state, &keep);
}

// Clamps like SelectDestination; the list must not be empty.
void SelectPaper(DialogState& state, int index) {
  int count = static_cast<int>(state.papers.size());
  state.paper = std::max(0, std::min(index, count - 1));
  KeepVisible(state.paper, count, &state.paperTop);
}

// Drawing ------------------------------------------------------------------------------------------------

void SetColour(cairo_t* cr, uint32_t rgb) {
  // rgb has red in the high byte, unlike a COLORREF: 0x000080 is dark blue.
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

void FillBox(cairo_t* cr, const Box& b, uint32_t rgb) {
  SetColour(cr, rgb);
  cairo_rectangle(cr, b.x, b.y, b.w, b.h);
  cairo_fill(cr);
}

void Line(cairo_t* cr, double x0, double y0, double x1, double y1, uint32_t rgb) {
  SetColour(cr, rgb);
  // The half pixel puts a line of width 1 on the pixel centres. On whole coordinates it would
  // smear over two rows or columns.
  cairo_move_to(cr, x0 + 0.5, y0 + 0.5);
  cairo_line_to(cr, x1 + 0.5, y1 + 0.5);
  cairo_stroke(cr);
}

// A classic 3D edge: raised for buttons and the frame, sunken for list boxes.
void Edge(cairo_t* cr, const Box& b, bool raised) {
  uint32_t light = raised ? 0xFFFFFF : 0x808080;
  uint32_t dark = raised ? 0x404040 : 0xFFFFFF;
  uint32_t inner = raised ? 0x808080 : 0x404040;
  // The last column and row inside the box: x 306 with width 84 ends at 389.
  int r = b.x + b.w - 1, bt = b.y + b.h - 1;
  Line(cr, b.x, b.y, r, b.y, light);
  Line(cr, b.x, b.y, b.x, bt, light);
  Line(cr, b.x, bt, r, bt, dark);
  Line(cr, r, b.y, r, bt, dark);
  // The second, inner line goes on the shaded side: bottom and right when raised, top and left
  // when sunken.
  if (raised) {
    Line(cr, b.x + 1, bt - 1, r - 1, bt - 1, inner);
    Line(cr, r - 1, b.y + 1, r - 1, bt - 1, inner);
  } else {
    Line(cr, b.x + 1, b.y + 1, r - 1, b.y + 1, inner);
    Line(cr, b.x + 1, b.y + 1, b.x + 1, bt - 1, inner);
  }
}

void DottedFocus(cairo_t* cr, const Box& b) {
  static const double dash[] = {1.0, 1.0};
  // Saved so that the dash pattern does not carry over into later lines.
  cairo_save(cr);
  cairo_set_dash(cr, dash, 2, 0);
  SetColour(cr, 0x000000);
  // The size is one less because the stroke runs through pixel centres; the outline then stays
  // inside the box.
  cairo_rectangle(cr, b.x + 0.5, b.y + 0.5, b.w - 1, b.h - 1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Text is drawn in the layer's system font after the shapes: each piece with its top-left corner.
struct TextPiece {
  int x, y;
  std::string text;
  uint32_t rgb;
};
// Points to a list local to Paint while Render runs and is null otherwise, when Text drops what it
// is given.
std::vector<TextPiece>* g_texts = nullptr;

// Text vertically centred on centreY, cut with "..." to fit width.
void Text(const std::string& text, int x, int centreY, int width, uint32_t rgb) {
  std::string shown = text;
  if (tsy::user::TextWidth(shown) > width) {
    while (!shown.empty() && tsy::user::TextWidth(shown + "...") > width) shown.pop_back();
    // If even the dots are too wide, the loop stops at an empty string and the dots alone are
    // shown.
    shown += "...";
  }
  int top = centreY - tsy::user::SystemTextMetrics().height / 2;
  if (g_texts) g_texts->push_back(TextPiece{x, top, shown, rgb});
}

void List(cairo_t* cr, const Box& box, const std::vector<std::string>& rows, int selected, int top, bool focused) {
  FillBox(cr, box, 0xFFFFFF);
  Edge(cr, box, false);
  cairo_save(cr);
  cairo_rectangle(cr, box.x + 2, box.y + 2, box.w - 4, box.h - 4);
  cairo_clip(cr);
  // Stops at the end of the list or after eight rows, whichever comes first.
  for (int i = top; i < static_cast<int>(rows.size()) && i < top + kVisibleRows; ++i) {
    Box row{box.x + 2, box.y + 2 + (i - top) * kRow, box.w - 4, kRow};
    bool isSelected = i == selected;
    // Without the focus the selection stays visible in grey, so the user still sees what would be
    // printed.
    if (isSelected) FillBox(cr, row, focused ? 0x000080 : 0xC0C0C0);
    // The text starts 4 pixels in and stops 8 short of the row's end, clear of the scroll mark.
    // This limit matters because the cairo clip does not apply to text, which is drawn later.
    Text(rows[i], row.x + 4, row.y + kRow / 2, row.w - 12, isSelected && focused ? 0xFFFFFF : 0x000000);
    if (isSelected && focused) DottedFocus(cr, row);
  }
  cairo_restore(cr);
  if (static_cast<int>(rows.size()) > kVisibleRows) {
    // Where the visible rows lie in the whole list.
    int track = box.h - 4;
    // With 16 rows and a track of 160 the mark is 80 high; top 4 puts it 40 down and the last top,
    // 8, puts it 80 down, flush with the end. The minimum of 8 keeps it visible in long lists.
    int thumb = std::max(8, track * kVisibleRows / static_cast<int>(rows.size()));
    int offset = (track - thumb) * top / std::max(1, static_cast<int>(rows.size()) - kVisibleRows);
    FillBox(cr, Box{box.x + box.w - 8, box.y + 2 + offset, 6, thumb}, 0x808080);
  }
}

void Radio(cairo_t* cr, const Box& b, const std::string& label, bool checked, bool focused) {
  double cx = b.x + 7, cy = b.y + b.h / 2.0;
  SetColour(cr, 0xFFFFFF);
  cairo_arc(cr, cx, cy, 6, 0, 6.2832);
  cairo_fill(cr);
  SetColour(cr, 0x404040);
  // Filling cleared the path, so the circle is built again for its outline.
  cairo_arc(cr, cx, cy, 6, 0, 6.2832);
  cairo_stroke(cr);
  if (checked) {
    SetColour(cr, 0x000000);
    cairo_arc(cr, cx, cy, 2.5, 0, 6.2832);
    cairo_fill(cr);
  }
  Text(label, b.x + 18, b.y + b.h / 2, b.w - 18, 0x000000);
  // The focus frame surrounds the label alone, 3 pixels wider on either side than its text.
  if (focused) DottedFocus(cr, Box{b.x + 15, b.y + 1, tsy::user::TextWidth(label) + 6, b.h - 2});
}

void Button(cairo_t* cr, const Box& b, const std::string& label, bool isDefault, bool focused, bool pushed) {
  FillBox(cr, b, 0xC0C0C0);
  Box inner = b;
  // The default button gets a black outline, and its edge moves one pixel inwards to make room.
  if (isDefault) {
    SetColour(cr, 0x000000);
    cairo_rectangle(cr, b.x + 0.5, b.y + 0.5, b.w - 1, b.h - 1);
    cairo_stroke(cr);
    inner = Box{b.x + 1, b.y + 1, b.w - 2, b.h - 2};
  }
  if (pushed) {
    SetColour(cr, 0x808080);
    cairo_rectangle(cr, inner.x + 0.5, inner.y + 0.5, inner.w - 1, inner.h - 1);
    cairo_stroke(cr);
  } else {
    Edge(cr, inner, true);
  }
  // A pushed button loses its raised edge and its label moves one pixel right and down.
  int shift = pushed ? 1 : 0;
  Text(label, b.x + (b.w - tsy::user::TextWidth(label)) / 2 + shift, b.y + b.h / 2 + shift, b.w, 0x000000);
  if (focused) DottedFocus(cr, Box{b.x + 4, b.y + 4, b.w - 8, b.h - 8});
}

// Draws the whole dialog from state without changing it. g_texts has to be set beforehand, or the
// labels are lost.
void Render(cairo_t* cr, const DialogState& state) {
  cairo_set_line_width(cr, 1.0);
  FillBox(cr, Box{0, 0, kWidth, kHeight}, 0xC0C0C0);
  Edge(cr, Box{0, 0, kWidth, kHeight}, true);
  FillBox(cr, Box{3, 3, kWidth - 6, kCaption - 3}, 0x000080);
  Text("Print", 9, 3 + (kCaption - 3) / 2, kWidth - 20, 0xFFFFFF);

  Text("Printer:", kDestBox.x, kDestBox.y - 12, kDestBox.w, 0x000000);
  Text("Paper size:", kPaperBox.x, kPaperBox.y - 12, kPaperBox.w, 0x000000);
  // Built in the order of destinations, so state.dest and destTop index the rows directly.
  std::vector<std::string> destRows;
  for (const Destination& d : state.destinations) destRows.push_back(d.isDefault ? d.name + "  (default)" : d.name);
  List(cr, kDestBox, destRows, state.dest, state.destTop, state.focus == kFocusDest);
  std::vector<std::string> paperRows;
  for (const Paper& p : state.papers) paperRows.push_back(p.label);
  List(cr, kPaperBox, paperRows, state.paper, state.paperTop, state.focus == kFocusPaper);

  Text("Orientation:", kDestBox.x, kPortrait.y + kPortrait.h / 2, 90, 0x000000);
  bool orientationFocus = state.focus == kFocusOrientation;
  // The two choices are one Tab stop, so the focus frame goes to whichever is selected.
  Radio(cr, kPortrait, "Portrait", !state.landscape, orientationFocus && !state.landscape);
  Radio(cr, kLandscape, "Landscape", state.landscape, orientationFocus && state.landscape);

  // Separator above the buttons.
  Line(cr, 10, kHeight - 56, kWidth - 11, kHeight - 56, 0x808080);
  // The white line right under the grey one makes the separator look engraved.
  Line(cr, 10, kHeight - 55, kWidth - 11, kHeight - 55, 0xFFFFFF);
  bool cancelFocused = state.focus == kFocusCancel;
  // Print looks like the default button unless Cancel has the focus, which matches what Enter does
  // in OnKey.
  Button(cr, kPrintButton, "Print", !cancelFocused, state.focus == kFocusPrint, state.pressed == kFocusPrint);
  Button(cr, kCancelButton, "Cancel", cancelFocused, cancelFocused, state.pressed == kFocusCancel);
}

// Draws the shapes into an image, copies that to the window and puts the collected text on top.
// Once BeginPaint has succeeded, EndPaint is reached even if the image failed, so the window does
// not keep asking to be painted.
void Paint(HWND hwnd, const DialogState& state) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc) return;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  std::vector<TextPiece> texts;
  g_texts = &texts;
  Render(cr, state);
  // Cleared before texts goes out of scope, so no dangling pointer stays behind.
  g_texts = nullptr;
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    // A 24-bit bottom-up copy for StretchDIBits.
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Rows of a device-independent bitmap are padded to four bytes. 500 pixels take 1500 bytes and
    // need no padding; 501 would take 1503 and round up to 1504.
    int rowBytes = (kWidth * 3 + 3) & ~3;
    std::vector<BYTE> bits(static_cast<size_t>(rowBytes) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      const auto* from = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      // A positive biHeight means the bottom row comes first, so row 0 of the image goes to row
      // 315 of the copy.
      BYTE* to = bits.data() + static_cast<size_t>(kHeight - 1 - y) * rowBytes;
      for (int x = 0; x < kWidth; ++x) {
        // The bitmap wants blue, green, red, which are the low, middle and high bytes of the cairo
        // pixel.
        to[x * 3 + 0] = static_cast<BYTE>(from[x]);
        to[x * 3 + 1] = static_cast<BYTE>(from[x] >> 8);
        to[x * 3 + 2] = static_cast<BYTE>(from[x] >> 16);
      }
    }
    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(hdc, 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    // Text has to follow the bitmap, which would otherwise cover it.
    for (const TextPiece& piece : texts) {
      tsy::user::DrawSystemText(hdc, piece.x, piece.y, piece.text,
                                RGB((piece.rgb >> 16) & 0xFF, (piece.rgb >> 8) & 0xFF, piece.rgb & 0xFF));
    }
  }
  cairo_surface_destroy(surface);
  EndPaint(hwnd, &ps);
}

// Input --------------------------------------------------------------------------------------------------

void Finish(DialogState& state, bool printed) {
  state.done = true;
  state.printed = printed;
}

void OnKey(HWND hwnd, DialogState& state, WPARAM key) {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (key) {
    case VK_ESCAPE:
      Finish(state, false);
      return;
    case VK_RETURN:
      // Enter prints from any control except Cancel.
      Finish(state, state.focus != kFocusCancel);
      return;
    case VK_SPACE:
      if (state.focus == kFocusPrint) Finish(state, true);
      if (state.focus == kFocusCancel) Finish(state, false);
      if (state.focus == kFocusOrientation) state.landscape = !state.landscape;
      break;
    case VK_TAB:
      // Backwards is done by adding 4 modulo 5, so the first control wraps to the last (0 to 4)
      // without a negative remainder.
      state.focus = (state.focus + (shift ? kFocusCount - 1 : 1)) % kFocusCount;
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT: {
      int step = (key == VK_UP || key == VK_LEFT) ? -1 : 1;
      // Stepping past an end is harmless here, as the select functions clamp.
      if (state.focus == kFocusDest) SelectDestination(state, state.dest + step);
      if (state.focus == kFocusPaper) SelectPaper(state, state.paper + step);
      // Sets a direction instead of toggling: Up and Left mean portrait, Down and Right landscape.
      if (state.focus == kFocusOrientation) state.landscape = step > 0;
      if (state.focus == kFocusPrint || state.focus == kFocusCancel)
        state.focus = state.focus == kFocusPrint ? kFocusCancel : kFocusPrint;
      break;
    }
    case VK_PRIOR:
    case VK_NEXT: {
      int step = key == VK_PRIOR ? -kVisibleRows : kVisibleRows;
      if (state.focus == kFocusDest) SelectDestination(state, state.dest + step);
      if (state.focus == kFocusPaper) SelectPaper(state, state.paper + step);
      break;
    }
    default:
      // Unhandled keys change nothing, so the repaint below is skipped.
      return;
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Skips the 2 pixel edge: with top 3, a point 50 pixels below the box top gives 3 + 48 / 20 = 5.
// On the upper edge the negative difference divides to 0, the first visible row.
int RowAt(const Box& box, int y, int top) { return top + (y - box.y - 2) / kRow; }

// Lists and orientation react at once, while the buttons are just marked as pressed and act in
// OnButtonUp.
void OnButtonDown(HWND hwnd, DialogState& state, int x, int y) {
  if (kDestBox.Contains(x, y)) {
    state.focus = kFocusDest;
    int row = RowAt(kDestBox, y, state.destTop);
    // Checked here because SelectDestination clamps: a click in the blank space under the rows
    // would otherwise select the last one. Such a click still moves the focus.
    if (row < static_cast<int>(state.destinations.size())) SelectDestination(state, row);
  } else if (kPaperBox.Contains(x, y)) {
    state.focus = kFocusPaper;
    int row = RowAt(kPaperBox, y, state.paperTop);
    if (row < static_cast<int>(state.papers.size())) SelectPaper(state, row);
  } else if (kPortrait.Contains(x, y) || kLandscape.Contains(x, y)) {
    state.focus = kFocusOrientation;
    state.landscape = kLandscape.Contains(x, y);
  } else if (kPrintButton.Contains(x, y) || kCancelButton.Contains(x, y)) {
    state.pressed = kPrintButton.Contains(x, y) ? kFocusPrint : kFocusCancel;
    state.focus = state.pressed;
    // With the capture the release arrives here even when the pointer has left the window.
    SetCapture(hwnd);
  } else {
    return;
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

void OnButtonUp(HWND hwnd, DialogState& state, int x, int y) {
  if (state.pressed < 0) return;
  int pressed = state.pressed;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight away; its handler then
  // finds nothing pressed.
  state.pressed = -1;
  if (GetCapture() == hwnd) ReleaseCapture();
  const Box& box = pressed == kFocusPrint ? kPrintButton : kCancelButton;
  // Releasing outside the button the press began on cancels the click.
  if (box.Contains(x, y)) Finish(state, pressed == kFocusPrint);
  InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_CREATE has stored the pointer, so earlier messages take the default path below.
  auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return 0;
  }
  if (!state) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_ERASEBKGND:
      // Claims the background is erased. Paint covers the whole window, and erasing first would
      // flicker.
      return 1;
    case WM_PAINT:
      Paint(hwnd, *state);
      return 0;
    case WM_GETDLGCODE:
      // Asks a dialog-style message loop to leave keys such as Tab and the arrows to OnKey.
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      OnKey(hwnd, *state, wParam);
      return 0;
    case WM_LBUTTONDOWN:
      OnButtonDown(hwnd, *state, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(hwnd, *state, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      // Losing the capture takes back a press without acting on it.
      if (state->pressed >= 0) {
        state->pressed = -1;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_COMMAND:
      // Same rule as for Enter in OnKey.
      if (LOWORD(wParam) == IDOK) Finish(*state, state->focus != kFocusCancel);
      if (LOWORD(wParam) == IDCANCEL) Finish(*state, false);
      return 0;
    case WM_CLOSE:
      // Default handling would destroy the window here, while RunPrintDialog still has to do that
      // itself.
      Finish(*state, false);
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

bool RegisterDialogClass() {
  WNDCLASSEXA existing;
  existing.cbSize = sizeof(existing);
  // The class outlives a dialog and registering its name twice fails, so later dialogs reuse it.
  if (GetClassInfoExA(nullptr, kClassName, &existing)) return true;
  WNDCLASSA wc;
  std::memset(&wc, 0, sizeof(wc));
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = DialogProc;
  wc.lpszClassName = kClassName;
  return RegisterClassA(&wc) != 0;
}

}  // namespace

// Writes to *settings only when the user chose Print; a cancelled dialog, an empty list or a
// failed window leave it as it was.
bool RunPrintDialog(HWND owner, const std::vector<Destination>& destinations, Settings* settings) {
  if (destinations.empty()) return false;
  DialogState state;
  state.destinations = destinations;
  for (size_t i = 0; i < destinations.size(); ++i) {
    // A destination that is not in the list leaves the first one selected.
    if (destinations[i].name == settings->destination) state.dest = static_cast<int>(i);
  }
  KeepVisible(state.dest, static_cast<int>(destinations.size()), &state.destTop);
  // Needs state.dest to be final, since it loads the papers of that destination.
  LoadPapers(state, &settings->paper);
  state.landscape = settings->landscape;

  if (!RegisterDialogClass()) return false;
  // Makes a window in the middle of a mouse drag give up the capture, which would otherwise keep
  // mouse input from the dialog.
  if (HWND captured = GetCapture()) SendMessageA(captured, WM_CANCELMODE, 0, 0);
  // Centred: on a screen 1920 wide x is 710.
  int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  // The address of state reaches DialogProc as lpCreateParams in WM_CREATE.
  HWND dialog =
      CreateWindowExA(0, kClassName, "Print", WS_POPUP, x, y, kWidth, kHeight, owner, nullptr, nullptr, &state);
  if (!dialog) return false;
  ShowWindow(dialog, SW_SHOW);
  SetFocus(dialog);
  UpdateWindow(dialog);
  // Enter and Escape arrive as IDOK and IDCANCEL; the owner's window is disabled meanwhile.
  tsy::user::RunModalLoop(dialog, owner, &state.done);
  // The window must go before this function returns, because its user data points at the local
  // state.
  DestroyWindow(dialog);
  if (!state.printed) return false;
  settings->destination = state.destinations[state.dest].name;
  settings->paper = state.papers[state.paper];
  settings->landscape = state.landscape;
  return true;
}

}  // namespace tsy::print
