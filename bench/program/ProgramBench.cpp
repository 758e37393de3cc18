// The whole program on the headless backend (tessaly5-robot), measured from outside:
// start-up, CPU while nothing moves, a drag step, peak memory of a session.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct RunResult {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  long maxRssKb = 0;
  bool ok = false;
};

// A game folder of its own: data005 linked, the help already seen, no music file
// (the music's synthesizer is measured by the audio benchmarks).
fs::path MakeFolder() {
  fs::path dir = fs::temp_directory_path() / ("tessaly-bench-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / ".run");
  fs::permissions(dir / ".run", fs::perms::owner_all);
  fs::create_symlink(fs::path(TESSALY_GAME_DIR) / "data005", dir / "data005");
  const unsigned char options[20] = {8, 0, 0, 0, 'T', 'S', 'Y', 'G', 'O', 'P', 'T', 'N', 0, 5, 0, 0, 0, 0, 0, 0};
  std::ofstream(dir / "options05.dta", std::ios::binary).write(reinterpret_cast<const char*>(options), 20);
  return dir;
}

RunResult RunRobot(const fs::path& dir, const std::string& script) {
  const fs::path scriptFile = dir / "bench.robot";
  std::ofstream(scriptFile) << script;
  RunResult result;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_RUNTIME_DIR", (dir / ".run").c_str(), 1);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    execl(TESSALY_ROBOT, TESSALY_ROBOT, "--dir", dir.c_str(), scriptFile.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.cpuSeconds =
        usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    result.maxRssKb = usage.ru_maxrss;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return result;
}

const char kStartPlay[] = "key enter\nsettle\n";
const char kPeel29[] = "click 245 41\nsettle\nclick 45 204\nsettle\n";

// Process start until the opening screen is drawn and nothing is left to draw: the time stamp of a
// screenshot taken right after the robot's settle (the robot's own start and its settle polling included).
void BM_StartUpToOpeningScreen(benchmark::State& state) {
  fs::path dir = MakeFolder();
  const fs::path shot = dir / "opening.png";
  const std::string script = "settle\nscreenshot " + shot.string() + "\n";
  RunRobot(dir, script);  // the first start writes the save files
  for (auto _ : state) {
    fs::remove(shot);
    const auto start = fs::file_time_type::clock::now();
    RunResult r = RunRobot(dir, script);
    if (!r.ok || !fs::exists(shot)) {
      state.SkipWithError("robot failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(fs::last_write_time(shot) - start).count());
    state.counters["process_ms"] = r.wallSeconds * 1e3;
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_StartUpToOpeningScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// CPU of the playing screen while nothing moves, as a share of one core.
void BM_IdlePlayingScreen(benchmark::State& state) {
  fs::path dir = MakeFolder();
  const int idleMs = 5000;
  for (auto _ : state) {
    // The least of three pairs: other load on the machine only ever adds.
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
      RunResult base = RunRobot(dir, kStartPlay);
      RunResult idle = RunRobot(dir, std::string(kStartPlay) + "wait " + std::to_string(idleMs) + "\n");
      if (!base.ok || !idle.ok) state.SkipWithError("robot failed");
      best = std::min(best, idle.cpuSeconds - base.cpuSeconds);
    }
    state.counters["core_percent"] = 100.0 * best / (idleMs / 1000.0);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_IdlePlayingScreen)->Iterations(1)->Unit(benchmark::kSecond);

// A dragged sticker: CPU per pointer move, and the time from a move until nothing is left to draw.
void BM_DragStep(benchmark::State& state) {
  fs::path dir = MakeFolder();
  const int steps = 300;
  std::string moves, waits, settled;
  for (int i = 0; i < steps; ++i) {
    const int x = 300 + (i % 50) * 8, y = 250 + (i % 7) * 20;
    moves += "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 10\n";
    waits += "wait 10\n";
    settled += "move " + std::to_string(x) + " " + std::to_string(y) + "\nsettle\n";
  }
  const std::string prefix = std::string(kStartPlay) + kPeel29;
  for (auto _ : state) {
    RunResult base = RunRobot(dir, prefix + waits);
    RunResult moving = RunRobot(dir, prefix + moves);
    RunResult quiet = RunRobot(dir, prefix);
    RunResult settling = RunRobot(dir, prefix + settled);
    if (!base.ok || !moving.ok || !quiet.ok || !settling.ok) state.SkipWithError("robot failed");
    state.counters["cpu_us_per_move"] = 1e6 * (moving.cpuSeconds - base.cpuSeconds) / steps;
    state.counters["move_to_drawn_ms"] = 1e3 * (settling.wallSeconds - quiet.wallSeconds) / steps;
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_DragStep)->Iterations(1)->Unit(benchmark::kSecond);

// Peak resident memory of a whole session: peel, stick, page turns, clear all, quit.
void BM_SessionPeakMemory(benchmark::State& state) {
  fs::path dir = MakeFolder();
  const std::string session = std::string(kStartPlay) + kPeel29 +
                              "move 559 323\nsettle\nclick 559 323\nsettle\nkey pagedown\nsettle\nkey pageup\n"
                              "settle\nkey c\nsettle\nkey enter\nsettle\nkey q\nsettle\nkey enter\nsettle\n";
  for (auto _ : state) {
    RunResult r = RunRobot(dir, session);
    if (!r.ok) state.SkipWithError("robot failed");
    state.counters["peak_rss_mb"] = r.maxRssKb / 1024.0;
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_SessionPeakMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
