// The robot's script commands.
#pragma once

#include <string>
#include <vector>

namespace tsy::robot {

enum class Cmd { Move, Press, Release, Click, Key, Wait, Settle, Screenshot, ExpectPixel, Activate, Deactivate };

struct Command {
  Cmd cmd;
  int x = 0, y = 0;
  bool right = false;
  unsigned key = 0;
  int ms = 0;
  std::string file;
  unsigned colour = 0;
};

// Parses one line; false with a reason in *error. Blank lines and comments give *empty = true.
bool ParseLine(const std::string& line, Command* out, bool* empty, std::string* error);

// The virtual key of a key name, 0 when unknown.
unsigned KeyCode(const std::string& name);

}  // namespace tsy::robot
