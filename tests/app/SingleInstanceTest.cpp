#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/Assert.h"
#include "app/SingleInstance.h"
#include "support/TempDir.h"

namespace {

// A window handle whose process number is above any the system gives out: bringing it forward does nothing.
const HWND kNoOnesWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0xFFFFFE00u));

// Each case runs in a child process with its own current directory (for log.txt), temporary directory
// and no session directory, so its named objects live in TMPDIR/tsy-<uid>.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = MakeTempFolder("tsy-single");
    ASSERT_FALSE(pattern.empty());
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs f in a child in that setting; returns its exit code.
  template <class F>
  int InChild(F f) {
    pid_t pid = fork();
    if (pid == 0) {
      setenv("TMPDIR", dir_.c_str(), 1);
      unsetenv("XDG_RUNTIME_DIR");
      if (chdir(dir_.c_str()) != 0) _exit(100);
      g_nLogging = 1;
      _exit(f());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Log() const {
    std::ifstream in(dir_ + "/log.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string dir_;
};

TEST_F(SingleInstanceTest, ASecondInstanceIsToldAndFindsTheFirstWindow) {
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t first = fork();
  if (first == 0) {
    _exit(InChild([&] {
      CSingleInstance guard;
      if (!guard.CheckFirstInstance("TSYClassTest", "{1}")) return 1;
      guard.SetSharedWindow(kNoOnesWindow);
      char c = 1;
      if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) != 1) return 2;
      return 0;
    }));
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(InChild([] {
              CSingleInstance second;
              if (second.CheckFirstInstance("TSYClassTest", "{1}")) return 1;
              return second.GetSharedWindow() == kNoOnesWindow ? 0 : 2;
            }),
            0);
  ASSERT_EQ(write(done[1], &c, 1), 1);
  int status = 0;
  waitpid(first, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Log(), "") << "nothing failed";
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

// Another account's link where this account's folder would be: the objects are refused, the
// program is told it is the first (it starts) and the log says why the rule is off.
TEST_F(SingleInstanceTest, RefusedObjectsAreLoggedAndTheProgramStarts) {
  const std::string own = dir_ + "/tsy-" + std::to_string(geteuid());
  ASSERT_EQ(mkdir((dir_ + "/elsewhere").c_str(), 0700), 0);
  ASSERT_EQ(symlink((dir_ + "/elsewhere").c_str(), own.c_str()), 0);
  EXPECT_EQ(InChild([] {
              if (!freopen("/dev/null", "w", stderr)) return 3;
              CSingleInstance guard;
              return guard.CheckFirstInstance("TSYClassTest", "{2}") ? 0 : 1;
            }),
            0);
  const std::string log = Log();
  EXPECT_NE(log.find("CSingleInstance::CheckFirstInstance: CreateMutexA failed: 5"), std::string::npos) << log;
  EXPECT_NE(log.find("CSingleInstance::CheckFirstInstance: shared window section failed: 5"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/elsewhere"));
}

}  // namespace
