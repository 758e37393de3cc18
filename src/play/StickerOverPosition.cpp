#include "play/StickerOverPosition.h"

#include "graphics/AnimDoc.h"
#include "graphics/AnimView.h"
#include "persistence/StickersUsed.h"

// Page numbers 11 and 12 are the two pages of this book; the others belong to other books of the set.
const StickerPosition g_StickerPositions[224] = {
    {23, 430, 149}, {6, 410, 45}, {17, 643, 138}, {24, 373, 415},
    {6, 713, 438}, {15, 673, 279}, {22, 35, 438}, {4, 482, 405},
    {13, 261, 340}, {20, 59, 469}, {2, 166, 65}, {9, 386, 248},
    {18, 258, 202}, {25, 562, 60}, {7, 593, 135}, {16, 19, 382},
    {23, 227, 216}, {5, 292, 101}, {14, 404, 89}, {21, 79, 79},
    {3, 638, 324}, {10, 461, 72}, {19, 141, 8}, {1, 11, 115},
    {8, 226, 92}, {17, 176, 156}, {24, 327, 109}, {6, 558, 456},
    {15, 700, 328}, {11, 428, 187}, {4, 215, 101}, {13, 713, 108},
    {20, 398, 160}, {11, 525, 310}, {9, 28, 192}, {11, 206, 251},
    {25, 430, 92}, {7, 155, 143}, {16, 72, 177}, {23, 314, 426},
    {5, 623, 308}, {12, 292, 20}, {21, 9, 313}, {3, 700, 370},
    {10, 352, 41}, {19, 323, 189}, {1, 319, 254}, {8, 719, 169},
    {17, 195, 254}, {24, 489, 368}, {11, 90, 137}, {15, 186, 37},
    {22, 268, 19}, {4, 372, 440}, {13, 419, 17}, {20, 568, 411},
    {2, 434, 195}, {9, 391, 304}, {18, 15, 239}, {25, 53, 370},
    {7, 191, 327}, {16, 207, 68}, {23, 257, 427}, {5, 479, 184},
    {14, 530, 189}, {11, 730, 172}, {3, 543, 136}, {10, 479, 63},
    {19, 609, 391}, {1, 382, 448}, {8, 308, 26}, {12, 48, 177},
    {24, 449, 54}, {6, 219, 182}, {15, 531, 320}, {22, 377, 83},
    {12, 163, 109}, {13, 354, 149}, {20, 725, 287}, {2, 100, 167},
    {11, 712, 302}, {18, 708, 170}, {25, 319, 98}, {7, 86, 328},
    {16, 158, 377}, {23, 711, 166}, {5, 501, 90}, {14, 55, 49},
    {21, 621, 281}, {3, 421, 24}, {10, 249, 387}, {19, 614, 184},
    {1, 262, 241}, {8, 672, 223}, {17, 155, 36}, {24, 659, 24},
    {6, 511, 179}, {15, 218, 74}, {22, 583, 75}, {4, 651, 467},
    {12, 677, 370}, {20, 429, 62}, {2, 178, 230}, {9, 387, 84},
    {12, 368, 380}, {12, 433, 183}, {7, 66, 440}, {16, 436, 158},
    {23, 150, 240}, {5, 641, 444}, {12, 572, 454}, {21, 179, 275},
    {3, 470, 257}, {10, 711, 381}, {19, 331, 253}, {1, 286, 157},
    {8, 487, 214}, {17, 156, 65}, {24, 392, 428}, {6, 550, 99},
    {15, 648, 263}, {22, 352, 100}, {4, 97, 259}, {13, 284, 271},
    {20, 567, 452}, {2, 520, 192}, {9, 70, 410}, {18, 370, 363},
    {25, 607, 347}, {7, 41, 396}, {16, 319, 194}, {23, 578, 368},
    {5, 690, 151}, {14, 503, 143}, {21, 713, 374}, {3, 306, 182},
    {10, 671, 99}, {19, 600, 444}, {1, 17, 250}, {8, 566, 404},
    {17, 262, 174}, {24, 693, 148}, {6, 480, 155}, {15, 518, 339},
    {22, 695, 416}, {4, 371, 186}, {13, 286, 337}, {20, 359, 385},
    {2, 424, 187}, {9, 182, 453}, {18, 710, 238}, {25, 379, 179},
    {7, 536, 80}, {16, 548, 93}, {23, 209, 436}, {5, 376, 445},
    {14, 494, 152}, {21, 714, 48}, {3, 692, 381}, {10, 432, 95},
    {19, 637, 407}, {1, 600, 272}, {8, 687, 223}, {17, 315, 327},
    {24, 572, 404}, {6, 658, 146}, {15, 34, 108}, {22, 169, 308},
    {4, 457, 327}, {13, 671, 100}, {20, 230, 396}, {2, 708, 100},
    {9, 652, 375}, {18, 48, 249}, {25, 237, 92}, {7, 61, 464},
    {16, 142, 64}, {23, 330, 100}, {5, 500, 107}, {14, 567, 26},
    {21, 431, 246}, {3, 365, 202}, {10, 684, 321}, {19, 79, 310},
    {1, 215, 129}, {8, 741, 470}, {17, 388, 8}, {24, 364, 215},
    {6, 291, 446}, {15, 425, 451}, {22, 123, 360}, {4, 566, 199},
    {13, 42, 289}, {20, 634, 162}, {2, 103, 159}, {9, 564, 270},
    {18, 353, 305}, {25, 306, 188}, {7, 138, 222}, {16, 425, 424},
    {23, 583, 336}, {5, 557, 197}, {14, 484, 80}, {21, 166, 313},
    {3, 397, 296}, {10, 494, 109}, {19, 142, 319}, {1, 99, 187},
    {8, 683, 8}, {17, 397, 63}, {24, 339, 297}, {6, 635, 284},
    {15, 150, 174}, {22, 650, 456}, {4, 583, 200}, {13, 445, 229},
    {20, 237, 260}, {2, 304, 253}, {9, 731, 202}, {18, 399, 445},
    {25, 168, 313}, {7, 614, 141}, {16, 314, 262}, {23, 263, 220},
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
  if (spriteIndex < STICKER01_01 || spriteIndex >= NUMBEROFSTICKERGRAPHICS) return false;
  const int x = pCapturedSprite->GetX(), y = pCapturedSprite->GetY();
  const StickerPosition& place = g_StickerPositions[spriteIndex];
  const int left = place.x - STICKER_PLACE_TOLERANCE, right = place.x + STICKER_PLACE_TOLERANCE;
  const int top = place.y - STICKER_PLACE_TOLERANCE, bottom = place.y + STICKER_PLACE_TOLERANCE;
  if (PageIndexOfPageNumber(place.page) == g_PageSelector.GetPage() && left < x && x < right && top < y &&
      y < bottom) {
    pCapturedSprite->MoveTo(place.x, place.y);
    return true;
  }
  return false;
}
