// Button looks chosen by state, and the layout of the stickers-left counter.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/TiledBitmap.h"

namespace {

const TileRect kTwo[2] = {{0, 0, 10, 10}, {0, 10, 10, 10}};
const TileRect kFive[5] = {{0, 0, 10, 10}, {10, 0, 10, 10}, {20, 0, 10, 10}, {30, 0, 10, 10}, {40, 0, 10, 10}};
const SpriteSheetInfo kTwoTiles = {2, kTwo, "\\data005\\none.dat"};
const SpriteSheetInfo kFiveTiles = {5, kFive, "\\data005\\none.dat"};

struct Step {
  int request;
  int state;  // state afterwards
  int tile;   // tile shown afterwards
};

// One button goes through the whole list, so what a row expects depends on the rows before it.
void RunSteps(const SpriteSheetInfo& info, const std::vector<Step>& steps) {
  CTiledButton button;
  button.SetInfo(&info);
  EXPECT_EQ(button.GetState(), 6);
  EXPECT_EQ(button.GetShownTile(), 0);
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i) + ": request " + std::to_string(steps[i].request));
    button.SetState(NULL, steps[i].request);
    EXPECT_EQ(button.GetState(), steps[i].state);
    EXPECT_EQ(button.GetShownTile(), steps[i].tile);
  }
}

}  // namespace

TEST(TiledButton, TwoTilesShowNormalAndPressedAndKeepTheTileOtherwise) {
  // States 0 and 2 pick tiles 0 and 1, while states 1 and 3 keep the tile shown before. A request
  // for 0 does not leave state 3 (fifth step); a request for 6 does, and ends in state 0.
  RunSteps(kTwoTiles, {{6, 0, 0}, {2, 2, 1}, {1, 1, 1}, {3, 3, 1}, {0, 3, 1}, {6, 0, 0}, {2, 2, 1}, {0, 0, 0}});
}

TEST(TiledButton, ReleasedStickerStaysUntilUsedOrReset) {
  // From state 3 the requests 0, 1, 2 and 5 change nothing, while 4 and 6 get through. The last
  // step does enter state 5, from state 2, but tile 2 stays.
  RunSteps(kFiveTiles, {{1, 1, 1},
                        {3, 3, 3},
                        {0, 3, 3},
                        {1, 3, 3},
                        {2, 3, 3},
                        {5, 3, 3},
                        {4, 4, 4},
                        {3, 3, 3},
                        {6, 0, 0},
                        {2, 2, 2},
                        {5, 5, 2}});
}

TEST(TiledButton, OtherTileCountsKeepTheTile) {
  // The count of 1 is what matters here, although kTwo holds two tiles.
  const SpriteSheetInfo one = {1, kTwo, "\\data005\\none.dat"};
  RunSteps(one, {{2, 2, 0}, {4, 4, 0}});
}

TEST(StickersLeftCounter, LabelAndNumberByCount) {
  // The rows sit at the limits of the labels: 100 and up, 10 to 99, 2 to 9, then 1 and 0. At 224,
  // 99, 9, 1 and 0 no number is laid out, so the 0 given for x is not compared.
  struct Case {
    int left, label;
    bool number;
    LONG x;
  } cases[] = {{224, 0, false, 0}, {223, 0, true, 440}, {150, 0, true, 440}, {100, 0, true, 440}, {99, 1, false, 0},
               {98, 1, true, 436}, {37, 1, true, 436},  {10, 1, true, 436},  {9, 2, false, 0},    {8, 2, true, 433},
               {2, 2, true, 433},  {1, 3, false, 0},    {0, 4, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    StickersLeftLayout layout = GetStickersLeftLayout(c.left);
    EXPECT_EQ(layout.label, c.label);
    EXPECT_EQ(layout.hasNumber, c.number);
    if (c.number) {
      EXPECT_EQ(layout.number.x, c.x);
      EXPECT_EQ(layout.number.y, 52);
    }
  }
}
