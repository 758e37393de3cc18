/*
 * Logs each failed save and remembers the first path, which is the only one handed to the handler
 * until a reset.
 */
#include "persistence/SaveFailure.h"

#include "app/Assert.h"

namespace {
void (*g_handler)(const std::string& path) = nullptr;
std::string g_first;
}  // namespace

void ReportSaveFailure(const std::string& path) {
  WriteLog("The book cannot be saved: %s", path.c_str());
  if (!g_first.empty()) return;
  // Stored before the handler runs, so a failure during the handler is only logged.
  g_first = path;
  if (g_handler) g_handler(path);
}

void SetSaveFailureHandler(void (*handler)(const std::string& path)) { g_handler = handler; }

const std::string& FirstSaveFailure() { return g_first; }

void ResetSaveFailures() { g_first.clear(); }
