// Parsing the robot's script lines.
#include <gtest/gtest.h>

#include "robot/Script.h"
#include "win32.h"

namespace {

using tsy::robot::Cmd;
using tsy::robot::Command;

// A script line and the whole command it must give. Fields that the command does not use are
// expected to stay zero, false or empty.
struct Good {
  const char* line;
  Cmd cmd;
  int x, y;
  bool right;
  unsigned key;
  int ms;
  const char* file;
  unsigned colour;
};

TEST(RobotScript, ParsesEveryCommand) {
  // Blanks around a line and a trailing carriage return are accepted. A letter key gives its
  // upper-case code, so q becomes 'Q'. Coordinates may be negative for move, and 1023 767 is the
  // last pixel of a 1024 x 768 screen.
  const Good cases[] = {
      {"move 10 -5", Cmd::Move, 10, -5, false, 0, 0, "", 0},
      {"press", Cmd::Press, 0, 0, false, 0, 0, "", 0},
      {"release right", Cmd::Release, 0, 0, true, 0, 0, "", 0},
      {"click 512 384 right", Cmd::Click, 512, 384, true, 0, 0, "", 0},
      {"  click 1 2  ", Cmd::Click, 1, 2, false, 0, 0, "", 0},
      {"key enter", Cmd::Key, 0, 0, false, VK_RETURN, 0, "", 0},
      {"key pagedown", Cmd::Key, 0, 0, false, VK_NEXT, 0, "", 0},
      {"key q", Cmd::Key, 0, 0, false, 'Q', 0, "", 0},
      {"wait 250", Cmd::Wait, 0, 0, false, 0, 250, "", 0},
      {"settle\r", Cmd::Settle, 0, 0, false, 0, 0, "", 0},
      {"screenshot out/a.png", Cmd::Screenshot, 0, 0, false, 0, 0, "out/a.png", 0},
      {"expect-pixel 1023 767 00ff80", Cmd::ExpectPixel, 1023, 767, false, 0, 0, "", 0x00FF80},
      {"activate", Cmd::Activate, 0, 0, false, 0, 0, "", 0},
      {"deactivate", Cmd::Deactivate, 0, 0, false, 0, 0, "", 0},
  };
  for (const Good& g : cases) {
    Command c;
    // Starts as the opposite of the expected answer, so ParseLine has to clear it.
    bool empty = true;
    std::string error;
    ASSERT_TRUE(tsy::robot::ParseLine(g.line, &c, &empty, &error)) << g.line << ": " << error;
    EXPECT_FALSE(empty) << g.line;
    EXPECT_EQ(c.cmd, g.cmd) << g.line;
    EXPECT_EQ(c.x, g.x) << g.line;
    EXPECT_EQ(c.y, g.y) << g.line;
    EXPECT_EQ(c.right, g.right) << g.line;
    EXPECT_EQ(c.key, g.key) << g.line;
    EXPECT_EQ(c.ms, g.ms) << g.line;
    EXPECT_EQ(c.file, g.file) << g.line;
    EXPECT_EQ(c.colour, g.colour) << g.line;
  }
}

TEST(RobotScript, RejectsBadLinesAndSkipsComments) {
  // Near misses of valid lines: 1024 is one past the last column, 12345 is one digit short of a
  // colour, and "settle now" has a word too many. A negative wait is refused although a negative
  // move is fine.
  const char* bad[] = {"jump 1 2",
                       "move 1",
                       "move a b",
                       "click 1 2 left",
                       "key tab",
                       "key",
                       "wait -1",
                       "wait soon",
                       "settle now",
                       "expect-pixel 1024 0 000000",
                       "expect-pixel 0 0 12345",
                       "expect-pixel 0 0 GGGGGG",
                       "screenshot",
                       "press middle"};
  for (const char* line : bad) {
    Command c;
    bool empty = false;
    std::string error;
    EXPECT_FALSE(tsy::robot::ParseLine(line, &c, &empty, &error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
  // Blank lines and comments succeed with empty set, so a caller must check that flag before it
  // uses the command.
  for (const char* line : {"", "   ", "# a comment", "  # indented"}) {
    Command c;
    bool empty = false;
    std::string error;
    EXPECT_TRUE(tsy::robot::ParseLine(line, &c, &empty, &error)) << line;
    EXPECT_TRUE(empty) << line;
  }
}

}  // namespace
