/*
 * Runs the opening screen: it loads and paints the title and pattern, and puts up the start button
 * until DestroyControls removes it. The sticker methods are empty because this screen has no
 * sticker buttons.
 */
#include "play/OpeningPhase.h"

#include "app/CommandIds.h"
#include "persistence/FileNames.h"
#include "play/ButtonSet.h"
#include "ui/Subclass.h"

COpeningPhase OpeningPhase;

namespace {

SpriteSheetInfo g_StartButtonInfo[1];

}  // namespace

COpeningPhase::COpeningPhase() {
  m_Title.SetInfo(&g_TitleInfo);
  m_Pattern.SetInfo(&g_BackgroundInfo);
  SetOpeningPictures(&m_Title, &m_Pattern);
}

// Withdraws the pointers handed over in the constructor before the two pictures they point to are
// destroyed.
COpeningPhase::~COpeningPhase() { SetOpeningPictures(nullptr, nullptr); }

void COpeningPhase::LoadArt(HWND window) {
  m_Title.LoadSection(window);
  m_Pattern.LoadSection(window);
}

void COpeningPhase::Paint(HDC dc) { DrawOpeningScreen(dc); }

void COpeningPhase::CreateControls(HWND window) {
  g_StartButtonInfo[0] = SpriteSheetInfo{2, g_StartButtonTiles, g_StartButtonName};
  g_StartButtons.LoadImages(g_StartButtonInfo, window);
  g_StartButtons.CreateButtons(window, g_StartButtonTable);
  // Must follow CreateButtons, which fills in the handles that are subclassed here.
  g_StartButtons.AttachSubclass();
  InvalidateClient(window);
}

void COpeningPhase::DestroyControls() { g_StartButtons.DestroyButtons(); }

void COpeningPhase::DrawItem(DRAWITEMSTRUCT* item, UINT id) {
  if (!item) return;
  // The start button's own id gives image 0, the only one in the group.
  g_StartButtons.DrawButtonImage(item->hDC, (item->itemState & ODS_SELECTED) ? BUTTON_PRESSED : BUTTON_NORMAL,
                                 static_cast<int>(id) - IDM_START);
}

void COpeningPhase::DrawStickerButton(DRAWITEMSTRUCT*, UINT, int) {}

void COpeningPhase::ReleaseStickerButton() {}
