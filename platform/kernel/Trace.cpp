/*
 * Writes diagnostic lines to standard error and decides from the TSY_TRACE variable which channels
 * want detail.
 */
#include "kernel/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace tsy {

void Trace(const char* channel, const char* format, ...) {
  // Longer text is cut at 1023 characters.
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  std::fprintf(stderr, "%s: %s\n", channel, text);
}

bool Tracing(const char* channel) {
  const char* wanted = std::getenv("TSY_TRACE");
  if (!wanted) return false;
  // Commas at both ends make whole names match: ",print,font," holds ",font," but not ",fon,".
  const std::string list = std::string(",") + wanted + ",";
  return list.find(",all,") != std::string::npos || list.find(std::string(",") + channel + ",") != std::string::npos;
}

}  // namespace tsy
