/*
 * Runs the playing screen: it chooses the look of the buttons, changes sheets and peels stickers.
 * PeelSticker remembers the pressed button and starts a drag in g_AnimView; when the sticker
 * sticks, the page window calls ReleaseStickerButton. The current sheet together with a button id
 * decides which sticker is meant, and the StickersUsed record decides whether it can still be
 * taken. Button images are loaded by LoadButtonImages, apart from CreateControls.
 */
#include "play/PlayingPhase.h"

#include "app/Assert.h"
#include "audio/SoundEffect.h"
#include "graphics/AnimDoc.h"
#include "graphics/AnimView.h"
#include "persistence/FileNames.h"
#include "persistence/Initialization.h"
#include "persistence/StickersUsed.h"
#include "play/ButtonSet.h"
#include "play/ChildWindow.h"
#include "ui/BitmapDialog.h"

CPlayingPhase PlayingPhase;

namespace {

SpriteSheetInfo g_MenuButtonInfo[6];
SpriteSheetInfo g_SheetButtonInfo[8];
SpriteSheetInfo g_StickerButtonInfo[NUMBEROFSTICKERGRAPHICS];

// BM_SETSTATE makes an owner-drawn button redraw only when its pushed state changes; the methods
// below use it to force a draw.
void SetButtonState(HWND button, BOOL pushed) {
  if (button) SendMessageA(button, BM_SETSTATE, pushed, 0);
}

}  // namespace

CPlayingPhase::CPlayingPhase()
    : m_nCurrentSheet(IDM_SHEET_FIRST), m_nFocusedSheet(NO_BUTTON), m_nSheetHover(0), m_nPressedSticker(NO_BUTTON) {
  m_Pictures[0].SetInfo(&g_HorizontalStripsInfo);
  m_Pictures[1].SetInfo(&g_VerticalStripsInfo);
  m_Pictures[2].SetInfo(&g_PageMarksInfo);
  m_Pictures[3].SetInfo(&g_NumbersInfo);
  m_Pictures[4].SetInfo(&g_CounterLabelsInfo);
  SetPlayingPictures(m_Pictures);
}

CPlayingPhase::~CPlayingPhase() { SetPlayingPictures(nullptr); }

void CPlayingPhase::LoadArt(HWND window) {
  for (CTiledBitmap& picture : m_Pictures) picture.LoadSection(window);
}

void CPlayingPhase::LoadButtonImages(HWND window) {
  const TileRect* menuTiles[6] = {g_QuitButtonTiles,  g_SmallButtonTiles, g_ClearAllButtonTiles,
                                  g_SmallButtonTiles, g_SmallButtonTiles, g_SmallButtonTiles};
  for (int i = 0; i < 6; ++i) g_MenuButtonInfo[i] = SpriteSheetInfo{2, menuTiles[i], g_CommandButtonNames[i]};
  for (int i = 0; i < 8; ++i) g_SheetButtonInfo[i] = SpriteSheetInfo{2, g_SheetButtonTiles, g_SheetButtonNames[i]};
  // The stickers of all sheets are loaded at once, so SelectSheet has nothing to load.
  for (int i = 0; i < NUMBEROFSTICKERGRAPHICS; ++i)
    g_StickerButtonInfo[i] = SpriteSheetInfo{5, g_StickerButtonTiles, g_StickerButtonNames[i]};
  g_MenuButtons.LoadImages(g_MenuButtonInfo, window);
  g_SheetButtons.LoadImages(g_SheetButtonInfo, window);
  g_StickerButtons.LoadImages(g_StickerButtonInfo, window);
}

void CPlayingPhase::Paint(HDC dc) {
  DrawPlayingFrame(dc);
  g_AnimView.RedrawAll();
}

void CPlayingPhase::CreateControls(HWND window) {
  g_MenuButtons.CreateButtons(window, g_MenuButtonTable);
  g_MenuButtons.AttachSubclass();
  g_SheetButtons.CreateButtons(window, g_SheetButtonTable);
  g_SheetButtons.AttachSubclass();
  g_StickerButtons.CreateButtons(window, g_StickerButtonTable);
  g_StickerButtons.AttachSubclass();
  InvalidateClient(window);
}

void CPlayingPhase::DestroyControls() {}

void CPlayingPhase::DrawItem(DRAWITEMSTRUCT* item, UINT id) {
  if (!item) return;
  // Sticker ids match neither range: those buttons are drawn by DrawStickerButton through the link
  // made in LinkButtonSubclasses.
  if (id >= IDM_QUIT && id < IDM_SHEET_FIRST) {
    g_MenuButtons.DrawButtonImage(item->hDC, (item->itemState & ODS_SELECTED) ? BUTTON_PRESSED : BUTTON_NORMAL,
                                  static_cast<int>(id) - IDM_QUIT);
  } else if (id >= IDM_SHEET_FIRST && id < IDM_STICKER_FIRST) {
    DrawSheetButton(item, id);
  }
}

