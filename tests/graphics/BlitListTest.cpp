// The page composed row by row against the background copied first and each sprite drawn over it, and the
// row copies it is made of.
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "GraphicsFixture.h"
#include "graphics/AnimDoc.h"
#include "graphics/AnimView.h"
#include "graphics/RowCopy.h"

namespace {

class BlitListTest : public GraphicsTest {};

// Pixels from a few colours, the key among them, so that rows have runs of every length.
void Scribble(CDIB& picture, std::mt19937& random, int keyShare) {
  const COLORREF colours[] = {0x000000, 0xFFFFFF, 0x123456, 0xFF00FE, 0xFE00FF};
  for (int y = 0; y < picture.GetHeight(); ++y) {
    int x = 0;
    while (x < picture.GetWidth()) {
      const int n = 1 + int(random() % 12);
      const bool key = int(random() % 100) < keyShare;
      const COLORREF c = key ? COLOUR_KEY_DEFAULT : colours[random() % 5];
      for (int i = 0; i < n && x < picture.GetWidth(); ++i, ++x) {
        BYTE* p = picture.GetPixelAddress(x, y);
        p[0] = BYTE(c >> 16);
        p[1] = BYTE(c >> 8);
        p[2] = key ? BYTE(c) : BYTE(random());
      }
    }
  }
}

// A page of random size with random stickers, corner-like framed sprites, mirrored, hidden, keyless and
// borrowed-pixel sprites, partly off the page and stacked.
struct RandomPage {
  explicit RandomPage(unsigned seed) : random(seed), view(kNoAnimViewLinks) {
    view.SetDocument(&doc);
    doc.SetView(&view);
    const bool whole = random() % 16 == 0;  // the size of the page
    const int w = whole ? 844 : 8 + int(random() % 150);
    const int h = whole ? 588 : 4 + int(random() % 100);
    CDIB* background = new CDIB(w, h);
    Scribble(*background, random, 0);
    doc.SetBackground(nullptr, background);
    const int count = int(random() % 9);
    for (int n = 0; n < count; ++n) {
      const int sw = 1 + int(random() % (random() % 3 == 0 ? 120 : 30)), sh = 1 + int(random() % 40);
      const int x = int(random() % (w + sw + 20)) - sw - 10, y = int(random() % (h + sh + 20)) - sh - 10;
      CSprite* s = nullptr;
      if (random() % 5 == 0) {
        CFramedSprite* f = new CFramedSprite(n, n);
        f->Create(sw, sh);
        f->SetColumns(1 + int(random() % 4));
        f->SetRows(1 + int(random() % 3));
        f->SetColumn(int(random() % f->GetColumns()));
        f->SetRow(int(random() % f->GetRows()));
        s = f;
      } else {
        POINT p{0, 0};
        s = new CSprite(n, n, &p);
        s->Create(sw, sh);
        s->SetFlip(random() % 3 == 0);
        s->SetVisible(random() % 8 != 0);
      }
      if (random() % 12 == 0) {
        // Pixels that are not its own: drawn without runs.
        borrowed.emplace_back(new CDIB(sw, sh));
        s->Attach(borrowed.back()->GetInfo(), borrowed.back()->GetBits());
      }
      Scribble(*s, random, 20 + int(random() % 60));
      if (random() % 6 != 0) s->SetDefaultColourKey();  // else no colour is transparent
      s->MoveTo(x, y);
      doc.GetSpriteList().Insert(s);
      if (random() % 4 == 0) s->ChangeDepth(int(random() % 30));
    }
    view.Update(nullptr);
  }
  // Some rectangle of the page or around it, whole rows, all of it, or none.
  RECT SomeRect() {
    const int w = doc.GetBackground()->GetWidth(), h = doc.GetBackground()->GetHeight();
    const int x = int(random() % (w + 20)) - 10, y = int(random() % (h + 20)) - 10;
    RECT r{x, y, x + int(random() % (w + 10)), y + int(random() % (h + 10))};
    if (random() % 4 == 0) r = RECT{0, y, w, y + int(random() % h) + 1};
    return r;
  }
  // The buffer as the background copied first and then each sprite drawn over it, bottom first, make it.
  std::vector<BYTE> TwoPasses(const RECT* rect) {
    CDIB* buffer = view.GetBuffer();
    CDIB* background = doc.GetBackground();
    CDIB copy(buffer->GetWidth(), buffer->GetHeight());
    std::memcpy(copy.GetBits(), buffer->GetBits(), buffer->GetImageSize());
    RECT c;
    background->GetRect(&c);
    if (rect) IntersectRect(&c, &c, rect);
    background->Blit(&copy, c.left, c.top, c.right - c.left, c.bottom - c.top, c.left, c.top, COLOUR_KEY_NONE);
    CSpriteList& list = doc.GetSpriteList();
    for (CSprite* s = list.Last(); s; s = list.Prev()) s->Draw(&copy, &c);
    return std::vector<BYTE>(copy.GetBits(), copy.GetBits() + copy.GetImageSize());
  }
  std::vector<BYTE> Rendered(const RECT* rect) {
    view.Render(rect);
    CDIB* buffer = view.GetBuffer();
    return std::vector<BYTE>(buffer->GetBits(), buffer->GetBits() + buffer->GetImageSize());
  }
  std::mt19937 random;
  CAnimDoc doc;
  CAnimView view;
  std::vector<std::unique_ptr<CDIB>> borrowed;
};

TEST_F(BlitListTest, RenderMatchesBackgroundThenSprites) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    RandomPage page(seed);
    for (int k = 0; k < 4; ++k) {
      // Scrambled first, so that a pixel the render leaves out shows.
      CDIB* buffer = page.view.GetBuffer();
      const uint32_t salt = page.random();
      BYTE* bits = buffer->GetBits();
      for (DWORD i = 0; i < buffer->GetImageSize(); ++i) bits[i] = BYTE((i * 2654435761u + salt) >> 13);
      RECT r = page.SomeRect();
      const RECT* rect = k == 0 ? nullptr : &r;
      const std::vector<BYTE> expected = page.TwoPasses(rect);
      ASSERT_EQ(page.Rendered(rect), expected) << "seed " << seed << " rect " << k;
    }
  }
}

