/*
 * Turns the main window's messages into actions on the current phase, the sticker page, the cursor
 * and the music. MainWindowProc unpacks a message and calls the matching handler of MESSAGES,
 * which works through g_pCurrentPhase or globals such as g_AnimDoc. m_nPhase moves from
 * PHASE_OPENING through PHASE_ENTERING_PLAY to PHASE_PLAYING and decides which keys count and
 * whether a start is accepted. Work that has to wait until the running handler has returned is
 * posted back to the same window: creating controls, creating the page window and the notice of a
 * failed save.
 */
#include "app/WM_Messages.h"

#include <new>
#include <string>

#include "app/Application.h"
#include "app/Assert.h"
#include "app/Cursor.h"
#include "audio/MidiManager.h"
#include "graphics/AnimDoc.h"
#include "graphics/AnimView.h"
#include "graphics/TiledBitmap.h"
#include "persistence/CheckFile.h"
#include "persistence/FileManager.h"
#include "persistence/FileNames.h"
#include "persistence/Initialization.h"
#include "persistence/SaveFailure.h"
#include "persistence/StickersUsed.h"
#include "play/ChildWindow.h"
#include "play/ClearAll.h"
#include "play/GamePhase.h"
#include "play/OpeningPhase.h"
#include "play/PlayingPhase.h"
#include "ui/BitmapDialog.h"
#include "ui/Printer.h"

CMessages MESSAGES;
// Starts as 1 so that the main loop animates even before the first WM_ACTIVATEAPP has arrived.
BOOL g_bAppActive = 1;

namespace {

// Shown from the message loop, not from inside the write that failed.
void PostBookNotSaved(const std::string&) {
  // Without the check, a null handle would post to the thread's own queue, where no window
  // procedure would see the message.
  if (HWND window = GetMainWindow()) PostMessageA(window, WM_BOOK_NOT_SAVED, 0, 0);
}

// Loads the picture into a local sprite just to learn whether the load succeeds; the sprite is
// gone on return. The index must lie within g_StickerPictureNames, as it is used unchecked.
bool StickerHasPicture(int stickerIndex) {
  CSprite picture;
  return picture.Load(g_StickerPictureNames[stickerIndex]);
}

}  // namespace

CMessages::CMessages() : m_nPhase(PHASE_OPENING) {}

CMessages::~CMessages() {}

// Expects the key codes of WM_KEYDOWN, not characters: the code of a letter key equals its capital
// letter, so Q matches with or without Shift.
UINT PlayingKeyCommand(WPARAM key) {
  switch (key) {
    case 'Q':
      return IDM_QUIT;
    case 'P':
      return IDM_PRINT;
    case 'C':
      return IDM_CLEARALL;
    case 'I':
      return IDM_INFO;
    case VK_PRIOR:
    case VK_UP:
      return IDM_PREVPAGE;
    case VK_NEXT:
    case VK_DOWN:
      return IDM_NEXTPAGE;
    default:
      return 0;
  }
}