void CPlayingPhase::DrawSheetButton(DRAWITEMSTRUCT* item, UINT id) {
  const int image = static_cast<int>(id - IDM_SHEET_FIRST);
  // -1 means leave the button as it looks now. The order of the tests matters: gaining the focus
  // comes first, then the focused button follows the hover. If the focused sheet is also the
  // current one and the hover is 0, nothing is drawn.
  int state = -1;
  if (item->itemAction == ODA_FOCUS && (item->itemState & ODS_FOCUS)) {
    state = BUTTON_PRESSED;
    m_nFocusedSheet = id;
  } else if (id == m_nFocusedSheet) {
    if (m_nSheetHover == 1)
      state = BUTTON_PRESSED;
    else if (m_nSheetHover == 0 && id != m_nCurrentSheet)
      state = BUTTON_RESET;
  } else if (item->itemAction == ODA_SELECT && item->itemState == ODS_SELECTED) {
    // SelectSheet causes this draw on the sheet being left while it is still current, so the test
    // must come before the one for the current sheet.
    state = BUTTON_RESET;
  } else if (item->itemAction == ODA_DRAWENTIRE && item->itemState == ODS_SELECTED) {
    state = BUTTON_RESET;
  } else if (id != m_nCurrentSheet && item->itemAction == ODA_DRAWENTIRE && item->itemState == 0) {
    state = BUTTON_RESET;
  } else if (id == m_nCurrentSheet) {
    state = BUTTON_PRESSED;
  }
  if (state >= 0) g_SheetButtons.DrawButtonImage(item->hDC, state, image);
}

void CPlayingPhase::DrawStickerButton(DRAWITEMSTRUCT* item, UINT id, int state) {
  if (!item) return;
  const int index = StickerIndexOf(m_nCurrentSheet, id);
  StickersUsed* stickersUsed = StickersUsed::Instance();
  ASSERT_VALID(stickersUsed);
  // The record overrides the state passed in. An index outside 0 to 223 gives -1, which also
  // counts as used, and DrawButtonImage then ignores it.
  if (stickersUsed && stickersUsed->GetStickerUsed(index))
    state = BUTTON_USED;
  else if (item->itemAction == ODA_SELECT && item->itemState == ODS_SELECTED)
    state = BUTTON_RESET;
  g_StickerButtons.DrawButtonImage(item->hDC, state, index);
}

void CPlayingPhase::ReleaseStickerButton() {
  // Pushing the button draws it as selected, which DrawStickerButton turns into the used look if
  // the sticker has stuck, or the reset look if it has not.
  if (m_nPressedSticker != NO_BUTTON) SetButtonState(g_StickerButtons.FindButton(m_nPressedSticker), TRUE);
  m_nPressedSticker = NO_BUTTON;
}

void CPlayingPhase::RedrawStickerButtons() {
  for (int i = 0; i < g_StickerButtons.GetButtonCount(); ++i) {
    HWND button = g_StickerButtons.GetButton(i);
    // A button already pushed ignores the first message, so FALSE then TRUE makes sure that the
    // last one is a change. Each button thus ends with a selected draw that shows it as used or
    // reset.
    SetButtonState(button, TRUE);
    SetButtonState(button, FALSE);
    SetButtonState(button, TRUE);
  }
}

void CPlayingPhase::SelectSheet(HWND window, UINT id) {
  if (id == m_nCurrentSheet) return;
  // A sticker in hand belongs to the sheet being left.
  g_AnimView.PutBackSticker();
  SoundEffect select(window, SOUND_SELECT);
  SetButtonState(g_SheetButtons.FindButton(m_nCurrentSheet), TRUE);
  // Must be set before the redraw below, since DrawStickerButton works out each sticker from the
  // current sheet.
  m_nCurrentSheet = id;
  ReleaseStickerButton();
  RedrawStickerButtons();
}

void CPlayingPhase::PeelSticker(HWND window, UINT id) {
  const int index = StickerIndexOf(m_nCurrentSheet, id);
  StickersUsed* stickersUsed = StickersUsed::Instance();
  ASSERT_VALID(stickersUsed);
  // Also stops an index outside the stickers, for which the record gives -1, before it reaches the
  // picture names.
  if (stickersUsed && stickersUsed->GetStickerUsed(index)) return;
  // One sticker in hand at a time: one still carried goes back to its sheet first.
  g_AnimView.PutBackSticker();

  if (m_nPressedSticker != NO_BUTTON && m_nPressedSticker != id) {
    SetButtonState(g_StickerButtons.FindButton(m_nPressedSticker), TRUE);
    WriteLog("Sticker2: Button pressed %i PlayingPhase.GetStkrBtnPressed() %i", id, m_nPressedSticker);
  }
  m_nPressedSticker = id;

  SoundEffect peel(window, SOUND_PEEL);

  // Shown once: the flag is cleared and written to the options at once, so that the next start
  // knows of it.
  if (CInitialization::ms_ShowNewStickerHelp) {
    ShowBitmapDialog(window, BD_OK, OkDialogProc, "NewStkrDialogBkg");
    CInitialization::ms_ShowNewStickerHelp = 0;
    CInitialization options;
    options.WriteOptions();
  }

  if (!g_pPageWindow) return;
  HWND page = g_pPageWindow->getHWnd();
  POINT mouse;
  // Read after the help dialog, as the mouse may have moved while it was open. Page coordinates
  // can be negative here: a click at 45, 139 in the main window is -45, 49 on the page, whose
  // corner is at 90, 90.
  GetCursorPos(&mouse);
  ScreenToClient(page, &mouse);
  CSprite* sprite = g_AnimDoc.AddSticker(g_StickerPictureNames[index], index, mouse);
  // Without a sprite no drag begins.
  if (sprite) g_AnimView.BeginDrag(page, mouse.x, mouse.y, sprite);
}

// Makes a key look like a click: the menu button shows pushed for 125 ms, then its command is
// posted and runs after this method has returned. Ignored while a sticker button is pressed or a
// sticker is being dragged.
void CPlayingPhase::PressKeyButton(HWND window, UINT id) {
  if (m_nPressedSticker != NO_BUTTON || g_AnimView.IsDragging()) return;
  HWND button = g_MenuButtons.FindButton(id);
  SetButtonState(button, TRUE);
  Sleep(125);
  SetButtonState(button, FALSE);
  PostMessageA(window, WM_COMMAND, id, 0);
}
