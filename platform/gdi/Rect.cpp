// Rectangle arithmetic: right and bottom are exclusive.
#include <algorithm>

#include "tsy_gdi.h"

namespace {
// Computes on plain rectangles with no lock or shared state. A rectangle with no width or height,
// or with crossed edges, counts as empty, and operations that produce an empty result store all
// zeros and return FALSE. Results are built before the destination is written, so it may be one of
// the sources.
bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }
}  // namespace

BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
  if (!lprc) return FALSE;
  *lprc = RECT{xLeft, yTop, xRight, yBottom};
  return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT lprc) { return SetRect(lprc, 0, 0, 0, 0); }

BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT* lprcSrc) {
  if (!lprcDst || !lprcSrc) return FALSE;
  *lprcDst = *lprcSrc;
  return TRUE;
}

// A null source is treated as empty and zeroes the destination, unlike in UnionRect, which leaves
// it alone.
BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
  if (!lprcDst) return FALSE;
  if (!a || !b || Empty(*a) || Empty(*b)) {
    SetRectEmpty(lprcDst);
    return FALSE;
  }
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (Empty(r)) {
    SetRectEmpty(lprcDst);
    return FALSE;
  }
  *lprcDst = r;
  return TRUE;
}

BOOL WINAPI UnionRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
  if (!lprcDst || !a || !b) return FALSE;
  bool ea = Empty(*a), eb = Empty(*b);
  if (ea && eb) {
    SetRectEmpty(lprcDst);
    return FALSE;
  }
  // An empty rectangle must not take part: joining {0,0,0,0} to {10,10,20,20} would stretch the
  // result to the origin.
  if (ea) {
    *lprcDst = *b;
  } else if (eb) {
    *lprcDst = *a;
  } else {
    *lprcDst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

// The result must be one rectangle, so b is cut off only where it covers a whole side of a.
// {0,0,100,50} minus {60,0,200,50} overlaps in {60,0,100,50} and leaves {0,0,60,50}. A corner, a
// hole or a middle band leaves a unchanged.
BOOL WINAPI SubtractRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
  if (!lprcDst || !a || !b) return FALSE;
  RECT r = *a;
  RECT i;
  if (IntersectRect(&i, a, b)) {
    if (i.left == r.left && i.right == r.right) {  // a full-width band
      // If b covers a entirely, this moves top down to bottom, and the empty check below zeroes
      // the result.
      if (i.top == r.top)
        r.top = i.bottom;
      else if (i.bottom == r.bottom)
        r.bottom = i.top;
    } else if (i.top == r.top && i.bottom == r.bottom) {  // a full-height band
      if (i.left == r.left)
        r.left = i.right;
      else if (i.right == r.right)
        r.right = i.left;
    }
  }
  *lprcDst = r;
  if (Empty(r)) {
    SetRectEmpty(lprcDst);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy) {
  if (!lprc) return FALSE;
  lprc->left += dx;
  lprc->right += dx;
  lprc->top += dy;
  lprc->bottom += dy;
  return TRUE;
}

// Moves each side, so the width changes by 2 * dx. Negative values shrink and can cross the edges,
// which then counts as empty.
BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy) {
  if (!lprc) return FALSE;
  lprc->left -= dx;
  lprc->right += dx;
  lprc->top -= dy;
  lprc->bottom += dy;
  return TRUE;
}

BOOL WINAPI PtInRect(const RECT* lprc, POINT pt) {
  if (!lprc) return FALSE;
  // In {0,0,10,10} the point (9,9) is inside and (10,10) is not, so adjoining rectangles never
  // share a point.
  return pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}

BOOL WINAPI IsRectEmpty(const RECT* lprc) { return !lprc || Empty(*lprc); }

// Compares edges only: two empty rectangles at different places are not equal.
BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
  if (!a || !b) return FALSE;
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
