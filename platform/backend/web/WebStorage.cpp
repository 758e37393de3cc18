#include "WebStorage.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <atomic>
#include <string>

#include "kernel/FileHooks.h"

namespace tsy::backend::web {

namespace {

// The page answers 1 (stored) or 2 (not stored: it tells the child once). A storage that never answers
// is given up after a while and the program goes on with the copy in memory.
constexpr double kGiveUpMs = 10000;
constexpr double kStepMs = 250;

struct Request {
  std::atomic<int32_t> answer{0};
  std::string path;
};

void Keep(const std::string& path) {
  // On the heap: a request given up may still be answered later, so it is then never freed.
  auto* request = new Request();
  request->path = path;
  MAIN_THREAD_ASYNC_EM_ASM({ Module["tessalyPage"].keepFile(UTF8ToString($0), $1); }, request->path.c_str(),
                           &request->answer);
  for (double waited = 0; request->answer.load() == 0; waited += kStepMs) {
    if (waited >= kGiveUpMs) return;
    emscripten_futex_wait(&request->answer, 0, kStepMs);
  }
  delete request;
}

}  // namespace

void InstallStorage() { tsy::kernel::SetFileChangedHook(Keep); }

}  // namespace tsy::backend::web