// A sticker dragged over others, as the drag step does: moved, and only the merged rectangle rendered.
TEST_F(BlitListTest, DragStepsMatchWholeRenders) {
  for (unsigned seed = 1; seed <= 50; ++seed) {
    RandomPage page(seed);
    CSprite* top = page.doc.GetSpriteList().First();
    if (!top) continue;
    for (int step = 0; step < 20; ++step) {
      top->MoveTo(top->GetX() + int(page.random() % 11) - 5, top->GetY() + int(page.random() % 11) - 5);
      const RECT dirty = page.view.GetDirtyRects().front();
      const std::vector<BYTE> expected = page.TwoPasses(&dirty);
      ASSERT_EQ(page.Rendered(&dirty), expected) << "seed " << seed << " step " << step;
      page.view.Update(nullptr);
    }
  }
}

// Every length of row copy, at every offset of a 32-byte block, touches exactly its bytes.
TEST(RowCopyTest, CopiesExactlyTheBytesAsked) {
  std::mt19937 random(7);
  std::vector<BYTE> from(5000), to(5000);
  for (BYTE& b : from) b = BYTE(random());
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (size_t n : {1023, 1024, 1025, 2532, 4095, 4096, 4097}) lengths.push_back(n);
  for (size_t n : lengths)
    for (size_t offset = 0; offset < 32; offset += 5) {
      std::fill(to.begin(), to.end(), BYTE(0xA5));
      std::vector<BYTE> expected = to;
      std::copy(from.begin() + 100 + offset, from.begin() + 100 + offset + n, expected.begin() + 64 + offset);
      RowCopy(to.data() + 64 + offset, from.data() + 100 + offset, n);
      ASSERT_EQ(to, expected) << "length " << n << " offset " << offset;
    }
}

}  // namespace