// Returns 0 to let the creation of the window go on, or -1 to make it fail, in which case WinMain
// finds no window handle and ends the program.
int CMessages::WM_Create(HWND window, const CREATESTRUCTA* create) {
  WriteLog("WM_Create hWnd %i", static_cast<int>(reinterpret_cast<INT_PTR>(window)));
  SetMainWindow(window);
  CFileManager::InitBaseDirectory();

  CFileManager fileManager(true);
  fileManager.CheckForAndCreateDirectory("save005");
  std::string baseDirectory;
  fileManager.MakePath(baseDirectory, "");
  WriteLog("WM_Create 3 %s", baseDirectory.c_str());
  WriteLog("CCheckFile CheckMissingFiles.  NUMBEROFSTICKERGRAPHICS %i", NUMBEROFSTICKERGRAPHICS);

  CCheckFile checkFile(baseDirectory);
  if (checkFile.IsFileMissing()) {
    // wsprintfA writes at most 1024 bytes, the size of this buffer, so a long file name is cut
    // rather than overrunning it.
    char text[1024];
    wsprintfA(text, "A file (%s) needed for Mosswick is missing.", checkFile.GetMissingFile().c_str());
    MessageBoxA(window, text, "Error", MB_OK | MB_ICONEXCLAMATION);
    fileManager.Close();
    SetMainWindow(NULL);
    return -1;
  }

  CInitialization::ms_ShowNewStickerHelp = 1;
  {
    CInitialization options(baseDirectory);  // reads the options file, or writes it anew
  }
  fileManager.Close();

  // The phase has to be set before the message posted below is handled, since CreateControls is
  // called on whatever phase is current then.
  g_pCurrentPhase = &OpeningPhase;
  OpeningPhase.LoadArt(window);
  PlayingPhase.LoadButtonImages(window);

  // Posted, not called, so that the controls are made after WM_CREATE has returned and the window
  // is complete.
  PostMessageA(window, WM_CREATE_PHASE_CONTROLS, 0, 0);

  g_Cursor.SetArrow(
      static_cast<HCURSOR>(LoadImageA(create ? create->hInstance : NULL, "ArrowCursor", IMAGE_CURSOR, 0, 0, 0)));
  g_Cursor.SetCursorMode(CURSOR_SHOWN);

  // The failure handler and the picture check are installed before ReadStickersUsed, so both are
  // in place for whatever the reading triggers.
  SetSaveFailureHandler(PostBookNotSaved);
  StickersUsed::SetPictureCheck(StickerHasPicture);
  StickersUsed* stickersUsed = StickersUsed::Instance();
  ASSERT_VALID(stickersUsed);
  if (stickersUsed) stickersUsed->ReadStickersUsed();

  WriteLog("WM_Create END");
  return 0;
}

// BeginPaint and EndPaint run even without a phase, because they mark the window as painted;
// otherwise Windows would keep sending WM_PAINT.
void CMessages::WM_Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (g_pCurrentPhase) g_pCurrentPhase->Paint(dc);
  EndPaint(window, &paint);
  // The first paint after the start completes the change of phase. Until then WM_Keydown ignores
  // keys and the main loop does not update the view.
  if (m_nPhase == PHASE_ENTERING_PLAY) m_nPhase = PHASE_PLAYING;
  SetFocus(window);
}

void CMessages::WM_CreatePageWindow(HWND window) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
  // If memory runs out the pointer is null, which the main loop checks before it uses the page
  // window.
  g_pPageWindow =
      new (std::nothrow) ChildWindow(PageWindowProc, "ChildWindowTemplateClass", instance, 0, 0, 0, 0, window);
  if (g_pCurrentPhase) g_pCurrentPhase->CreateControls(window);
}

// On the opening screen Enter and Space post the start command. While play is being entered keys
// do nothing, and after that a key works through the button of its command.
void CMessages::WM_Keydown(HWND window, WPARAM key, LPARAM flags) {
  (void)flags;
  WriteLog("MESSAGES::WM_Keydown hWnd %i", static_cast<int>(reinterpret_cast<INT_PTR>(window)));
  if (m_nPhase == PHASE_OPENING) {
    if (key == VK_RETURN || key == VK_SPACE) PostMessageA(window, WM_COMMAND, IDM_START, 0);
    return;
  }
  if (m_nPhase == PHASE_PLAYING) {
    UINT id = PlayingKeyCommand(key);
    if (id) PlayingPhase.PressKeyButton(window, id);
  }
}

void CMessages::WM_Drawitem(UINT id, DRAWITEMSTRUCT* item) {
  if (!item) return;
  if (id <= IDM_SHEET_LAST) {
    if (g_pCurrentPhase) g_pCurrentPhase->DrawItem(item, id);
  } else {
    // Sent, not posted, because the structure behind item is valid only until this message has
    // been answered.
    SendMessageA(item->hwndItem, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(item));
  }
}

