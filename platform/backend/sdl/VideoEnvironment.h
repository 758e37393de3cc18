// What SDL's video start reads from the environment, set for the time of that start only (the
// program's own environment, and its children's, stay as they were).
#pragma once

#include <string>
#include <vector>

namespace tsy::backend::sdl {

class VideoEnvironment {
 public:
  // launcherFolder: where the session bus's X11 launcher is looked for besides PATH.
  explicit VideoEnvironment(const char* launcherFolder = "/usr/bin");
  ~VideoEnvironment();
  VideoEnvironment(const VideoEnvironment&) = delete;
  VideoEnvironment& operator=(const VideoEnvironment&) = delete;

 private:
  void Set(const char* name, const char* value);

  struct Saved {
    std::string name;
    bool had;
    std::string value;
  };
  std::vector<Saved> m_saved;
};

}  // namespace tsy::backend::sdl
