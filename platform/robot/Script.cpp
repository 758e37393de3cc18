/*
 * Turns one line of a robot script into a Command. ParseLine trims the line, splits it at white
 * space and picks a branch by the first word; each branch checks the number of arguments before it
 * reads them. Numbers and key names go through strict helpers that refuse what they do not know.
 * No state is kept between lines. A true result with *empty set means there is nothing to run, and
 * a false one comes with a reason in *error.
 */
#include "Script.h"

#include <cstdlib>
#include <sstream>

#include "win32.h"

namespace tsy::robot {

// Letters map to the codes of their capitals, so "a" gives 'A'. Names are case-sensitive, and 0
// means unknown.
unsigned KeyCode(const std::string& name) {
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return static_cast<unsigned>('A' + (name[0] - 'a'));
  if (name == "enter") return VK_RETURN;
  if (name == "space") return VK_SPACE;
  if (name == "escape") return VK_ESCAPE;
  if (name == "pageup") return VK_PRIOR;
  if (name == "pagedown") return VK_NEXT;
  if (name == "up") return VK_UP;
  if (name == "down") return VK_DOWN;
  return 0;
}

// Accepts a number only if it fills the whole word: "12px" fails at the p. strtol clamps overflow
// to the limits of long, which the range check then refuses.
static bool Int(const std::string& s, int* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end || v < -1000000 || v > 1000000) return false;
  *out = static_cast<int>(v);
  return true;
}

bool ParseLine(const std::string& raw, Command* out, bool* empty, std::string* error) {
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  size_t start = line.find_first_not_of(" \t");
  *empty = start == std::string::npos || line[start] == '#';
  if (*empty) return true;
  std::istringstream in(line.substr(start));
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  const std::string& c = w[0];
  auto args = [&](size_t lo, size_t hi) {
    if (w.size() - 1 < lo || w.size() - 1 > hi) {
      *error = "wrong number of arguments for " + c;
      return false;
    }
    return true;
  };
  // A missing word is fine and leaves the left button chosen.
  auto rightFlag = [&](size_t i) {
    if (w.size() <= i) return true;
    if (w[i] != "right") {
      *error = "expected \"right\", got \"" + w[i] + "\"";
      return false;
    }
    out->right = true;
    return true;
  };
  *out = Command{};
  if (c == "move" || c == "click") {
    out->cmd = c == "move" ? Cmd::Move : Cmd::Click;
    // Only click may have a third argument, so for move the rightFlag call below finds no word and
    // succeeds.
    if (!args(2, c == "click" ? 3 : 2)) return false;
    if (!Int(w[1], &out->x) || !Int(w[2], &out->y)) {
      *error = "bad point";
      return false;
    }
    return rightFlag(3);
  }
  if (c == "press" || c == "release") {
    out->cmd = c == "press" ? Cmd::Press : Cmd::Release;
    return args(0, 1) && rightFlag(1);
  }
  if (c == "key") {
    out->cmd = Cmd::Key;
    if (!args(1, 1)) return false;
    out->key = KeyCode(w[1]);
    if (!out->key) {
      *error = "unknown key \"" + w[1] + "\"";
      return false;
    }
    return true;
  }
  if (c == "wait") {
    out->cmd = Cmd::Wait;
    if (!args(1, 1)) return false;
    if (!Int(w[1], &out->ms) || out->ms < 0) {
      *error = "bad time";
      return false;
    }
    return true;
  }
  if (c == "settle" || c == "activate" || c == "deactivate") {
    out->cmd = c == "settle" ? Cmd::Settle : c == "activate" ? Cmd::Activate : Cmd::Deactivate;
    return args(0, 0);
  }
  if (c == "screenshot") {
    out->cmd = Cmd::Screenshot;
    if (!args(1, 1)) return false;
    // Words are split at white space, so a file name cannot contain any.
    out->file = w[1];
    return true;
  }
  if (c == "expect-pixel") {
    out->cmd = Cmd::ExpectPixel;
    if (!args(3, 3)) return false;
    // Run uses this point as an index into the pixels without a check of its own, so the bounds
    // are enforced here.
    if (!Int(w[1], &out->x) || !Int(w[2], &out->y) || out->x < 0 || out->y < 0 || out->x >= 1024 || out->y >= 768) {
      *error = "bad point";
      return false;
    }
    char* end = nullptr;
    unsigned long v = std::strtoul(w[3].c_str(), &end, 16);
    // The word must have six characters, so "FFF" is refused, while "FF8000" gives 0xFF8000.
    if (w[3].size() != 6 || *end) {
      *error = "bad colour \"" + w[3] + "\" (RRGGBB)";
      return false;
    }
    out->colour = static_cast<unsigned>(v);
    return true;
  }
  *error = "unknown command \"" + c + "\"";
  return false;
}

}  // namespace tsy::robot
