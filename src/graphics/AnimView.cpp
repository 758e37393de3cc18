/*
 * Draws the document's background and sprites into the off-screen buffer and carries a sticker
 * from peeling to its drop. BeginDrag puts the sprite in hand, OnMouseMove moves it, and the next
 * left press either sticks it or returns it to its sheet; a right press returns it too. The sprite
 * in hand stays in the document's list throughout, so ending a drag leaves it on the page and
 * cancelling one must also remove and delete it.
 */
#include "graphics/AnimView.h"

#include "app/Assert.h"
#include "persistence/StickersUsed.h"

namespace {
const int kCursorShown = 0;
const int kCursorHidden = 2;
// The same value as SOUND_STICK.
const int kStickSound = 2;
}  // namespace

CAnimView g_AnimView(kNoAnimViewLinks);

CAnimView::CAnimView(const CAnimViewLinks& links)
    : m_pDocument(nullptr), m_bDragging(false), m_pCapturedSprite(nullptr), m_nGrabX(0), m_nGrabY(0), m_Links(links) {}

CAnimView::~CAnimView() {}

void CAnimView::SetDocument(CAnimDoc* document) { m_pDocument = document; }

void CAnimView::Render(const RECT* rect) {
  CDIB* buffer = GetBuffer();
  if (!buffer || !m_pDocument) return;
  RECT c;
  CSpriteList& list = m_pDocument->GetSpriteList();
  CDIB* background = m_pDocument->GetBackground();
  if (background) {
    background->GetRect(&c);
    // Clips to the picture: a 320 x 240 background and a rect of (300, 200, 400, 300) leave (300,
    // 200, 320, 240).
    if (rect) IntersectRect(&c, &c, rect);
    // Each pixel written once where every sprite can be composed so; else the background, then each sprite.
    m_Blits.Reset(buffer, c);
    bool listed = true;
    for (CSprite* s = list.Last(); s && listed; s = list.Prev()) listed = s->AddDraw(m_Blits, &c);
    // A refused Compose has written nothing yet, so the slower path below can start afresh with
    // the background.
    if (listed && m_Blits.Compose(background)) return;
    background->Blit(buffer, c.left, c.top, c.right - c.left, c.bottom - c.top, c.left, c.top, COLOUR_KEY_NONE);
  } else if (rect) {
    c = *rect;
  } else {
    buffer->GetRect(&c);
  }
  for (CSprite* s = list.Last(); s; s = list.Prev()) s->Draw(buffer, &c);
}

bool CAnimView::NewBackground(HWND window, const CDIB* picture) {
  if (!CreateBuffer(window, picture)) {
    WriteLog("CAnimView::NewBackground Create failed");
    return false;
  }
  RECT r;
  picture->GetRect(&r);
  AddDirtyRect(r);
  return true;
}

void CAnimView::RedrawAll() {
  if (!m_pDocument || !m_pDocument->GetBackground()) return;
  RECT r;
  m_pDocument->GetBackground()->GetRect(&r);
  AddDirtyRect(r);
  Update(m_Links.pageWindow());
  // Marked again after the update, so the next one also covers the whole page.
  AddDirtyRect(r);
}

void CAnimView::InvalidateSprite(CSprite* sprite) {
  if (!sprite) return;
  RECT r;
  sprite->GetRect(&r);
  sprite->Invalidate(r);
}

void CAnimView::BeginDrag(HWND window, int x, int y, CSprite* sprite) {
  if (!sprite) return;
  m_bDragging = true;
  SetCapture(window);
  m_pCapturedSprite = sprite;
  m_Links.setCursorMode(kCursorHidden);
  sprite->MoveTo(x - sprite->GetWidth() / 2, y - sprite->GetHeight() / 2);
  // The offset is taken after the move and keeps the sprite centred. With the cursor at (100, 80),
  // a 41 x 30 sprite moves to (80, 65) and the offset is (20, 15); a cursor at (110, 90) then puts
  // it at (90, 75).
  m_nGrabX = x - sprite->GetX();
  m_nGrabY = y - sprite->GetY();
}

void CAnimView::OnMouseMove(HWND window, UINT flags, int x, int y) {
  (void)flags;
  if (m_bDragging && m_pCapturedSprite) {
    m_pCapturedSprite->MoveTo(x - m_nGrabX, y - m_nGrabY);
    // The capture lets the cursor leave the window, so it is pulled back to the nearest allowed
    // point: x 900 becomes 844. The point is in client coordinates and SetCursorPos takes screen
    // ones.
    if (x < 0 || x > PAGE_CURSOR_MAX_X || y < 0 || y > PAGE_CURSOR_MAX_Y) {
      POINT p{x < 0 ? 0 : (x > PAGE_CURSOR_MAX_X ? PAGE_CURSOR_MAX_X : x),
              y < 0 ? 0 : (y > PAGE_CURSOR_MAX_Y ? PAGE_CURSOR_MAX_Y : y)};
      ClientToScreen(window, &p);
      SetCursorPos(p.x, p.y);
    }
  }
  if (m_Links.getCursorMode() != kCursorHidden) SetCursor(m_Links.arrow());
}

