// tessaly5-robot [--dir DIR] [--midi-log FILE] [--audio-out FILE] [--settle-limit SECONDS] SCRIPT
// Runs the program on the headless backend and drives it with the commands of SCRIPT ("-": standard input).
// All settle commands of a run together may wait up to the settle limit (90 s unless given).
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "gdi/GdiInternal.h"
#include "backend/headless/Headless.h"
#include "Png.h"
#include "Script.h"
#include "winmm/WinmmHooks.h"
#include "tsy_events.h"
#include "win32.h"
#ifdef TSY_HAVE_HEADLESS_AUDIO
#include "backend/headless/audio/HeadlessAudio.h"
#endif

namespace {

// Only its address is used, as a non-null instance handle for WinMain.
char g_instance;
// Keeps lines from the driver thread and the program's thread whole.
std::mutex g_out;
// Set once WinMain has returned; the driver then stops posting input and waiting for the program
// to settle.
std::atomic<bool> g_programEnded{false};
// The directory at the start, before --dir changes it.
std::string g_startDir;
int g_settleLimitSeconds = 90;

// Flushes after each line so that a reader sees it at once.
void PrintLine(const std::string& line) {
  std::lock_guard<std::mutex> guard(g_out);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Must run before _exit, which neither flushes stdio nor runs destructors. It takes g_out, so the
// caller must not hold it.
void FinishOutputs() {
  tsy::winmm::CloseAudio();
#ifdef TSY_HAVE_HEADLESS_AUDIO
  tsy::backend::headless::CloseAudio();
#endif
  tsy::winmm::CloseMidiLog();
  std::lock_guard<std::mutex> guard(g_out);
  std::fflush(stdout);
  std::fflush(stderr);
}

// Ends the process from the driver thread with status 3, even while WinMain is still running.
[[noreturn]] void Fail(int lineNo, const std::string& line, const std::string& why) {
  {
    // The inner block releases g_out before FinishOutputs locks it again; std::mutex is not
    // recursive, so holding it would deadlock.
    std::lock_guard<std::mutex> guard(g_out);
    std::fprintf(stderr, "tessaly5-robot: line %d: %s: %s\n", lineNo, line.c_str(), why.c_str());
  }
  FinishOutputs();
  _exit(3);
}

// Started in /work, "shots/a.png" becomes "/work/shots/a.png". Empty and absolute paths stay as
// they are.
std::string Resolve(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return g_startDir + "/" + path;
}

// Copies the screen on the UI thread, so that the program is not drawing during the copy. Only if
// that fails is the memory read from this thread, where a half-drawn picture is possible.
std::vector<uint32_t> Snapshot() {
  std::vector<uint32_t> pixels;
  auto copy = [&] { pixels = tsy::gdi::Screen().pixels; };
  if (g_programEnded || !tsy::user::RunOnUiThread(copy, 2000)) {
    // The program does not answer (it ended or is busy): read the memory as it is.
    if (pixels.empty()) copy();
  }
  return pixels;
}

// Carries out the script on the driver thread and returns at its end; the first failing line ends
// the process through Fail. After the program has ended, input commands are dropped, but
// screenshots and pixel checks still work.
void Run(std::istream& in) {
  using tsy::robot::Cmd;
  // Fixed once for the run, so time spent in other commands counts too: with a limit of 90 s, a
  // script that first waits 60 s has 30 s left for settling.
  const auto settleDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(g_settleLimitSeconds);
  using tsy::user::MouseButton;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    tsy::robot::Command c;
    bool empty = false;
    std::string error;
    if (!tsy::robot::ParseLine(line, &c, &empty, &error)) Fail(lineNo, line, error);
    if (empty) continue;
    bool live = !g_programEnded;
    MouseButton button = c.right ? MouseButton::Right : MouseButton::Left;
    switch (c.cmd) {
      case Cmd::Move:
        if (live) tsy::user::PostMouseMove(c.x, c.y);
        break;
      case Cmd::Press:
      case Cmd::Release:
        if (live) tsy::user::PostMouseButton(button, c.cmd == Cmd::Press);
        break;
      case Cmd::Click:
        if (live) {
          // PostMouseButton takes no position, so the pointer has to be moved first.
          tsy::user::PostMouseMove(c.x, c.y);
          tsy::user::PostMouseButton(button, true);
          tsy::user::PostMouseButton(button, false);
        }
        break;
      case Cmd::Key:
        if (live) {
          tsy::user::PostKey(c.key, true);
          tsy::user::PostKey(c.key, false);
        }
        break;
      case Cmd::Wait:
        std::this_thread::sleep_for(std::chrono::milliseconds(c.ms));
        break;
      case Cmd::Settle: {
        // As long as the program needs, within one limit for the whole run.
        while (!g_programEnded) {
          int left = static_cast<int>(
              std::chrono::duration_cast<std::chrono::milliseconds>(settleDeadline - std::chrono::steady_clock::now())
                  .count());
          if (left <= 0)
            Fail(lineNo, line,
                 "the program did not settle within the run's " + std::to_string(g_settleLimitSeconds) + " s");
          // Waits in slices of at most 100 ms, so the loop soon notices the program's end or the
          // deadline.
          if (tsy::user::WaitUntilSettled(std::min(left, 100))) break;
        }
        break;
      }
      case Cmd::Screenshot: {
        std::vector<uint32_t> pixels = Snapshot();
        if (!tsy::robot::WritePng(Resolve(c.file), tsy::gdi::kScreenWidth, tsy::gdi::kScreenHeight, pixels, &error))
          Fail(lineNo, line, error);
        break;
      }
      case Cmd::ExpectPixel: {
        std::vector<uint32_t> pixels = Snapshot();
        // Rows lie one after another, so (5, 2) is at 2 * kScreenWidth + 5. The mask drops the
        // unused top byte before the comparison.
        unsigned got = pixels[static_cast<size_t>(c.y) * tsy::gdi::kScreenWidth + c.x] & 0xFFFFFF;
        if (got != c.colour) {
          char why[64];
          std::snprintf(why, sizeof why, "expected %06X, got %06X", c.colour, got);
          Fail(lineNo, line, why);
        }
        break;
      }
      case Cmd::Activate:
      case Cmd::Deactivate:
        if (live) tsy::user::PostAppActivation(c.cmd == Cmd::Activate);
        break;
    }
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: tessaly5-robot [--dir DIR] [--midi-log FILE] [--audio-out FILE] [--settle-limit SECONDS] "
               "SCRIPT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, midiLog, audioOut, script;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument as the option's value and moves i past it, so the loop does not read
    // it as an option. Fails when the option comes last.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    if (a == "--dir") {
      if (!value(&dir)) return Usage();
    } else if (a == "--midi-log") {
      if (!value(&midiLog)) return Usage();
    } else if (a == "--audio-out") {
      if (!value(&audioOut)) return Usage();
    } else if (a == "--settle-limit") {
      std::string seconds;
      if (!value(&seconds)) return Usage();
      // atoi gives 0 for text that is not a number, which the next line refuses along with
      // negative limits.
      g_settleLimitSeconds = std::atoi(seconds.c_str());
      if (g_settleLimitSeconds <= 0) return Usage();
    } else if (script.empty() && (a == "-" || a.rfind("--", 0) != 0)) {
      // Only one script is accepted; a second name falls through to the usage text.
      script = a;
    } else {
      return Usage();
    }
  }
  if (script.empty()) return Usage();
  char cwd[4096];
  // Has to come before chdir, since Resolve builds on it.
  g_startDir = getcwd(cwd, sizeof cwd) ? cwd : ".";
  std::ifstream file;
  if (script != "-") {
    // Opened before chdir, so the script's name is relative to the starting directory, like the
    // output files.
    file.open(script);
    if (!file) {
      std::fprintf(stderr, "tessaly5-robot: %s: %s\n", script.c_str(), std::strerror(errno));
      return 2;
    }
  }
  if (!midiLog.empty()) midiLog = Resolve(midiLog);
  if (!audioOut.empty()) audioOut = Resolve(audioOut);
  if (!dir.empty() && chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "tessaly5-robot: %s: %s\n", dir.c_str(), std::strerror(errno));
    return 2;
  }
  tsy::SetEventSink(PrintLine);
  if (!midiLog.empty() && !tsy::winmm::SetMidiLog(midiLog.c_str())) {
    std::fprintf(stderr, "tessaly5-robot: %s: cannot write the MIDI log\n", midiLog.c_str());
    return 2;
  }
