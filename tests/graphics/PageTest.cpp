// The page document with its save files, and the page view with its drag.
#include <cstring>

#include "GraphicsFixture.h"
#include "graphics/AnimDoc.h"
#include "graphics/AnimView.h"
#include "persistence/FileManager.h"
#include "persistence/FileNames.h"
#include "persistence/StickersUsed.h"
#include "play/StickerOverPosition.h"
#include "support/RecordingPrintJob.h"

namespace {

// What the view asked of the screen around it.
struct Screen {
  // Kept in call order, because several tests compare the whole sequence and not just its
  // contents.
  std::vector<std::string> calls;
  int cursorMode = 0;
};
// The callbacks below capture nothing, so they reach the running test's Screen through this
// pointer. SetUp must set it before the view makes any call.
Screen* g_pScreen = nullptr;

// Entries are matched to the links by position. Those for sound, button, cursor and counter leave
// a trace in Screen::calls; the window and cursor handles are null.
const CAnimViewLinks kTestLinks = {
    []() -> StickerOverPosition* { return new StickerOverPosition(); },
    [](const StickerOverPosition* c) { return c->IsValid(); },
    [](StickerOverPosition* c) { return c->IsOverPosition(); },
    [](StickerOverPosition* c) { delete c; },
    [](HWND, int index) { g_pScreen->calls.push_back("sound " + std::to_string(index)); },
    []() { g_pScreen->calls.push_back("release button"); },
    [](int mode) {
      // Stored as well as logged, so the getter that follows reports the mode the view last set.
      g_pScreen->cursorMode = mode;
      g_pScreen->calls.push_back("cursor " + std::to_string(mode));
    },
    []() { return g_pScreen->cursorMode; },
    []() -> HCURSOR { return nullptr; },
    []() -> HWND { return nullptr; },
    []() -> HWND { return nullptr; },
    [](HDC) { g_pScreen->calls.push_back("counter"); },
};

const int kPageW = 844, kPageH = 588;

class PageTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // The scratch directory lasts for the whole process, so the pictures are written once. A test
    // that damages one must write it back, since this flag stays set.
    static bool written = false;
    if (!written) {
      written = true;
      WritePicture(g_PageBackgroundNames[0], kPageW, kPageH, [](int, int) { return 0x00E0E0E0u; });
      WritePicture(g_PageBackgroundNames[1], kPageW, kPageH, [](int, int) { return 0x00C0C0C0u; });
      // Four pieces of 8 x 8 side by side, each with a magenta first column that becomes
      // transparent when drawn.
      WritePicture(g_PageCornersName, 32, 8, [](int x, int) { return x % 8 == 0 ? 0x00FF00FFu : 0x0000FFu; });
      // Sticker pictures: 50 x 31, magenta left column.
      for (int i : {0, 1, 2, 29, 33})
        WritePicture(g_StickerPictureNames[i], 50, 31,
                     [i](int x, int) { return x == 0 ? 0x00FF00FFu : 0x000100u * i; });
    }
    // Each test gets a new fixture object, so this pointer and the static ones below must be set
    // again to the new members.
    g_pScreen = &screen;
    g_PageSelector.SetPage(0);
    // Saves left by an earlier test would otherwise bring their stickers into this one.
    for (const char* name : {"save005/page11.sav", "save005/page12.sav"}) std::remove(InBase(name).c_str());
    view.SetDocument(&doc);
    doc.SetView(&view);
    StickerOverPosition::SetViewAndDoc(&view, &doc);
    StickersUsed::ms_FilePath = InBase("save005/page00.sav");
    StickersUsed::Instance()->ClearStickersUsed();
  }
  // Works in two steps: LoadPage sets the background and the corner pieces, then LoadSavedPage
  // adds the stickers of the current page's save file, if there are any.
  void Load() {
    doc.LoadPage(nullptr, doc.CurrentBackgroundName(), g_CornerPieces);
    doc.LoadSavedPage();
  }
  std::vector<CSprite*> TopDown() {
    std::vector<CSprite*> v;
    CSpriteList& l = doc.GetSpriteList();
    // Walks from the deepest sprite upwards and inserts each at the front, so the result runs from
    // the topmost sprite down.
    for (CSprite* s = l.Last(); s; s = l.Prev()) v.insert(v.begin(), s);
    return v;
  }
  std::vector<CSprite*> Stickers() {
    // Depth separates the two kinds: corner pieces have depths 1 to 4, while listed stickers are
    // numbered from 11.
    std::vector<CSprite*> v;
    for (CSprite* s : TopDown())
      if (s->GetDepth() >= 10) v.push_back(s);
    return v;
  }
  // Members are destroyed in reverse order, so the view goes before the document, and g_pScreen
  // stays valid until both are gone.
  Screen screen;
  CAnimDoc doc;
  CAnimView view{kTestLinks};
};

