// Sprites: notifications, frames, mirrored drawing, hit tests, records.
#include <cstring>

#include "GraphicsFixture.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteList.h"
#include "graphics/OffScreenBufferView.h"

namespace {

struct Note {
  CSprite* sprite;
  int code;
  RECT first;
  bool hasSecond;
  RECT second;
};

struct Recorder final : CSpriteObserver {
  std::vector<Note> notes;
  void OnSpriteChanged(CSprite* s, int code, const RECT* a, const RECT* b) override {
    notes.push_back(Note{s, code, a ? *a : RECT{}, b != nullptr, b ? *b : RECT{}});
  }
};

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

class SpriteTest : public GraphicsTest {};

TEST_F(SpriteTest, NotificationsCarryTheirRectangles) {
  WritePicture("\\data005\\s.dat", 36, 9, [](int, int) { return 0x102030u; });
  CFramedSprite sprite(7, 3);
  ASSERT_TRUE(sprite.Load("\\data005\\s.dat"));
  ASSERT_TRUE(sprite.SetColumns(4));
  ASSERT_TRUE(sprite.SetRows(1));  // the frame height is the picture's only once asked for
  Recorder rec;
  sprite.SetObserver(&rec);
  sprite.MoveTo(5, 6);
  sprite.MoveTo(5, 6);     // same place: still reported
  sprite.ChangeDepth(10);  // same depth: nothing
  sprite.ChangeDepth(3);
  EXPECT_TRUE(sprite.SetColumn(3));
  EXPECT_FALSE(sprite.SetColumn(3));  // already shown: nothing
  sprite.Invalidate(RECT{1, 2, 3, 4});
  RECT here{5, 6, 14, 15};
  ASSERT_EQ(rec.notes.size(), 5u);
  EXPECT_EQ(rec.notes[0].code, SC_MOVED);
  EXPECT_TRUE(Same(rec.notes[0].first, RECT{0, 0, 9, 9}));
  EXPECT_TRUE(rec.notes[0].hasSecond);
  EXPECT_TRUE(Same(rec.notes[0].second, here));
  EXPECT_EQ(rec.notes[1].code, SC_MOVED);
  EXPECT_TRUE(Same(rec.notes[1].first, rec.notes[1].second));
  EXPECT_EQ(rec.notes[2].code, SC_DEPTH);
  EXPECT_TRUE(Same(rec.notes[2].first, here));
  EXPECT_FALSE(rec.notes[2].hasSecond);
  EXPECT_EQ(rec.notes[3].code, SC_FRAME);
  EXPECT_TRUE(Same(rec.notes[3].first, here));
  EXPECT_EQ(rec.notes[4].code, SC_INVALIDATE);
  EXPECT_TRUE(Same(rec.notes[4].first, RECT{1, 2, 3, 4}));
  for (const Note& n : rec.notes) EXPECT_EQ(n.sprite, &sprite);
  // Without an observer the same calls change only the sprite.
  sprite.SetObserver(nullptr);
  sprite.MoveTo(1, 1);
  sprite.SetColumn(0);
  sprite.Invalidate(here);
  EXPECT_EQ(rec.notes.size(), 5u);
  EXPECT_EQ(sprite.GetX(), 1);
}

TEST_F(SpriteTest, FramesGrid) {
  WritePicture("\\data005\\f.dat", 36, 10, [](int x, int) { return static_cast<uint32_t>(x / 9 + 1); });
  CFramedSprite sprite(0, 0);
  ASSERT_TRUE(sprite.Load("\\data005\\f.dat"));
  struct Case {
    bool rows;
    int n;
    bool ok;
    int frame;
    const char* line;
  } cases[] = {
      {true, 3, true, 3, nullptr},
      {true, 11, false, 3, "Can't make them that small"},
      {true, 0, false, 3, "Invalid number of rows"},
      {false, 4, true, 9, nullptr},
      {false, 0, false, 9, nullptr},
      {false, 37, false, 9, "Can't make them that small"},
  };
  for (const Case& c : cases) {
    ClearLog();
    EXPECT_EQ(c.rows ? sprite.SetRows(c.n) : sprite.SetColumns(c.n), c.ok) << c.n;
    EXPECT_EQ(c.rows ? sprite.GetFrameHeight() : sprite.GetFrameWidth(), c.frame);
    if (c.line) {
      EXPECT_EQ(LogLines(), std::vector<std::string>{c.line});
    }
  }
  EXPECT_FALSE(sprite.SetColumn(4));
  EXPECT_TRUE(Logged("Invalid column"));
  EXPECT_FALSE(sprite.SetRow(-1));
  EXPECT_TRUE(Logged("Invalid row"));
  // Column 3 shows the rightmost square.
  ASSERT_TRUE(sprite.SetColumn(3));
  sprite.MoveTo(2, 0);
  CDIB page(20, 20);
  std::memset(page.GetBits(), 0, page.GetImageSize());
  sprite.Draw(&page, nullptr);
  COLORREF c;
  page.GetPixel(2, 0, c);
  EXPECT_EQ(c, 4u);
  page.GetPixel(10, 2, c);
  EXPECT_EQ(c, 4u);
  page.GetPixel(11, 0, c);
  EXPECT_EQ(c, 0u);
  page.GetPixel(2, 3, c);
  EXPECT_EQ(c, 0u);  // frames are 3 pixels high
  EXPECT_TRUE(sprite.HitTest(2, 0));
  EXPECT_FALSE(sprite.HitTest(11, 0));
}

TEST_F(SpriteTest, DrawingKeysMirrorsAndClips) {
  // Column 0 red, column 1 magenta (transparent once loaded), column 2 blue.
  WritePicture("\\data005\\m.dat", 3, 1, [](int x, int) {
    return x == 0 ? 0x0000FFu : x == 1 ? 0x00FF00FFu : 0x00FF0000u;
  });
  auto page = [] {
    auto p = std::make_unique<CDIB>(16, 2);
    std::memset(p->GetBits(), 0, p->GetImageSize());
    return p;
  };
  auto at = [](CDIB& p, int x) {
    COLORREF c;
    p.GetPixel(x, 0, c);
    return c;
  };
  POINT pos{10, 0};
  CSprite before(0, 0, &pos);
  auto p0 = page();
  before.Draw(p0.get(), nullptr);  // not loaded: 32 x 32 of anything, opaque, clipped to the page
  CSprite sprite(0, 0, &pos);
  ASSERT_TRUE(sprite.Load("\\data005\\m.dat"));
  EXPECT_EQ(sprite.GetColourKey(), COLOUR_KEY_DEFAULT);
  auto p1 = page();
  sprite.Draw(p1.get(), nullptr);
  EXPECT_EQ(at(*p1, 10), 0x0000FFu);
  EXPECT_EQ(at(*p1, 11), 0u);  // transparent
  EXPECT_EQ(at(*p1, 12), 0x00FF0000u);
  sprite.SetFlip(true);
  auto p2 = page();
  sprite.Draw(p2.get(), nullptr);
  EXPECT_EQ(at(*p2, 10), 0x00FF0000u);  // picture column 2 at page column 10
  EXPECT_EQ(at(*p2, 12), 0x0000FFu);    // column 0 at page column 12
  EXPECT_FALSE(sprite.HitTest(11, 0));
  EXPECT_TRUE(sprite.HitTest(10, 0));
  EXPECT_FALSE(sprite.HitTest(13, 0));  // x + width
  auto p3 = page();
  RECT away{0, 0, 10, 2};
  sprite.Draw(p3.get(), &away);
  EXPECT_EQ(at(*p3, 10), 0u);
  RECT part{12, 0, 13, 1};
  sprite.Draw(p3.get(), &part);
  EXPECT_EQ(at(*p3, 10), 0u);
  EXPECT_EQ(at(*p3, 12), 0x0000FFu);
  sprite.Hide();
  auto p4 = page();
  sprite.Draw(p4.get(), nullptr);
  EXPECT_EQ(at(*p4, 12), 0u);
  // A failed load keeps the picture and the key.
  CSprite keep(0, 0, &pos);
  ClearLog();
  EXPECT_FALSE(keep.Load("\\data005\\none.dat"));
  EXPECT_EQ(keep.GetColourKey(), 0xFFFF00FFu);
  EXPECT_EQ(keep.GetWidth(), 32);
  EXPECT_TRUE(Logged("Failed to load Sprite; LPSTR"));
}

TEST_F(SpriteTest, RecordIsFiveLongs) {
  POINT pos{-3, 70000};
  CSprite sprite(1, 29, &pos);
  sprite.SetDepth(12);
  sprite.SetFlip(true);
  ASSERT_TRUE(sprite.SaveToFile(InBase("save005/one.rec")));
  EXPECT_EQ(ReadBytes(InBase("save005/one.rec")), Long(29) + Long(-3) + Long(70000) + Long(12) + Long(1));
  CSprite back;
  ASSERT_TRUE(back.LoadFromFile(InBase("save005/one.rec")));
  EXPECT_EQ(back.GetStickerNumber(), 29);
  EXPECT_EQ(back.GetY(), 70000);
  EXPECT_EQ(back.GetDepth(), 12);
  EXPECT_TRUE(back.IsFlipped());
  EXPECT_FALSE(back.LoadFromFile(InBase("save005/none.rec")));
}

// Records the dirty rectangles the list reports.
struct DirtyView : COffScreenBufferView {
  void Render(const RECT*) override {}
};

std::vector<int> Depths(CSpriteList& list) {
  std::vector<int> d;
  for (CSprite* s = list.Last(); s; s = list.Prev()) d.insert(d.begin(), s->GetDepth());
  return d;
}

class SpriteListTest : public GraphicsTest {};

TEST_F(SpriteListTest, OrderAndRenumbering) {
  CSpriteList list;
  EXPECT_EQ(list.Last(), nullptr);
  EXPECT_EQ(list.First(), nullptr);
  CSprite* a = new CSprite(0, 0, nullptr);
  list.Insert(a);
  EXPECT_EQ(list.Last(), a);
  EXPECT_EQ(list.Prev(), nullptr);
  CSprite* b = new CSprite(1, 0, nullptr);
  CSprite* c = new CSprite(2, 0, nullptr);
  list.Insert(b);
  list.Insert(c);
  EXPECT_EQ(list.First(), c);
  EXPECT_EQ((std::vector<int>{c->GetDepth(), b->GetDepth(), a->GetDepth()}), (std::vector<int>{11, 12, 13}));
  // Corner pieces (depths 1 to 4) stay on top; a new sticker goes below them and above the others.
  std::vector<CSprite*> corners;
  for (int d = 4; d >= 1; --d) {
    CSprite* k = new CSprite(10 + d, 0, nullptr);
    k->SetDepth(d);
    list.Insert(k);
    corners.push_back(k);
  }
  CSprite* n = new CSprite(20, 0, nullptr);
  list.Insert(n);
  EXPECT_EQ(Depths(list), (std::vector<int>{1, 2, 3, 4, 11, 12, 13, 14}));
  EXPECT_EQ(n->GetDepth(), 11);
  EXPECT_EQ(a->GetDepth(), 14);
  // A sprite with depth 5 lies above every sticker; one with depth 12 sorts among 11, 12, 13, then all renumber.
  CSprite* five = new CSprite(21, 0, nullptr);
  five->SetDepth(5);
  list.Insert(five);
  CSprite* twelve = new CSprite(22, 0, nullptr);
  twelve->SetDepth(12);
  list.Insert(twelve);
  EXPECT_EQ(five->GetDepth(), 5);
  EXPECT_EQ(n->GetDepth(), 11);
  EXPECT_EQ(twelve->GetDepth(), 12);  // in front of the old 12, behind the old 11
  EXPECT_EQ(c->GetDepth(), 13);
  // ChangeDepth to 10 brings a sticker to the top of the stickers.
  a->ChangeDepth(10);
  EXPECT_EQ(a->GetDepth(), 11);
  EXPECT_EQ(n->GetDepth(), 12);
  // Removing an unlisted sprite changes nothing; reordering it logs.
  CSprite stray(99, 0, nullptr);
  size_t count = list.GetCount();
  EXPECT_EQ(list.Remove(&stray), nullptr);
  EXPECT_EQ(list.GetCount(), count);
  list.Reorder(&stray);
  EXPECT_TRUE(Logged("CSpriteList::Reorder(): Unable to find sprite"));
  EXPECT_EQ(list.Remove(b), b);
  EXPECT_EQ(b->GetObserver(), nullptr);
  delete b;
}  // the list deletes the rest: ASan reports leaks or double frees

TEST_F(SpriteListTest, ChangesBecomeDirtyRectangles) {
  DirtyView view;
  CSpriteList list;
  list.SetView(&view);
  CSprite* s = new CSprite(0, 0, nullptr);
  list.Insert(s);
  s->MoveTo(100, 0);  // far from the old place: two rectangles
  const auto& dirty = view.GetDirtyRects();
  ASSERT_EQ(dirty.size(), 2u);
  EXPECT_TRUE(Same(dirty.front(), RECT{100, 0, 132, 32}));
  EXPECT_TRUE(Same(dirty.back(), RECT{0, 0, 32, 32}));
  s->MoveTo(104, 0);  // overlaps the newest: merged
  ASSERT_EQ(dirty.size(), 2u);
  EXPECT_TRUE(Same(dirty.front(), RECT{100, 0, 136, 32}));
  s->ChangeDepth(3);
  EXPECT_EQ(s->GetDepth(), 3);
  s->Invalidate(RECT{500, 500, 501, 501});
  EXPECT_EQ(dirty.size(), 3u);
}

class BufferTest : public GraphicsTest {};

// Renders by painting the whole buffer with a new grey on every call.
struct CountingView : COffScreenBufferView {
  std::vector<RECT> rendered;
  void Render(const RECT* r) override {
    rendered.push_back(*r);
    std::memset(GetBuffer()->GetBits(), static_cast<int>(rendered.size()), GetBuffer()->GetImageSize());
  }
};

TEST_F(BufferTest, DirtyRectanglesMergeOnlyWithTheNewest) {
  struct Case {
    std::vector<RECT> added;
    std::vector<RECT> want;  // front first
  } cases[] = {
      {{{0, 0, 10, 10}, {5, 5, 20, 20}}, {{0, 0, 20, 20}}},
      {{{0, 0, 10, 10}, {10, 0, 20, 10}}, {{10, 0, 20, 10}, {0, 0, 10, 10}}},
      {{{0, 0, 10, 10}, {50, 50, 60, 60}, {5, 5, 8, 8}}, {{5, 5, 8, 8}, {50, 50, 60, 60}, {0, 0, 10, 10}}},
  };
  for (const Case& c : cases) {
    CountingView view;
    for (const RECT& r : c.added) view.AddDirtyRect(r);
    std::vector<RECT> got(view.GetDirtyRects().begin(), view.GetDirtyRects().end());
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Same(got[i], c.want[i])) << i;
  }
}

