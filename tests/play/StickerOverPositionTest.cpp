// Where stickers stick: the table of places, the page mapping and the strict 20-pixel test.
#include <gtest/gtest.h>

#include <map>

#include "graphics/AnimDoc.h"
#include "graphics/AnimView.h"
#include "play/StickerOverPosition.h"
#include "tsy_test.h"

namespace {

TEST(PlacementTable, PlacesOfTheBook) {
  const std::map<int, StickerPosition> placeable = {
      {29, {11, 428, 187}},  {33, {11, 525, 310}},  {35, {11, 206, 251}}, {41, {12, 292, 20}},  {50, {11, 90, 137}},
      {65, {11, 730, 172}},  {71, {12, 48, 177}},   {76, {12, 163, 109}}, {80, {11, 712, 302}}, {100, {12, 677, 370}},
      {104, {12, 368, 380}}, {105, {12, 433, 183}}, {110, {12, 572, 454}}};
  // Walks the whole table, not just the listed entries: a listed sticker must match its place on
  // page 11 or 12 exactly, and every other one must name a page from 1 to 25 that is neither of
  // these.
  for (int i = 0; i < NUMBEROFSTICKERGRAPHICS; ++i) {
    const StickerPosition& p = g_StickerPositions[i];
    auto it = placeable.find(i);
    if (it != placeable.end()) {
      EXPECT_EQ(p.page, it->second.page) << i;
      EXPECT_EQ(p.x, it->second.x) << i;
      EXPECT_EQ(p.y, it->second.y) << i;
    } else {
      EXPECT_TRUE(p.page >= 1 && p.page <= 25 && p.page != 11 && p.page != 12) << i;
    }
    EXPECT_TRUE(p.x >= 6 && p.x <= 741 && p.y >= 8 && p.y <= 477) << i;
  }
  EXPECT_EQ(g_StickerPositions[0].page, 23);
  EXPECT_EQ(g_StickerPositions[0].x, 430);
  EXPECT_EQ(g_StickerPositions[0].y, 149);
  EXPECT_EQ(g_StickerPositions[1].page, 6);
  EXPECT_EQ(g_StickerPositions[1].x, 410);
  EXPECT_EQ(g_StickerPositions[1].y, 45);
  // Page 11 maps to index 0 and page 12 to 1; the other numbers tried, 0 included, give 26, which
  // matches neither page index used in the drag cases.
  for (auto [number, index] : {std::pair{11, 0}, {12, 1}, {1, 26}, {10, 26}, {13, 26}, {25, 26}, {0, 26}})
    EXPECT_EQ(PageIndexOfPageNumber(number), index) << number;
}

class PlacementTest : public ::testing::Test {
 protected:
  // Runs for each test because the fixture's view and doc are new objects each time, while
  // StickerOverPosition receives their addresses through a static call and would otherwise keep
  // those of the previous test.
  void SetUp() override {
    view.SetDocument(&doc);
    doc.SetView(&view);
    StickerOverPosition::SetViewAndDoc(&view, &doc);
    tsy::test::ResetMessageBoxes();
  }
  // A sticker of the given number dragged with its corner at (x, y), 40 x 40 pixels.
  CSprite* Drag(int sticker, int x, int y) {
    CSprite* s = new CSprite(0, sticker, nullptr);
    s->Create(40, 40);
    doc.GetSpriteList().Insert(s);
    // The pointer grabs the middle of the 40 x 40 sprite, so a corner at (447, 206) means a grab
    // at (467, 226). Starting the drag must not move the sprite, which the position test asserts
    // before it checks anything else.
    view.BeginDrag(nullptr, x + 20, y + 20, s);
    return s;
  }
  CAnimDoc doc;
  CAnimView view{kNoAnimViewLinks};
};

TEST_F(PlacementTest, StrictTwentyPixelsOnThePageShown) {
  struct Case {
    int sticker, page, x, y;
    bool sticks;
  } cases[] = {
      {29, 0, 447, 206, true},                                                      // 19 off on both axes
      {29, 0, 409, 168, true},  {29, 0, 448, 187, false},                           // 20 off on x
      {29, 0, 428, 207, false},                                                     // 20 off on y
      {29, 0, 408, 187, false}, {29, 1, 428, 187, false},                           // the place is on the other page
      {41, 1, 292, 20, true},   {41, 0, 292, 20, false},  {0, 0, 430, 149, false},  // page 23: no place in this book
      {0, 1, 430, 149, false},
  };
  for (const Case& c : cases) {
    // Packs the case into one number for the failure message: sticker 29 at x 447 on page index 0
    // shows as 294470. The y value is not part of it, so cases that differ only in y share a
    // number.
    SCOPED_TRACE(c.sticker * 10000 + c.x * 10 + c.page);
    g_PageSelector.SetPage(c.page);
    CSprite* s = Drag(c.sticker, c.x, c.y);
    ASSERT_EQ(s->GetX(), c.x);
    StickerOverPosition checker;
    EXPECT_TRUE(checker.IsValid());
    EXPECT_EQ(checker.IsOverPosition(), c.sticks);
    const StickerPosition& p = g_StickerPositions[c.sticker];
    // A hit also moves the sprite: dropped at (447, 206), sticker 29 ends at its table place (428,
    // 187). A miss leaves it where it was dragged.
    EXPECT_EQ(s->GetX(), c.sticks ? p.x : c.x);
    EXPECT_EQ(s->GetY(), c.sticks ? p.y : c.y);
    // The drag is closed before the next case starts one with its own sprite.
    view.CancelDrag();
    view.EndDrag(nullptr);
  }
  // Missing a place is an ordinary result and raises no message box, unlike a bad sticker number.
  EXPECT_TRUE(tsy::test::MessageBoxes().empty());
}

TEST_F(PlacementTest, NothingDraggedOrNotSetUp) {
  StickerOverPosition checker;
  // With nothing dragged the answer is false without a message: the box count is still 1 after the
  // next call, which accounts for that one.
  EXPECT_FALSE(checker.IsOverPosition());
  // A sticker number outside the table is reported and never sticks.
  CSprite* s = Drag(224, 0, 0);
  EXPECT_FALSE(checker.IsOverPosition());
  ASSERT_EQ(tsy::test::MessageBoxes().size(), 1u);
  EXPECT_NE(
      tsy::test::MessageBoxes()[0].text.find("spriteIndex >= STICKER01_01 && spriteIndex < NUMBEROFSTICKERGRAPHICS"),
      std::string::npos);
  EXPECT_EQ(s->GetX(), 0);
  // The checker built earlier sees this change, so the view and document pointers are shared by
  // the class and not captured by each object.
  StickerOverPosition::SetViewAndDoc(nullptr, &doc);
  EXPECT_FALSE(checker.IsValid());
  ASSERT_EQ(tsy::test::MessageBoxes().size(), 2u);
  EXPECT_NE(tsy::test::MessageBoxes()[1].text.find("\"animView\""), std::string::npos);
  // Puts the fixture's pointers back so that the null view does not stay behind in the shared
  // state.
  StickerOverPosition::SetViewAndDoc(&view, &doc);
}

}  // namespace