TEST_F(PageTest, LoadPageBuildsBackgroundAndCorners) {
  Load();
  ASSERT_NE(doc.GetBackground(), nullptr);
  EXPECT_EQ(doc.GetBackground()->GetWidth(), kPageW);
  auto all = TopDown();
  ASSERT_EQ(all.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(all[i]->GetDepth(), i + 1);
    EXPECT_EQ(all[i]->GetX(), g_CornerPieces[i].x);
    EXPECT_EQ(all[i]->GetY(), g_CornerPieces[i].y);
    // The cast holds because no sticker has been added: the four sprites are the corner pieces,
    // each showing its own column of the shared picture.
    EXPECT_EQ(static_cast<CFramedSprite*>(all[i])->GetColumn(), i);
  }
  // The whole page is dirty until the next update.
  ASSERT_EQ(view.GetDirtyRects().size(), 1u);
  EXPECT_EQ(view.GetDirtyRects().front().right, kPageW);
  // A missing background keeps the page as it was.
  EXPECT_FALSE(doc.SetBackgroundFromFile(nullptr, "\\data005\\none.dat"));
  EXPECT_EQ(TopDown().size(), 4u);
}

TEST_F(PageTest, ChangePageMovesAndSaves) {
  // With two pages, directions 0 and 1 both lead to the other page, and 2 stays on the current
  // one.
  struct Case {
    int from, direction, to;
  } cases[] = {{0, 0, 1}, {0, 1, 1}, {0, 2, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 1}};
  for (const Case& c : cases) {
    g_PageSelector.SetPage(c.from);
    Load();
    // Removed after loading, so finding the file below proves that ChangePage wrote it for the
    // page being left.
    std::remove(InBase(c.from == 0 ? "save005/page11.sav" : "save005/page12.sav").c_str());
    doc.ChangePage(c.direction);
    EXPECT_EQ(g_PageSelector.GetPage(), c.to) << c.from << " " << c.direction;
    // A page without stickers is just the header: 4 bytes of length, 8 of tag and 4 of version, 16
    // in all. The corner pieces add nothing.
    EXPECT_EQ(ReadBytes(InBase(c.from == 0 ? "save005/page11.sav" : "save005/page12.sav")),
              Str("TSYSTK05") + Long(1280));
    COLORREF bg;
    // The two backgrounds are different greys, so one pixel tells which page is really shown,
    // apart from what the selector says.
    doc.GetBackground()->GetPixel(0, 0, bg);
    EXPECT_EQ(bg, c.to == 0 ? 0x00E0E0E0u : 0x00C0C0C0u);
  }
}

TEST_F(PageTest, UnreadableBackgroundKeepsThePageShown) {
  g_PageSelector.SetPage(0);
  Load();
  ASSERT_TRUE(doc.AddSticker(g_StickerPictureNames[29], 29, POINT{10, 20}));
  // An empty picture file makes page 1 impossible to load. Its save holds sticker 33, which would
  // turn up below if the sprites were replaced before the background was known to be readable.
  WriteBytes(InBase("data005/p0012.dat"), "");
  WriteBytes(InBase("save005/page12.sav"),
             Str("TSYSTK05") + Long(1280) + Long(33) + Long(1) + Long(2) + Long(11) + Long(0));
  const std::string page11 = Str("TSYSTK05") + Long(1280) + Long(29) + Long(10) + Long(20) + Long(11) + Long(0);
  // Directions 1 and 0 aim at the unreadable page; 2 reloads page 0 from its own save. Nothing is
  // reset between rounds, so the sticker has to survive all three.
  for (int direction : {1, 0, 2}) {
    SCOPED_TRACE(direction);
    doc.ChangePage(direction);
    EXPECT_EQ(g_PageSelector.GetPage(), 0);
    auto s = Stickers();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]->GetStickerNumber(), 29);
    EXPECT_EQ(TopDown().size(), 5u);
    // The page being left is saved even when the change fails. The record is number 29, x 10, y
    // 20, depth 11, not flipped.
    EXPECT_EQ(ReadBytes(InBase("save005/page11.sav")), page11);
  }
  // Puts the shared picture back; later tests that switch to page 1 depend on it.
  WritePicture(g_PageBackgroundNames[1], kPageW, kPageH, [](int, int) { return 0x00C0C0C0u; });
}

