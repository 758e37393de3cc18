#include "play/OpeningPhase.h"

#include "play/ButtonSet.h"
#include "ui/Subclass.h"

COpeningPhase OpeningPhase;

namespace {

const RECT kStartTiles[2] = {{0, 0, 124, 50}, {0, 50, 124, 50}};
SpriteSheetInfo g_StartButtonInfo[1];

}  // namespace

COpeningPhase::COpeningPhase() {
  m_Title.SetInfo(&TITLE_INFO);
  m_Pattern.SetInfo(&PATTERN_INFO);
  SetOpeningPictures(&m_Title, &m_Pattern);
}

COpeningPhase::~COpeningPhase() { SetOpeningPictures(nullptr, nullptr); }

void COpeningPhase::LoadArt(HWND window) {
  m_Title.LoadSection(window);
  m_Pattern.LoadSection(window);
}

void COpeningPhase::Paint(HDC dc) { DrawOpeningScreen(dc); }

void COpeningPhase::CreateControls(HWND window) {
  SetSheetInfo(g_StartButtonInfo[0], 2, kStartTiles, START_BUTTON_NAME);
  g_StartButtons.LoadImages(g_StartButtonInfo, window);
  g_StartButtons.CreateButtons(window, g_StartButtonTable);
  g_StartButtons.AttachSubclass();
  InvalidateClient(window);
}

void COpeningPhase::DestroyControls() { g_StartButtons.DestroyButtons(); }

void COpeningPhase::DrawItem(DRAWITEMSTRUCT* item, UINT id) {
  if (!item) return;
  g_StartButtons.DrawButtonImage(item->hDC, (item->itemState & ODS_SELECTED) ? BUTTON_PRESSED : BUTTON_NORMAL,
                                 static_cast<int>(id) - 1000);
}

void COpeningPhase::DrawStickerButton(DRAWITEMSTRUCT*, UINT, int) {}

void COpeningPhase::ReleaseStickerButton() {}
