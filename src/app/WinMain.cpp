// Entry point, start-up, the main loop and shut-down.
#include "win32.h"

#include "app/AnimViewLinks.h"
#include "app/Application.h"
#include "app/Assert.h"
#include "app/SingleInstance.h"
#include "app/WM_Messages.h"
#include "audio/MidiManager.h"
#include "graphics/AnimDoc.h"
#include "graphics/AnimView.h"
#include "persistence/FileNames.h"
#include "play/ButtonSet.h"
#include "play/ChildWindow.h"
#include "play/StickerOverPosition.h"
#include "ui/BitmapDialog.h"

namespace {

// Serves both as the window class and as the class name given to the instance check, so the two
// cannot drift apart.
const char kClassName[] = "TSYClass05";
const char kUniqueId[] = "{5E0C2A17-93D4-4B8E-A6F1-0D7B3C9E4A21}";
const int kScreenWidth = 1024;
const int kScreenHeight = 768;

// Asks for the window at the time of the assertion, so the owner is null before the window exists
// and after it is destroyed.
HWND AssertOwner() { return GetMainWindow(); }

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  (void)hPrevInstance;
  (void)lpCmdLine;
  // The calls the lower libraries make upward.
  LinkAnimView();
  LinkButtonSubclasses();
  // Comes before any window, page or music is set up, so a second copy leaves with nothing to
  // undo.
  if (!g_SingleInstance.CheckFirstInstance(kClassName, kUniqueId)) return 0;

  SetAssertOwner(AssertOwner);
  CApplication* application = new CApplication(MainWindowProc, kClassName, "Tessaly 5", hInstance, nCmdShow, 100,
                                               kScreenWidth, kScreenHeight, WS_POPUP);
  g_pApplication = application;
  // The handle is null when WM_Create returned -1, for instance because a needed file is missing.
  if (!application->getHWnd()) {
    WriteLog("No handle was created.");
    g_pApplication = nullptr;
    delete application;
    return 0;
  }

  HWND window = application->getHWnd();
  g_SingleInstance.SetSharedWindow(window);
  WriteLog("hGlobal %i  CApplication->getHWnd() %i",
           static_cast<int>(reinterpret_cast<INT_PTR>(g_SingleInstance.GetSharedWindow())),
           static_cast<int>(reinterpret_cast<INT_PTR>(window)));

  // View and document are linked to each other before the first page is loaded into the document.
  g_AnimView.SetDocument(&g_AnimDoc);
  g_AnimDoc.SetView(&g_AnimView);
  StickerOverPosition::SetViewAndDoc(&g_AnimView, &g_AnimDoc);

  g_AnimDoc.LoadPage(window, g_PageBackgroundNames[g_PageSelector.GetPage()], g_CornerPieces);
  g_AnimDoc.LoadSavedPage();

  MIDI_MANAGER.InitializedMIDI(g_MusicFileNames);
  // Set after the first initialization. A WM_ACTIVATEAPP that arrives during window creation
  // therefore just records the active state, and the call above starts the music from it.
  MIDI_MANAGER.initialized = 1;
  WriteLog("MidiManager.InitializedMIDI() ******;");

  InitDialogTables();

  WriteLog("%s", "");
  WriteLog("------------------Beginning of Message Loop------------------");
  WriteLog("%s", "");

  MSG message;
  for (;;) {
    // The message is only looked at here and stays in the queue, so GetMessageA below returns at
    // once. It returns 0 for WM_QUIT, which ends the loop.
    if (PeekMessageA(&message, NULL, 0, 0, PM_NOREMOVE)) {
      if (!GetMessageA(&message, NULL, 0, 0)) break;
      TranslateMessage(&message);
      DispatchMessageA(&message);
      continue;
    }
    if (g_bAppActive) {
      // Runs when no message is waiting. The short sleep afterwards keeps the loop from occupying
      // a whole processor core.
      if (MESSAGES.m_nPhase == PHASE_PLAYING && g_pPageWindow) g_AnimView.Update(g_pPageWindow->getHWnd());
      Sleep(10);
    } else {
      // While another program is active the thread blocks until a message arrives, so nothing is
      // animated in the background.
      WaitMessage();
    }
  }

  WriteLog("%s", "");
  WriteLog("------------------End of Message Loop------------------");
  WriteLog("%s", "");

  // The window may have gone without WM_CLOSE (Cancel in an assertion box).
  delete g_pPageWindow;
  g_pPageWindow = nullptr;
  // Cleared so that another process no longer reads the handle of a window that is gone.
  g_SingleInstance.SetSharedWindow(NULL);
  g_pApplication = nullptr;
  delete application;
  return 0;
}