TEST_F(PageTest, SavingAndReadingKeepsTheStacking) {
  Load();
  // Every new sticker takes depth 11 and pushes the older ones down, so after three additions a is
  // at 13, b at 12 and c at 11.
  CSprite* a = doc.AddSticker(g_StickerPictureNames[0], 0, POINT{10, 20});
  CSprite* b = doc.AddSticker(g_StickerPictureNames[1], 1, POINT{30, 40});
  CSprite* c = doc.AddSticker(g_StickerPictureNames[2], 2, POINT{50, 60});
  ASSERT_TRUE(a && b && c);
  b->SetFlip(true);
  EXPECT_EQ(doc.AddSticker(g_StickerPictureNames[150], 150, POINT{0, 0}), nullptr);  // no picture name
  doc.SavePage();
  std::string bytes = ReadBytes(InBase("save005/page11.sav"));
  // Records run from the deepest sticker to the topmost. Reading them in that order and putting
  // each on top of the last rebuilds the same stacking. The size is 16 bytes of header plus 3
  // records of 20, so 76.
  std::string want = Str("TSYSTK05") + Long(1280) + Long(0) + Long(10) + Long(20) + Long(13) + Long(0) + Long(1) +
                     Long(30) + Long(40) + Long(12) + Long(1) + Long(2) + Long(50) + Long(60) + Long(11) + Long(0);
  EXPECT_EQ(bytes.size(), 76u);
  EXPECT_EQ(bytes, want);
  Load();
  auto s = Stickers();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0]->GetStickerNumber(), 2);  // C on top again
  EXPECT_EQ(s[0]->GetDepth(), 11);
  EXPECT_EQ(s[2]->GetStickerNumber(), 0);
  EXPECT_EQ(s[2]->GetDepth(), 13);
  EXPECT_TRUE(s[1]->IsFlipped());
  EXPECT_FALSE(s[0]->IsFlipped());
  EXPECT_EQ(TopDown().size(), 7u);  // with the four corners, which are never written
}

TEST_F(PageTest, DamagedAndWrongFiles) {
  const std::string header = Str("TSYSTK05") + Long(1280);
  // Five longs, 20 bytes: number, x, y, depth and flip. The cuts used below therefore leave three
  // whole longs (12 bytes), or four and half of the fifth (18 bytes).
  auto record = [](int n, int depth) { return Long(n) + Long(5) + Long(6) + Long(depth) + Long(0); };
  // A wrong tag or version fails the read and gives no stickers. After a good header the read
  // succeeds whatever follows: an incomplete record is dropped, and one with an unknown number is
  // skipped without stopping those after it.
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    std::vector<int> stickers;  // top first
  } cases[] = {
      {"empty page", header, true, {}},
      {"depth 99 is read like 11", header + record(29, 99) + record(33, 11), true, {33, 29}},
      {"partial record", header + record(29, 11) + record(33, 11).substr(0, 12), true, {29}},
      {"record lacking part of its last long", header + record(29, 11) + record(33, 11).substr(0, 18), true, {29}},
      {"sticker number outside the table", header + record(9999, 11) + record(-1, 11) + record(1, 11), true, {1}},
      {"last tag character differs", Str("TSYSTK06") + Long(1280) + record(29, 11), false, {}},
      {"tag one character longer", Str("TSYSTK05X") + Long(1280) + record(29, 11), false, {}},
      {"version 1281", Str("TSYSTK05") + Long(1281) + record(29, 11), false, {}},
      {"nothing at all", "", false, {}},
  };
  // Far more records than the page accepts: reading has to stop at NUMBEROFSTICKERGRAPHICS
  // stickers and still report success.
  std::string crowded = header;
  for (int k = 0; k < 300; ++k) crowded += record(29, 11);
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back({"more records than stickers", crowded, true, std::vector<int>(NUMBEROFSTICKERGRAPHICS, 29)});
  for (const Case& c : all) {
    SCOPED_TRACE(c.what);
    WriteBytes(InBase("save005/page11.sav"), c.bytes);
    // LoadPage alone clears the stickers of the previous case without reading the save, so that
    // ReadSprites can be called directly and its result checked.
    doc.LoadPage(nullptr, doc.CurrentBackgroundName(), g_CornerPieces);
    std::string path;
    CFileManager::MakePath(path, g_PageSaveNames[0]);
    EXPECT_EQ(doc.ReadSprites(path), c.ok);
    std::vector<int> got;
    for (CSprite* s : Stickers()) got.push_back(s->GetStickerNumber());
    EXPECT_EQ(got, c.stickers);
  }
  EXPECT_FALSE(doc.ReadSprites(InBase("save005/missing.sav")));
  // The log gathers lines from all the cases, so this shows only that at least one of the reads
  // ran into the end of its file.
  EXPECT_TRUE(Logged("DeSerializer::GetLong: end of file"));
}

