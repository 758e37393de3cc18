// The in-memory dialog templates, read back as the dialog manager reads them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/BitmapDialog.h"

namespace {

struct ParsedItem {
  DWORD style;
  int x, y, cx, cy;
  int id;
  std::u16string windowClass, text;
  WORD extra;
};

struct ParsedTemplate {
  DWORD style, exStyle;
  int count;
  int x, y, cx, cy;
  std::u16string menu, windowClass, title;
  std::vector<ParsedItem> items;
  bool aligned = true;
};

// Keeps a byte position that every read moves forward. It has no end check, so it relies on a
// well-formed template.
class Reader {
 public:
  explicit Reader(const BYTE* bytes) : m_bytes(bytes) {}
  WORD Word() {
    WORD w;
    // memcpy reads the value wherever it falls; after a text of odd length a plain pointer read
    // could be misaligned.
    std::memcpy(&w, m_bytes + m_pos, 2);
    m_pos += 2;
    return w;
  }
  DWORD Dword() {
    DWORD d;
    std::memcpy(&d, m_bytes + m_pos, 4);
    m_pos += 4;
    return d;
  }
  std::u16string Text() {
    std::u16string s;
    // The closing zero word is consumed but not stored, so an empty text still takes up two bytes.
    for (WORD w = Word(); w != 0; w = Word()) s.push_back(static_cast<char16_t>(w));
    return s;
  }
  // Rounds up to a multiple of four from the block's start: 66 becomes 68, while 24 stays 24.
  void Align() { m_pos = (m_pos + 3) & ~size_t(3); }
  size_t Pos() const { return m_pos; }

 private:
  const BYTE* m_bytes;
  size_t m_pos = 0;
};

ParsedTemplate Parse(int kind) {
  HGLOBAL block = BuildDialogTemplate(kind);
  // The ASSERT macros cannot be used in a function that returns a value, so a missing block is
  // recorded here and an empty template is returned, whose count of 0 then fails the caller's
  // check.
  EXPECT_NE(block, nullptr);
  ParsedTemplate t{};
  if (!block) return t;
  const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(block));
  Reader r(bytes);
  t.style = r.Dword();
  t.exStyle = r.Dword();
  t.count = r.Word();
  // Coordinates are signed words; without the cast, 0xFFFF would read as 65535 and not as -1.
  t.x = static_cast<SHORT>(r.Word());
  t.y = static_cast<SHORT>(r.Word());
  t.cx = static_cast<SHORT>(r.Word());
  t.cy = static_cast<SHORT>(r.Word());
  t.menu = r.Text();
  t.windowClass = r.Text();
  t.title = r.Text();
  for (int i = 0; i < t.count; ++i) {
    // Items start on a four-byte boundary. The header with three empty texts is 24 bytes, so the
    // first item starts at 24; with "BUTTON" and "&OK" it takes 42 bytes, ends at 66, and the
    // second starts at 68. Aligning before each item leaves the position right at the end of the
    // last one.
    r.Align();
    ParsedItem item{};
    item.style = r.Dword();
    EXPECT_EQ(r.Dword(), 0u);
    item.x = static_cast<SHORT>(r.Word());
    item.y = static_cast<SHORT>(r.Word());
    item.cx = static_cast<SHORT>(r.Word());
    item.cy = static_cast<SHORT>(r.Word());
    item.id = r.Word();
    item.windowClass = r.Text();
    item.text = r.Text();
    item.extra = r.Word();
    t.items.push_back(item);
  }
  // Everything after the last item is still the zero fill.
  for (size_t i = r.Pos(); i < BD_TEMPLATE_SIZE; ++i) {
    if (bytes[i] != 0) {
      ADD_FAILURE() << "byte " << i << " after the template is not zero";
      break;
    }
  }
  GlobalUnlock(block);
  GlobalFree(block);
  return t;
}

// Pixels of dialog units with the system font's base units (8 x 16): two pixels per unit.
int Pixels(int units) { return units * 2; }

struct Expected {
  int kind;
  int width, height;  // pixels
  struct {
    int id, x, y, cx, cy;  // pixels
  } items[2];
  int count;
};

}  // namespace

class DialogTemplateTest : public ::testing::TestWithParam<Expected> {
 protected:
  // The tables are set up before each parameter's template is built.
  void SetUp() override { InitDialogTables(); }
};

TEST_P(DialogTemplateTest, LaysOutTheKindInPixelsOfItsPictures) {
  const Expected& e = GetParam();
  ParsedTemplate t = Parse(e.kind);
  EXPECT_EQ(t.style, static_cast<DWORD>(WS_POPUP));
  // With this style the header would also carry a point size and a font name after the title,
  // which Parse does not read.
  EXPECT_EQ(t.style & DS_SETFONT, 0u);
  EXPECT_EQ(t.exStyle, 0u);
  EXPECT_EQ(t.x, 0);
  EXPECT_EQ(t.y, 0);
  // Template sizes are in dialog units, so a width of 360 pixels is stored as 180.
  EXPECT_EQ(Pixels(t.cx), e.width);
  EXPECT_EQ(Pixels(t.cy), e.height);
  EXPECT_TRUE(t.menu.empty());
  EXPECT_TRUE(t.windowClass.empty());
  EXPECT_TRUE(t.title.empty());
  // Stops here on a mismatch, because the loop indexes the parsed items by the expected count.
  ASSERT_EQ(t.count, e.count);
  for (int i = 0; i < e.count; ++i) {
    const ParsedItem& item = t.items[i];
    SCOPED_TRACE("item " + std::to_string(i));
    EXPECT_EQ(item.style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | BS_OWNERDRAW));
    EXPECT_EQ(item.id, e.items[i].id);
    EXPECT_EQ(Pixels(item.x), e.items[i].x);
    EXPECT_EQ(Pixels(item.y), e.items[i].y);
    EXPECT_EQ(Pixels(item.cx), e.items[i].cx);
    EXPECT_EQ(Pixels(item.cy), e.items[i].cy);
    EXPECT_EQ(item.windowClass, u"BUTTON");
    EXPECT_EQ(item.text, u"&OK");
    EXPECT_EQ(item.extra, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DialogTemplateTest,
    ::testing::Values(Expected{BD_YESNO, 360, 360, {{1, 38, 288, 128, 50}, {2, 196, 288, 128, 50}}, 2},
                      Expected{BD_OK, 360, 360, {{1, 114, 296, 128, 50}, {}}, 1},
                      Expected{BD_QUIT, 1024, 768, {{1, 450, 696, 124, 52}, {}}, 1}));

TEST(DialogTemplate, UnknownKindGivesNoTemplate) {
  // Tries the values just outside both ends of the valid range: -1 and BD_KINDS itself.
  EXPECT_EQ(BuildDialogTemplate(-1), nullptr);
  EXPECT_EQ(BuildDialogTemplate(BD_KINDS), nullptr);
}
