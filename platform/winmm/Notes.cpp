#include "Notes.h"
#include "kernel/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace tsy::winmm {

void Note(const char* format, ...) {
  static auto* lock = new std::mutex;  // never destroyed: notes may come while the process ends
  static auto* said = new std::set<std::string>;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::lock_guard<std::mutex> guard(*lock);
  if (!said->insert(text).second) return;
  tsy::Trace("winmm", "%s", text);
}

}  // namespace tsy::winmm