TEST_F(PageTest, DragCentresFollowsAndWarpsTheCursor) {
  Load();
  CSprite* s = doc.AddSticker(g_StickerPictureNames[29], 29, POINT{0, 0});
  ASSERT_NE(s, nullptr);
  // The 50 x 31 sticker is centred under the pointer. Half its size in whole numbers is (25, 15),
  // so its corner goes to (100 - 25, 100 - 15) = (75, 85).
  view.BeginDrag(nullptr, 100, 100, s);
  EXPECT_TRUE(view.IsDragging());
  EXPECT_EQ(s->GetX(), 75);
  EXPECT_EQ(s->GetY(), 85);
  EXPECT_EQ(view.GetGrabOffset().x, 25);
  EXPECT_EQ(view.GetGrabOffset().y, 15);
  EXPECT_EQ(screen.cursorMode, 2);
  view.OnMouseMove(nullptr, 0, 900, -5);
  // The point (900, -5) lies outside the page, yet the grab offset is taken from it as it is: 900
  // - 25 = 875 and -5 - 15 = -20.
  EXPECT_EQ(s->GetX(), 875);  // moved by the unclamped point
  EXPECT_EQ(s->GetY(), -20);
  // A right click cancels: the sticker goes and its area is redrawn.
  view.Update(nullptr);
  ClearLog();
  view.OnRButtonDown(nullptr, 0, 0, 0);
  EXPECT_TRUE(Logged("OnRButtonDown: ReleaseCapture"));
  EXPECT_FALSE(view.IsDragging());
  EXPECT_TRUE(Stickers().empty());
  ASSERT_EQ(view.GetDirtyRects().size(), 1u);
  EXPECT_EQ(view.GetDirtyRects().front().left, 875);
  EXPECT_EQ(screen.cursorMode, 0);
  // A second right click, not dragging: nothing at all.
  ClearLog();
  screen.calls.clear();
  view.OnRButtonDown(nullptr, 0, 0, 0);
  EXPECT_TRUE(LogLines().empty());
  EXPECT_TRUE(screen.calls.empty());
}

