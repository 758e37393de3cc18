// The placement rule: a dropped sticker sticks when it lies within 20 pixels of its place on the page shown.
#pragma once

#include <cstdint>

#include "app/Assert.h"
#include "persistence/StickersUsed.h"

class CAnimView;
class CAnimDoc;

const int STICKER_PLACE_TOLERANCE = 20;
// The page index no page of this book has.
const int NO_PAGE_INDEX = 26;

// Where a sticker belongs: a book page number (1 to 25) and its top-left corner on that page.
struct StickerPosition {
  int32_t page;
  int32_t x;
  int32_t y;
};

// One entry per sticker index 0 to 223.
extern const StickerPosition g_StickerPositions[224];

// Page number 11 is page index 0, 12 is index 1; every other number gives NO_PAGE_INDEX.
int PageIndexOfPageNumber(int pageNumber);

class StickerOverPosition : public IValid {
 public:
  StickerOverPosition();
  bool IsValid() const override;
  virtual ~StickerOverPosition();

  static void SetViewAndDoc(CAnimView* view, CAnimDoc* doc);
  // True when the dragged sticker sticks; it has then been moved exactly onto its place.
  bool IsOverPosition();

  static CAnimView* animView;
  static CAnimDoc* animDoc;
};