void CMessages::WM_Activateapp(HWND window, BOOL active, LPARAM thread) {
  (void)window;
  (void)thread;
  WriteLog("WM_Activateapp: wParam = %i", active);
  MIDI_MANAGER.ActivateApp(active);
}

// Single ids are matched first, then the sheet and sticker ranges. The result is 1 for a handled
// command, and 0 for quit and for unknown ids.
LRESULT CMessages::WM_Command(HWND window, UINT id, UINT notification) {
  (void)notification;
  switch (id) {
    case IDM_START:
      // Held or repeated keys can post the start more than once: only the first one starts.
      if (m_nPhase != PHASE_OPENING) return 1;
      g_pCurrentPhase = &PlayingPhase;
      PlayingPhase.LoadArt(window);
      // By the time this posted message is handled, PlayingPhase is current and the opening
      // controls are gone, so WM_CreatePageWindow creates the playing controls.
      PostMessageA(window, WM_CREATE_PAGE_WINDOW, 0, 0);
      OpeningPhase.DestroyControls();
      m_nPhase = PHASE_ENTERING_PLAY;
      return 1;
    case IDM_QUIT:
      // Quitting takes the same path as closing the window, so the ending screen and the clean-up
      // in WM_Close happen either way.
      PostMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    case IDM_PRINT: {
      WriteLog("IDM_PRINT  %i", IDM_PRINT);
      g_AnimDoc.ChangePage(2);
      {
        CPrinter printer(window, "Mosswick: Printing");  // prints in its constructor
      }
      // A clicked button takes the keyboard focus. Giving it back to the main window lets the next
      // key press reach WM_Keydown; the other commands do this for the same reason.
      SetFocus(window);
      WriteLog("IDM_PRINT end");
      return 1;
    }
    case IDM_CLEARALL:
      if (ClearAllStickers(window) != BD_ANSWER_NO) SetFocus(window);
      return 1;
    case IDM_INFO:
      WriteLog("IDM_INFO");
      g_AnimDoc.ChangePage(2);
      ShowBitmapDialog(window, BD_OK, OkDialogProc, "AboutDialogBkg");
      SetFocus(window);
      return 1;
    case IDM_PREVPAGE:
    case IDM_NEXTPAGE: {
      // ChangePage takes 0 for the previous page and 1 for the next.
      g_AnimDoc.ChangePage(id == IDM_PREVPAGE ? 0 : 1);
      // The indicator is drawn at once instead of waiting for a WM_PAINT, so the device context
      // has to be fetched and released here.
      HDC dc = GetDC(window);
      if (dc) {
        DrawPageIndicator(dc);
        ReleaseDC(window, dc);
      }
      SetFocus(window);
      return 1;
    }
    default:
      break;
  }
  if (id >= IDM_SHEET_FIRST && id <= IDM_SHEET_LAST) {
    PlayingPhase.SelectSheet(window, id);
    SetFocus(window);
    return 1;
  }
  if (id >= IDM_STICKER_FIRST && id <= IDM_STICKER_LAST) {
    PlayingPhase.PeelSticker(window, id);
    SetFocus(window);
    return 1;
  }
  return 0;
}

void CMessages::WM_Close(HWND window) {
  // A close that arrives while the ending screen is up is the same close.
  static bool closing = false;
  if (closing) return;
  closing = true;
  // A sticker still in hand goes back to its sheet rather than onto the saved page.
  g_AnimView.PutBackSticker();
  ShowBitmapDialog(window, BD_QUIT, QuitDialogProc, "EndingScrnDialogBkg");
  g_AnimDoc.ChangePage(2);
  MIDI_MANAGER.StopMIDI();
  // The page window goes before its parent, since DestroyWindow would destroy the child window too
  // and leave this object with a dead handle. The null pointer turns WinMain's later delete into a
  // no-op.
  delete g_pPageWindow;
  g_pPageWindow = nullptr;
  // Leads to WM_DESTROY, whose quit message ends the main loop.
  DestroyWindow(window);
}