// Every path that frees or replaces the page's sprites ends a drag first: the sticker in hand goes
// back to its sheet, is saved on no page, and the mouse moving afterwards touches nothing freed.
TEST_F(PageTest, FreeingTheSpritesEndsTheDragFirst) {
  struct Case {
    const char* what;
    // Captureless lambdas convert to this plain function pointer, so each action gets the
    // fixture's document and view as arguments.
    void (*action)(CAnimDoc& doc, CAnimView& view);
  } cases[] = {
      {"the same page saved and read back", [](CAnimDoc& d, CAnimView&) { d.ChangePage(2); }},
      {"the next page", [](CAnimDoc& d, CAnimView&) { d.ChangePage(1); }},
      {"a new background", [](CAnimDoc& d, CAnimView&) { d.LoadPage(nullptr, g_PageBackgroundNames[1], nullptr); }},
      {"the document cleared", [](CAnimDoc& d, CAnimView&) { d.Clear(); }},
      {"every sprite deleted", [](CAnimDoc&, CAnimView& v) { v.DeleteAllSprites(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_PageSelector.SetPage(0);
    Load();
    CSprite* s = doc.AddSticker(g_StickerPictureNames[29], 29, POINT{0, 0});
    ASSERT_NE(s, nullptr);
    view.BeginDrag(nullptr, 100, 100, s);
    // Drops the calls made by BeginDrag, so the last one recorded belongs to the action.
    screen.calls.clear();
    c.action(doc, view);
    EXPECT_FALSE(view.IsDragging());
    EXPECT_EQ(view.GetCapturedSprite(), nullptr);
    EXPECT_EQ(screen.calls.back(), "release button");
    // Checked by number and not through s, which may already be freed. No other sticker in this
    // test has number 29.
    for (CSprite* left : Stickers()) EXPECT_NE(left->GetStickerNumber(), 29);
    // These events would reach the freed sprite if the view still held a pointer to it.
    view.OnMouseMove(nullptr, 0, 200, 200);
    view.OnLButtonDown(nullptr, 0, 200, 200);
    for (const char* name : {"save005/page11.sav", "save005/page12.sav"})
      if (std::FILE* f = std::fopen(InBase(name).c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        // 16 bytes is the header alone; one saved sticker would make it 36. A page not yet saved
        // has no file and is passed over.
        EXPECT_EQ(std::ftell(f), 16) << name << " holds the sticker that was in hand";
        std::fclose(f);
      }
  }
  EXPECT_TRUE(tsy::test::MessageBoxes().empty());
}

TEST_F(PageTest, DropsOnAndOffThePlace) {
  Load();
  // The place of sticker 29 is (428, 187) on page 0. A corner at (447, 206) is 19 pixels off on
  // both axes and sticks; 448 is 20 off on x and does not. On page 1 even an exact hit fails.
  struct Case {
    const char* what;
    int page;
    POINT corner;
    bool sticks;
  } cases[] = {
      {"within 19 pixels on both axes", 0, {447, 206}, true},
      {"20 pixels off on x", 0, {448, 187}, false},
      {"exactly on the place, other page", 1, {428, 187}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_PageSelector.SetPage(c.page);
    for (const char* name : {"save005/page11.sav", "save005/page12.sav"}) std::remove(InBase(name).c_str());
    Load();
    // The record of used stickers is a single shared object, so a hit in one case would still
    // count in the next.
    StickersUsed::Instance()->ClearStickersUsed();
    CSprite* s = doc.AddSticker(g_StickerPictureNames[29], 29, POINT{0, 0});
    ASSERT_NE(s, nullptr);
    // Adding half the sticker's size to the wanted corner cancels the centring done by BeginDrag,
    // so the sticker starts exactly at c.corner.
    view.BeginDrag(nullptr, c.corner.x + 25, c.corner.y + 15, s);
    ASSERT_EQ(s->GetX(), c.corner.x);
    view.Update(nullptr);
    screen.calls.clear();
    // The click is at (0, 0) in each case, so the sticker's own position decides the drop, not the
    // point clicked.
    view.OnLButtonDown(nullptr, 0, 0, 0);
    EXPECT_FALSE(view.IsDragging());
    EXPECT_EQ(StickersUsed::Instance()->GetStickerUsed(29), c.sticks ? SU_USED : SU_NOT_USED);
    if (c.sticks) {
      ASSERT_EQ(Stickers().size(), 1u);
      // A hit snaps the sticker from (447, 206) to its exact place. s is read only in this branch,
      // because after a miss the list no longer holds it.
      EXPECT_EQ(s->GetX(), 428);
      EXPECT_EQ(s->GetY(), 187);
      EXPECT_EQ(screen.calls, (std::vector<std::string>{"cursor 0", "sound 2", "counter"}));
      EXPECT_TRUE(view.GetDirtyRects().empty());  // drawn at once
    } else {
      EXPECT_TRUE(Stickers().empty());
      EXPECT_EQ(screen.calls, (std::vector<std::string>{"cursor 0", "cursor 0", "release button"}));
      EXPECT_FALSE(view.GetDirtyRects().empty());  // its area is redrawn at the next update
    }
  }
  // A click with nothing dragged shows the cursor and releases the button; nothing else changes.
  screen.calls.clear();
  size_t before = TopDown().size();
  view.OnLButtonDown(nullptr, 0, 10, 10);
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"cursor 0", "release button"}));
  EXPECT_EQ(TopDown().size(), before);
  EXPECT_TRUE(tsy::test::MessageBoxes().empty());  // no assertion failed
}

TEST_F(PageTest, RenderDrawsBackgroundThenSpritesAndRedrawAllLeavesThePageDirty) {
  Load();
  CSprite* s = doc.AddSticker(g_StickerPictureNames[29], 29, POINT{100, 100});
  ASSERT_NE(s, nullptr);
  view.Update(nullptr);
  COLORREF c;
  CDIB* buffer = view.GetBuffer();
  // Column 0 of the sticker is magenta and lets the background through; the next column has its
  // own colour, 0x000100 * 29 = 0x001D00.
  buffer->GetPixel(100, 100, c);
  EXPECT_EQ(c, 0x00E0E0E0u);  // the sticker's transparent column
  buffer->GetPixel(101, 100, c);
  EXPECT_EQ(c, 0x000100u * 29);
  buffer->GetPixel(0, 0, c);
  EXPECT_EQ(c, 0x00E0E0E0u);  // the corner's transparent column
  buffer->GetPixel(1, 0, c);
  EXPECT_EQ(c, 0x0000FFu);
  // The screen is one array with 1024 pixels to a row, so (101, 100) is at 100 * 1024 + 101.
  EXPECT_EQ(tsy::gdi::Screen().pixels[100 * 1024 + 101], 0x001D00u);  // copied to the window (the screen here)
  view.RedrawAll();
  ASSERT_EQ(view.GetDirtyRects().size(), 1u);
  RECT whole{0, 0, kPageW, kPageH};
  EXPECT_TRUE(EqualRect(&view.GetDirtyRects().front(), &whole));
  // DeleteAllSprites takes every sprite, the corners too.
  view.DeleteAllSprites();
  EXPECT_TRUE(TopDown().empty());
}

TEST_F(PageTest, PrintingFramesTheBuffer) {
  Load();
  view.Update(nullptr);
  // The recording job writes into this object, so it must outlive the device context that owns the
  // job.
  Received seen;
  HDC dc = tsy::gdi::CreatePrinterDC(tsy::gdi::DeviceCaps{}, std::make_unique<RecordingJob>(&seen));
  ClearLog();
  view.DrawToPrinter(dc, RECT{600, 562, 3600, 2475});
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"rcDIB.left 0 top 0 right 844 bottom 588",
                                                  "rcDraw->left 600 top 562 right 3600 bottom 2475",
                                                  "COffScreenBufferView::DrawToPrinter: Using StretchDIBits to draw"}));
  // The printed picture is the buffer with a 2-pixel frame on each side: 844 + 4 = 848 and 588 + 4
  // = 592.
  EXPECT_EQ(seen.width, 848);
  EXPECT_EQ(seen.height, 592);
  RECT want{600, 562, 4200, 3037};
  EXPECT_TRUE(EqualRect(&seen.dest, &want));
  auto at = [&](int x, int y) { return seen.At(x, y); };
  // Entry n means that white ends at x = n - 1 and black begins at x = n. In row 0, pixel 5 is
  // white and pixel 6 is black.
  const int white[] = {6, 4, 3, 2, 1, 1};
  for (int row = 0; row < 6; ++row) {
    // Outer corners rounded in white, then black; the page copied in at (2, 2) covers white pixel (2, 2).
    int last = row == 2 ? 1 : white[row] - 1;
    EXPECT_EQ(at(last, row), 0xFFFFFFu) << row;
    EXPECT_EQ(at(white[row], row), 0u) << row;
    // The bottom right corner is the top left one turned half round, so both coordinates are
    // counted back from 847 and 591.
    EXPECT_EQ(at(847 - last, 591 - row), 0xFFFFFFu) << row;
  }
  // The buffer's own corners are black in the seven-row profile.
  const int black[] = {7, 4, 3, 2, 1, 1, 1};
  CDIB* buffer = view.GetBuffer();
  for (int row = 0; row < 7; ++row) {
    COLORREF c;
    buffer->GetPixel(black[row] - 1, row, c);
    EXPECT_EQ(c, 0u) << row;
    buffer->GetPixel(843 - (black[row] - 1), 587 - row, c);
    EXPECT_EQ(c, 0u) << row;
    buffer->GetPixel(black[row], row, c);
    EXPECT_NE(c, 0u) << row;
  }
  DeleteDC(dc);
}

}  // namespace