void CAnimView::OnLButtonDown(HWND window, UINT flags, int x, int y) {
  (void)flags;
  (void)x;
  (void)y;
  StickerOverPosition* stickerPosition = m_Links.newPlacementChecker();
  // Reported as the checks of the AnimView source are.
  if (!stickerPosition || !m_Links.isValidPlacementChecker(stickerPosition))
    DoAssert("(stickerPosition) != NULL && (stickerPosition)->IsValid()", "AnimView", 552);
  bool over = stickerPosition && m_Links.isOverPosition(stickerPosition);
  m_Links.deletePlacementChecker(stickerPosition);
  // Kept in a local because EndDrag clears the captured pointer. It is also null for a press
  // without a drag, which then just resets the cursor and button.
  CSprite* stuck = over ? m_pCapturedSprite : nullptr;
  if (!stuck) {
    ReturnSticker();
    return;
  }
  // Must come before SavePage, which leaves out a sticker still in hand.
  EndDrag(window);
  // The page file first: it says where the sticker is, and a start after a kill between the two
  // writes marks it used from there. A sticker whose page cannot be saved goes back to its sheet.
  if (!m_pDocument || !m_pDocument->SavePage()) {
    InvalidateSprite(stuck);
    RemoveSprite(stuck);
    SetCursor(m_Links.arrow());
    m_Links.releaseStickerButton();
    return;
  }
  m_Links.soundEffect(window, kStickSound);
  StickersUsed* stickersUsed = StickersUsed::Instance();
  if (!IsValidPointer(stickersUsed)) DoAssert("(stickersUsed) != NULL && (stickersUsed)->IsValid()", "AnimView", 574);
  if (stickersUsed) stickersUsed->SetStickerUsed(stuck->GetStickerNumber());
  HWND main = m_Links.mainWindow();
  HDC dc = GetDC(main);
  if (dc) m_Links.drawStickersLeft(dc);
  ReleaseDC(main, dc);
  Update(window);
  // Posted rather than sent, so the window handles it after this handler has returned.
  PostMessageA(window, WM_STICKER_STUCK, 0, 0);
}

void CAnimView::OnRButtonDown(HWND window, UINT flags, int x, int y) {
  (void)window;
  (void)flags;
  (void)x;
  (void)y;
  if (!m_bDragging) return;
  WriteLog("OnRButtonDown: ReleaseCapture");
  PutBackSticker();
}

void CAnimView::PutBackSticker() {
  if (m_bDragging || m_pCapturedSprite) ReturnSticker();
}

// CancelDrag must run first: EndDrag forgets the captured sprite, which would then stay on the
// page. The cursor mode is set here as well because EndDrag returns early when no drag is on.
void CAnimView::ReturnSticker() {
  CancelDrag();
  EndDrag(nullptr);
  m_Links.setCursorMode(kCursorShown);
  SetCursor(m_Links.arrow());
  m_Links.releaseStickerButton();
}

// Releasing the button does nothing: the sticker stays in hand until the next press.
void CAnimView::OnLButtonUp(HWND window, UINT flags, int x, int y) {
  (void)window;
  (void)flags;
  (void)x;
  (void)y;
}

void CAnimView::CancelDrag() {
  if (!m_pCapturedSprite) return;
  // Invalidated while the sprite still exists, so the place it covered gets redrawn.
  InvalidateSprite(m_pCapturedSprite);
  CSprite* sprite = m_pCapturedSprite;
  m_pCapturedSprite = nullptr;
  RemoveSprite(sprite);
}

void CAnimView::EndDrag(HWND window) {
  (void)window;
  if (!m_bDragging) return;
  ReleaseCapture();
  ClipCursor(nullptr);
  m_bDragging = false;
  m_pCapturedSprite = nullptr;
  m_Links.setCursorMode(kCursorShown);
}

void CAnimView::RemoveSprite(CSprite* sprite) {
  if (!m_pDocument || !sprite) return;
  // Deleted only when Remove reports that it took the sprite from this document's list.
  if (m_pDocument->GetSpriteList().Remove(sprite)) delete sprite;
}

void CAnimView::DeleteAllSprites() {
  if (!m_pDocument) return;
  // The sticker in hand is in the list too, so the drag must end before the loop deletes it. The
  // background stays.
  PutBackSticker();
  CSpriteList& list = m_pDocument->GetSpriteList();
  while (CSprite* s = list.First()) {
    InvalidateSprite(s);
    RemoveSprite(s);
  }
}