void CMessages::WM_Mousemove(HWND window) {
  // The test avoids setting the focus again on each mouse move while the window already has it.
  if (GetFocus() != window) SetFocus(window);
}

void CMessages::WM_Lbuttondown(HWND window) {
  g_Cursor.SetCursorMode(CURSOR_SHOWN);
  SetCursor(g_Cursor.GetArrow());
  // With the mouse captured, the button's release arrives here even if the pointer has left the
  // window by then; WM_Lbuttonup ends the capture.
  SetCapture(window);
}

void CMessages::WM_Lbuttonup(HWND window) {
  (void)window;
  ReleaseCapture();
}

void CMessages::WM_BookNotSaved(HWND window) {
  std::string folder = FirstSaveFailure();
  const std::string::size_type slash = folder.find_last_of("\\/");
  // Cuts the file name off after the last separator of either kind, so C:\Book\page.dat becomes
  // C:\Book. A name without a separator stays whole.
  if (slash != std::string::npos) folder.erase(slash);
  // Names made on a system whose paths use "/" are shown with "/" throughout.
  if (folder.find('/') != std::string::npos)
    for (char& c : folder)
      if (c == '\\') c = '/';
  const std::string text = "The sticker book cannot be saved in the folder " + folder +
                           ". You can go on playing, but a sticker that cannot be saved goes back to its sheet.";
  // The text goes in as an argument, so a percent sign in a folder name is not taken for a format
  // code.
  WriteLog("%s", text.c_str());
  MessageBoxA(window, text.c_str(), "Mosswick", MB_OK | MB_ICONEXCLAMATION);
  SetFocus(window);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return MESSAGES.WM_Create(window, reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_DESTROY:
      // Once the handle is cleared, PostBookNotSaved has no window to post to and does nothing.
      SetMainWindow(NULL);
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      MESSAGES.WM_Paint(window);
      return 0;
    case WM_CLOSE:
      MESSAGES.WM_Close(window);
      return 0;
    case WM_ERASEBKGND:
      // Claims the background is already erased, so Windows does not fill it before each paint and
      // the picture does not flicker.
      return 1;
    case WM_ACTIVATEAPP:
      // The main loop reads this flag to choose between animating and sleeping until the next
      // message.
      g_bAppActive = static_cast<BOOL>(wParam);
      MESSAGES.WM_Activateapp(window, static_cast<BOOL>(wParam), lParam);
      return 0;
    case WM_SETCURSOR:
      SetCursor(g_Cursor.GetArrow());
      return 0;
    case WM_DRAWITEM:
      MESSAGES.WM_Drawitem(static_cast<UINT>(wParam), reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return 1;
    case WM_KEYDOWN:
      MESSAGES.WM_Keydown(window, wParam, lParam);
      return 0;
    case WM_CHAR:
      return 0;
    case WM_COMMAND:
      // The low word of wParam holds the command id, the high word the control's notification
      // code.
      return MESSAGES.WM_Command(window, LOWORD(wParam), HIWORD(wParam));
    case WM_MOUSEMOVE:
      MESSAGES.WM_Mousemove(window);
      return 0;
    case WM_LBUTTONDOWN:
      MESSAGES.WM_Lbuttondown(window);
      return 0;
    case WM_LBUTTONUP:
      MESSAGES.WM_Lbuttonup(window);
      return 0;
    case WM_CREATE_PAGE_WINDOW:
      MESSAGES.WM_CreatePageWindow(window);
      return 0;
    case WM_BOOK_NOT_SAVED:
      MESSAGES.WM_BookNotSaved(window);
      return 0;
    case WM_CREATE_PHASE_CONTROLS:
      if (g_pCurrentPhase) g_pCurrentPhase->CreateControls(window);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