#ifdef TSY_HAVE_HEADLESS_AUDIO
  if (!tsy::backend::headless::InstallAudio(audioOut.empty() ? nullptr : audioOut.c_str())) {
    std::fprintf(stderr, "tessaly5-robot: %s: cannot write the audio output\n", audioOut.c_str());
    return 2;
  }
#endif
  tsy::user::SetBackend(&tsy::backend::headless::Backend());
  std::istream& in = script == "-" ? std::cin : file;
  // The script runs on a second thread because WinMain occupies this one until the program ends.
  std::thread driver([&] {
    Run(in);
    if (!g_programEnded) {
      // The program still runs: it ends as a killed process would, without its closing sequence.
      FinishOutputs();
      _exit(0);
    }
  });
  // WinMain takes a writable string, so a literal cannot be passed directly.
  char commandLine[] = "";
  int code = WinMain(reinterpret_cast<HINSTANCE>(&g_instance), nullptr, commandLine, SW_SHOWNORMAL);
  // Set before the join: a driver inside a settle command leaves its loop when it sees this. The
  // join then waits for the rest of the script.
  g_programEnded = true;
  // The program's own exit code is only printed; the process returns 0.
  PrintLine("exit " + std::to_string(code));
  driver.join();
  FinishOutputs();
  // An ordinary end: destructors run and the leak checker of a sanitized build looks.
  return 0;
}