TEST_F(BufferTest, UpdateRendersEverythingBeforeCopyingClippedToTheBuffer) {
  CDIB background(40, 30);
  CountingView view;
  ASSERT_TRUE(view.CreateBuffer(nullptr, &background));
  RECT r;
  view.GetRect(&r);
  EXPECT_TRUE(Same(r, RECT{0, 0, 40, 30}));
  view.GetFrameRect(&r);
  EXPECT_TRUE(Same(r, RECT{0, 0, 44, 34}));
  auto& screen = tsy::gdi::Screen();
  std::fill(screen.pixels.begin(), screen.pixels.end(), 0xABCDEFu);
  view.Update(nullptr);  // nothing dirty: nothing drawn
  EXPECT_TRUE(view.rendered.empty());
  view.AddDirtyRect(RECT{0, 0, 5, 5});
  view.AddDirtyRect(RECT{30, 20, 100, 100});  // partly outside the buffer
  view.Update(nullptr);
  ASSERT_EQ(view.rendered.size(), 2u);
  EXPECT_TRUE(view.GetDirtyRects().empty());
  // Both copies show the second render's grey: no copy happened between the renders.
  EXPECT_EQ(screen.pixels[0], 0x020202u);
  EXPECT_EQ(screen.pixels[29 * 1024 + 39], 0x020202u);
  EXPECT_EQ(screen.pixels[30 * 1024 + 39], 0xABCDEFu);  // below the buffer: untouched
  EXPECT_EQ(screen.pixels[20 * 1024 + 40], 0xABCDEFu);
  EXPECT_EQ(screen.pixels[5 * 1024 + 5], 0xABCDEFu);
}

TEST_F(BufferTest, CreateBufferFailureLeavesNoBuffer) {
  CountingView view;
  EXPECT_FALSE(view.CreateBuffer(nullptr, nullptr));
  EXPECT_EQ(view.GetBuffer(), nullptr);
  EXPECT_TRUE(Logged("Failed to create off screen dib"));
  view.BlitToWindow(nullptr, RECT{0, 0, 10, 10});
  view.DrawToPrinter(nullptr, RECT{0, 0, 10, 10});
}

}  // namespace
