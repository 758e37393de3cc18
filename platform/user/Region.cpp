// Rectangles and regions: lists of rectangles that do not overlap.
#include <algorithm>
#include "UserState.h"

namespace tsy::user::detail {

// Provides rectangle arithmetic and the Region operations that painting and clipping rest on.
// Rectangles include their left and top edges but not the right and bottom ones, so neighbours can
// touch without sharing a pixel. A Region holds a plain list, and Add relies on Subtract to keep
// its entries from overlapping.
bool RectEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

RECT RectAnd(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Rectangles that do not meet give all zeros rather than a reversed rectangle.
  if (RectEmpty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

bool PointIn(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Equal edges count as contained, so adding the same rectangle twice changes nothing.
static bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

void Region::Add(const RECT& r) {
  if (RectEmpty(r)) return;
  for (const RECT& e : rects_)
    if (Contains(e, r)) return;
  rects_.erase(std::remove_if(rects_.begin(), rects_.end(), [&](const RECT& e) { return Contains(r, e); }),
               rects_.end());
  // Keep overlaps out so that the rectangles can be drawn one by one.
  Region piece;
  piece.rects_.push_back(r);
  // Cuts away what is already covered and keeps the rest: adding {5,0,15,10} to {0,0,10,10}
  // appends only {10,0,15,10}.
  for (const RECT& e : rects_) piece.Subtract(e);
  for (const RECT& p : piece.rects_) rects_.push_back(p);
  // Past 32 entries the list collapses to its bounding box. That may cover more than was added,
  // but not less.
  if (rects_.size() > 32) {
    RECT b = Bounds();
    rects_.assign(1, b);
  }
}

void Region::Subtract(const RECT& s) {
  if (RectEmpty(s)) return;
  std::vector<RECT> out;
  for (const RECT& r : rects_) {
    RECT i = RectAnd(r, s);
    if (RectEmpty(i)) {
      out.push_back(r);
      continue;
    }
    // Up to four strips remain around the hole. Top and bottom keep the full width, the sides only
    // the height of the hole, so they do not overlap. Cutting {2,3,6,7} out of {0,0,10,10} leaves
    // {0,0,10,3}, {0,7,10,10}, {0,3,2,7} and {6,3,10,7}.
    if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
  }
  rects_ = std::move(out);
}

void Region::Intersect(const RECT& c) {
  std::vector<RECT> out;
  for (const RECT& r : rects_) {
    RECT i = RectAnd(r, c);
    if (!RectEmpty(i)) out.push_back(i);
  }
  rects_ = std::move(out);
}

// Intersects each pair. As neither list overlaps itself, the result does not either; an empty
// region on one side empties it.
void Region::IntersectRegion(const Region& other) {
  std::vector<RECT> out;
  for (const RECT& r : rects_)
    for (const RECT& o : other.rects_) {
      RECT i = RectAnd(r, o);
      if (!RectEmpty(i)) out.push_back(i);
    }
  rects_ = std::move(out);
}

void Region::Offset(int dx, int dy) {
  for (RECT& r : rects_) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

RECT Region::Bounds() const {
  if (rects_.empty()) return RECT{0, 0, 0, 0};
  RECT b = rects_[0];
  for (const RECT& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

}  // namespace tsy::user::detail
