/*
 * Decides whether a dragged sticker has reached its place. IsOverPosition takes the captured
 * sprite from the view, looks up its number in the table and, when page and distance match, snaps
 * the sprite to the exact spot. SetViewAndDoc must fill the static pointers first; they are shared
 * by all instances, and without a view the answer is false.
 */
#include "play/StickerOverPosition.h"

#include "graphics/AnimDoc.h"
#include "graphics/AnimView.h"
#include "persistence/StickersUsed.h"

// Page numbers 11 and 12 are the two pages of this book; the others belong to other books of the set.
const StickerPosition g_StickerPositions[224] = {
#include "play/StickerPositions.inc"
};

static_assert(sizeof(g_StickerPositions) / sizeof(g_StickerPositions[0]) == NUMBEROFSTICKERGRAPHICS,
              "one place per sticker");

CAnimView* StickerOverPosition::animView = nullptr;
CAnimDoc* StickerOverPosition::animDoc = nullptr;

int PageIndexOfPageNumber(int pageNumber) {
  if (pageNumber == 11) return 0;
  if (pageNumber == 12) return 1;
  return NO_PAGE_INDEX;
}

StickerOverPosition::StickerOverPosition() {}

StickerOverPosition::~StickerOverPosition() {}

bool StickerOverPosition::IsValid() const { return animView != nullptr && animDoc != nullptr; }

void StickerOverPosition::SetViewAndDoc(CAnimView* view, CAnimDoc* doc) {
  if (!view) DoAssert("animView", __FILE__, __LINE__);  // the checks name the members they fill
  if (!doc) DoAssert("animDoc", __FILE__, __LINE__);
  animView = view;
  animDoc = doc;
}

bool StickerOverPosition::IsOverPosition() {
  if (!animView || !animView->IsDragging()) return false;
  CSprite* pCapturedSprite = animView->GetCapturedSprite();
  ASSERT(pCapturedSprite);
  if (!pCapturedSprite) return false;
  int spriteIndex = pCapturedSprite->GetStickerNumber();
  ASSERT(spriteIndex >= STICKER01_01 && spriteIndex < NUMBEROFSTICKERGRAPHICS);
  // Keeps the table lookup below within its bounds.
  if (spriteIndex < STICKER01_01 || spriteIndex >= NUMBEROFSTICKERGRAPHICS) return false;
  const int x = pCapturedSprite->GetX(), y = pCapturedSprite->GetY();
  const StickerPosition& place = g_StickerPositions[spriteIndex];
  const int left = place.x - STICKER_PLACE_TOLERANCE, right = place.x + STICKER_PLACE_TOLERANCE;
  const int top = place.y - STICKER_PLACE_TOLERANCE, bottom = place.y + STICKER_PLACE_TOLERANCE;
  // Both bounds are exclusive: for a place at x 100, 81 to 119 sticks, while 80 and 120 do not. A
  // sticker of another book maps to NO_PAGE_INDEX, so it matches no page here.
  if (PageIndexOfPageNumber(place.page) == g_PageSelector.GetPage() && left < x && x < right && top < y && y < bottom) {
    pCapturedSprite->MoveTo(place.x, place.y);
    return true;
  }
  return false;
}
