#include "play/ClearAll.h"

#include "app/Assert.h"
#include "audio/SoundEffect.h"
#include "graphics/AnimDoc.h"
#include "graphics/AnimView.h"
#include "graphics/TiledBitmap.h"
#include "persistence/StickersUsed.h"
#include "play/DeleteAll.h"
#include "play/PlayingPhase.h"
#include "ui/BitmapDialog.h"

INT_PTR ClearAllStickers(HWND window) {
  StickersUsed* stickersUsed = StickersUsed::Instance();
  ASSERT_VALID(stickersUsed);
  if (!stickersUsed) return 1;
  if (stickersUsed->GetStickersLeft() == NUMBEROFSTICKERGRAPHICS) return 1;

  INT_PTR answer = ShowBitmapDialog(window, BD_YESNO, YesNoDialogProc, "ClearAllDialogBkg");
  // Only a Yes clears: a dialog that could not be shown asked nobody.
  if (answer != IDOK) return answer;

  // Without the mark nothing is cleared: a kill from here on ends as cleared or not cleared, never between.
  if (!stickersUsed->BeginClearAll()) return answer;
  SoundEffect clear(window, SOUND_CLEAR);
  g_AnimView.DeleteAllSprites();
  {
    CDeleteAll deleteAll;
    ASSERT_VALID(&deleteAll);
    // The files first, so that the page shown is read back empty whatever else fails.
    const bool emptied = deleteAll.ClearPageFiles();
    g_AnimDoc.ChangePage(2);
    stickersUsed->ClearStickersUsed();
    // A page that could not be emptied keeps the mark: the next start empties it.
    if (emptied) stickersUsed->EndClearAll();
    PlayingPhase.RedrawStickerButtons();

    HDC dc = GetDC(window);
    if (dc) {
      DrawStickersLeft(dc);
      ReleaseDC(window, dc);
    }
  }
  return answer;
}
