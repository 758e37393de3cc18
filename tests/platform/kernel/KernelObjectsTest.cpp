/*
 * These tests drive the Win32 kernel calls (named mutexes, named sections, global memory) from the
 * test process and from forked children that stand in for other programs. A child reports only
 * through its exit code, because a failed expectation there would not reach the parent's test
 * result. Tests usually build an object name before forking, so parent and children ask for the
 * same object. The environment decides which directory holds the objects, so a child changes its
 * own copy to act as a program from another session. The fixture later finds leftovers by the
 * process id in the names.
 */
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "win32.h"

namespace {

// The id is that of the calling process: in process 4711, "mutex" gives "Tessaly5Test.mutex.4711".
// Called inside a child it gives a different name, so a name meant to be shared has to be captured
// from the parent.
std::string UniqueName(const char* what) {
  return std::string("Tessaly5Test.") + what + "." + std::to_string(getpid());
}

// A relative or empty TMPDIR counts as unset.
std::string TemporaryDirectory() {
  const char* tmp = getenv("TMPDIR");
  return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

// Where the layer keeps this account's named objects.
std::string NamedObjectDirectory() {
  // This has to choose the same directory as the layer does. Otherwise FilesLeft would search the
  // wrong place and report 0 whatever was left behind.
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && std::filesystem::is_directory(runtime)) return runtime;
  return TemporaryDirectory() + "/tsy-" + std::to_string(geteuid());
}

// Lock files and shared memory of this test process's named objects; killed
// children leave theirs behind, so the fixture removes what is left.
class NamedObjects : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so an aborted test doesn't leave its files to the next one.
  void TearDown() override {
    ForEachFile([](const std::filesystem::path& p) { std::filesystem::remove(p); });
  }
  int FilesLeft() {
    int n = 0;
    ForEachFile([&](const std::filesystem::path&) { ++n; });
    return n;
  }
  template <class F>
  void ForEachFile(F f) {
    // With an error code the iterator doesn't throw when the directory can't be opened, but starts
    // at its end. A directory that was never made therefore counts as no files.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(NamedObjectDirectory(), ignored)) {
      const std::string name = entry.path().filename().string();
      if (name.find("Tessaly5Test.") != std::string::npos &&
          name.find("." + std::to_string(getpid())) != std::string::npos)
        f(entry.path());
    }
  }
};

// Runs f in a child process and returns its exit code.
template <class F>
int InChild(F f) {
  pid_t pid = fork();
  // _exit skips the exit handlers, static destructors and stdio buffers copied from the parent, so
  // the child neither runs the test program's shutdown nor prints buffered output twice. Handles
  // that f left open are dropped by the process ending, not by CloseHandle.
  if (pid == 0) _exit(f());
  int status = 0;
  waitpid(pid, &status, 0);
  // Only the low 8 bits of f's value survive, so children return small numbers. Death by a signal
  // gives -1, which no normal exit can produce.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The exit code carries GetLastError() after CreateMutexA in another process.
int MutexErrorInChild(const std::string& name) {
  return InChild([&] {
    HANDLE h = CreateMutexA(NULL, TRUE, name.c_str());
    // ERROR_ALREADY_EXISTS is 183 and fits in the 8 bits of an exit code. 250 marks a null handle,
    // so a failed call isn't mistaken for either expected result.
    return h ? static_cast<int>(GetLastError() & 0xFF) : 250;
  });
}

TEST_F(NamedObjects, MutexTellsASecondProcessThatItExists) {
  const std::string name = UniqueName("mutex");
  EXPECT_EQ(MutexErrorInChild(name), 0) << "nobody holds it";
  HANDLE h = CreateMutexA(NULL, TRUE, name.c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(MutexErrorInChild(name), static_cast<int>(ERROR_ALREADY_EXISTS));
  // FALSE asks for no ownership, so the mutex is still owned just once and the second ReleaseMutex
  // below must fail.
  HANDLE again = CreateMutexA(NULL, FALSE, name.c_str());
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << "also within the process";
  EXPECT_TRUE(ReleaseMutex(h));
  EXPECT_FALSE(ReleaseMutex(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(h);
  // The mutex has been released by now, so this shows that a name exists as long as a handle is
  // open, whether or not anyone owns it.
  EXPECT_EQ(MutexErrorInChild(name), static_cast<int>(ERROR_ALREADY_EXISTS)) << "one handle is still open";
  CloseHandle(again);
  // Counted before the next child runs, because a child that exits without closing its handle can
  // leave a file of its own.
  EXPECT_EQ(FilesLeft(), 0) << "the last handle removes the lock file";
  EXPECT_EQ(MutexErrorInChild(name), 0) << "gone with its last handle";
}

TEST_F(NamedObjects, MutexIsReleasedWhenItsProcessIsKilled) {
  const std::string name = UniqueName("killed");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    CreateMutexA(NULL, TRUE, name.c_str());
    char c = 1;
    // The byte is sent only after the mutex exists. The parent's read blocks until then, so its
    // check can't run too early.
    if (write(ready[1], &c, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(MutexErrorInChild(name), static_cast<int>(ERROR_ALREADY_EXISTS));
  kill(holder, SIGKILL);
  // kill only sends the signal. Waiting until the child is reaped makes sure that its hold on the
  // mutex has ended before the next check.
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(MutexErrorInChild(name), 0);
  close(ready[0]);
  close(ready[1]);
}

// The runtime directory is the namespace: programs started with different ones never meet.
TEST_F(NamedObjects, RuntimeDirectoriesAreSeparateNamespaces) {
  const std::string name = UniqueName("namespace");
  HANDLE mutex = CreateMutexA(NULL, TRUE, name.c_str());
  HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 64, name.c_str());
  auto* shared = static_cast<uint32_t*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(shared, nullptr);
  shared[0] = 1234;
  std::string other = MakeTempFolder("tsy-run");
  ASSERT_FALSE(other.empty());
  // The child's return values 1 to 3 tell which step failed: the mutex, the section, or a view
  // that isn't zeroed. The parent's 1234 in view[0] would mean that both had reached the same
  // memory.
  const int result = InChild([&] {
    setenv("XDG_RUNTIME_DIR", other.c_str(), 1);
    HANDLE m = CreateMutexA(NULL, TRUE, name.c_str());
    if (!m || GetLastError() != ERROR_SUCCESS) return 1;
    HANDLE s = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 64, name.c_str());
    if (!s || GetLastError() != ERROR_SUCCESS) return 2;
    auto* view = static_cast<uint32_t*>(MapViewOfFile(s, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!view || view[0] != 0) return 3;
    // Written so that the parent can check for it: if the sections were one, shared[0] would read
    // 99 afterwards instead of 1234.
    view[0] = 99;
    UnmapViewOfFile(view);
    CloseHandle(s);
    CloseHandle(m);
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(shared[0], 1234u) << "the other program's section is another one";
  // The counterpart of the child above: with the directory unchanged the section is found, so the
  // separation comes from the directory and not from the fork.
  const int sameDirectory = InChild([&] {
    HANDLE s = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 64, name.c_str());
    if (!s || GetLastError() != ERROR_ALREADY_EXISTS) return 1;
    auto* view = static_cast<uint32_t*>(MapViewOfFile(s, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    return view && view[0] == 1234 ? 0 : 2;
  });
  EXPECT_EQ(sameDirectory, 0) << "a program with this runtime directory still finds this section";
  UnmapViewOfFile(shared);
  CloseHandle(section);
  CloseHandle(mutex);
  // TearDown looks only in this process's own object directory, so the second one has to be
  // removed here.
  std::filesystem::remove_all(other);
}

// Without a session directory the objects live in "tsy-<uid>" of the temporary directory. Only a directory
// of this user with mode 0700, and plain files of this user in it, are used; anything else planted there is
// refused with a message on stderr, and nothing is made through it.
TEST(NamedObjectDirectory, OnlyAPrivateDirectoryOfOursIsUsed) {
  const std::string name = UniqueName("private");
  const std::string own = "tsy-" + std::to_string(geteuid());
  auto directory = [](const std::string& path, mode_t mode) {
    mkdir(path.c_str(), mode);
    // mkdir's mode is reduced by the umask: under 077 a requested 0755 would become 0700, and the
    // case would plant an acceptable directory. chmod sets the exact mode.
    chmod(path.c_str(), mode);
  };
  struct Case {
    const char* what;
    std::function<void(const std::string& base)> plant;  // base: the temporary directory
    const char* runtime;                                 // XDG_RUNTIME_DIR under base, or none
    std::string refusal;                                 // on stderr; empty when the objects are made
  };
  const Case cases[] = {
      {"nothing there", [](const std::string&) {}, nullptr, ""},
      {"a session directory that is gone", [](const std::string&) {}, "gone", ""},
      {"a symbolic link to a directory of ours",
       [&](const std::string& base) {
         // The link's target has mode 0700 and belongs to this user, so the link itself is the
         // only ground for refusal.
         directory(base + "/elsewhere", 0700);
         symlink((base + "/elsewhere").c_str(), (base + "/" + own).c_str());
       },
       nullptr, own + " is a symbolic link"},
      {"a directory others may enter", [&](const std::string& base) { directory(base + "/" + own, 0755); }, nullptr,
       "has mode 0755, not 0700"},
      {"a plain file", [&](const std::string& base) { WriteBytes(base + "/" + own, "x"); }, nullptr,
       "is not a directory"},
      {"a session directory others may enter", [&](const std::string& base) { directory(base + "/run", 0711); }, "run",
       "run has mode 0711, not 0700"},
      {"symbolic links for the lock files",
       [&](const std::string& base) {
         // The directory is acceptable here, so the refusal must come from the links in it. Their
         // target doesn't exist: opening a lock file through one with creation allowed would make
         // "elsewhere", which the check below would notice.
         directory(base + "/" + own, 0700);
         for (const char* kind : {"mutex", "section"})
           symlink((base + "/elsewhere").c_str(), (base + "/" + own + "/tsy-" + kind + "-" + name + ".lock").c_str());
       },
       nullptr, ".lock is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir base;
    c.plant(base.path());
    // The environment and stderr are changed in the child only, so no case affects the next one or
    // the test's own output.
    const int made = InChild([&] {
      setenv("TMPDIR", base.path().c_str(), 1);
      if (c.runtime)
        setenv("XDG_RUNTIME_DIR", (base / c.runtime).c_str(), 1);
      else
        unsetenv("XDG_RUNTIME_DIR");
      if (!freopen((base / "stderr").c_str(), "w", stderr)) return 100;
      HANDLE mutex = CreateMutexA(NULL, TRUE, name.c_str());
      HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 64, name.c_str());
      // InChild ends with _exit, which flushes nothing, so a buffered message would be missing
      // from the file the parent reads.
      std::fflush(stderr);
      // One bit for each object: 3 means both were made, 0 neither. The 100 above can't be
      // confused with these.
      return (mutex ? 1 : 0) | (section ? 2 : 0);
    });
    const std::string said = ReadBytes(base / "stderr");
    if (!c.refusal.empty()) {
      EXPECT_EQ(made, 0);
      EXPECT_NE(said.find("kernel: named mutex \"" + name + "\" not made: "), std::string::npos) << said;
      EXPECT_NE(said.find("kernel: named section \"" + name + "\" not made: "), std::string::npos) << said;
      EXPECT_NE(said.find(c.refusal), std::string::npos) << said;
      EXPECT_TRUE(!std::filesystem::exists(base / "elsewhere") || std::filesystem::is_empty(base / "elsewhere"))
          << "nothing made through a link";
    } else {
      EXPECT_EQ(made, 3);
      EXPECT_EQ(said, "");
      struct stat st;
      // lstat doesn't follow links, so a symbolic link to a directory would fail the S_ISDIR
      // check.
      ASSERT_EQ(lstat((base / own).c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
  }
}

TEST_F(NamedObjects, SectionIsSharedBetweenProcessesAndFreshAfterTheLastCloses) {
  const std::string name = UniqueName("section");
  HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 64, name.c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  auto* shared = static_cast<uint32_t*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(shared, nullptr);
  shared[0] = 0xC0FFEE;

  const int seen = InChild([&] {
    HANDLE other = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 64, name.c_str());
    if (!other || GetLastError() != ERROR_ALREADY_EXISTS) return 1;
    auto* view = static_cast<uint32_t*>(MapViewOfFile(other, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!view || view[0] != 0xC0FFEE) return 2;
    // The second word is written so that the first keeps the parent's value; the parent then looks
    // for 77 through its own older view.
    view[1] = 77;
    return 0;
  });
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(shared[1], 77u) << "the child's write is seen here";

  UnmapViewOfFile(shared);
  CloseHandle(h);
  EXPECT_EQ(FilesLeft(), 0) << "the last holder removes the memory and its lock file";
  // A view[0] of 0 rather than 0xC0FFEE proves that the old memory is gone and not merely
  // reopened.
  const int fresh = InChild([&] {
    HANDLE again = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 64, name.c_str());
    if (!again || GetLastError() != ERROR_SUCCESS) return 1;
    auto* view = static_cast<uint32_t*>(MapViewOfFile(again, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    return view && view[0] == 0 ? 0 : 2;
  });
  EXPECT_EQ(fresh, 0) << "no process holds it: made anew, zeroed";
}

// A session directory on a full disk: the named section is refused when it is made, instead of
// mapping and then ending the process with SIGBUS at its first write. Needs root to mount a tmpfs.
TEST(NamedSection, OnAFullDiskIsRefusedNotMappedSparse) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
  std::string disk = MakeTempFolder("tsy-full");
  ASSERT_FALSE(disk.empty());
  const int result = InChild([&] {
    // The private mount namespace keeps the tmpfs out of the parent's sight, and it vanishes when
    // the child ends. MS_PRIVATE is needed because a shared mount would pass the new one back.
    // Mode 700 matters too: a directory open to others would be refused for its mode, not for lack
    // of space.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k,mode=700") != 0)
      return 77;
    FILE* filler = fopen((disk + "/filler").c_str(), "w");
    if (!filler) return 3;
    static char block[4096];
    // 64k holds at most 16 blocks of 4096 bytes, so the loop soon ends. Flushing each block makes
    // the full disk show up at once instead of staying hidden in the stdio buffer.
    while (fwrite(block, 1, sizeof block, filler) == sizeof block && fflush(filler) == 0) {
    }
    fclose(filler);
    setenv("XDG_RUNTIME_DIR", disk.c_str(), 1);
    HANDLE s = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, 65536, UniqueName("full").c_str());
    if (s) {
      auto* view = static_cast<char*>(MapViewOfFile(s, FILE_MAP_ALL_ACCESS, 0, 0, 0));
      if (view) memset(view, 1, 65536);  // SIGBUS here when the file was left sparse
      return 1;
    }
    return GetLastError() != ERROR_SUCCESS ? 0 : 2;
  });
  std::filesystem::remove_all(disk);
  if (result == 77) GTEST_SKIP() << "cannot mount a tmpfs here";
  EXPECT_EQ(result, 0) << "-1: the process died (SIGBUS); 1: the section was made on a full disk";
}

TEST(GlobalMemory, MovableBlocksAndStaleHandles) {
  HGLOBAL block = GlobalAlloc(GHND, 100);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 100u);
  auto* p = static_cast<unsigned char*>(GlobalLock(block));
  ASSERT_NE(p, nullptr);
  EXPECT_NE(static_cast<void*>(p), block) << "a movable block is reached through its handle";
  EXPECT_EQ(p[0] + p[99], 0) << "zero-initialized";
  // The second lock brings the count to 2. The first unlock leaves 1 and returns TRUE, the second
  // reaches 0 and returns FALSE with NO_ERROR, and the third fails with ERROR_NOT_LOCKED. FALSE
  // alone therefore doesn't mean failure; the last error decides.
  EXPECT_EQ(GlobalLock(block), p);
  EXPECT_TRUE(GlobalUnlock(block)) << "still locked once";
  // A value that no call here sets, so NO_ERROR below must have been written by GlobalUnlock
  // itself.
  SetLastError(99);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), NO_ERROR);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
  EXPECT_EQ(GlobalFree(block), nullptr);

  SetLastError(0);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GlobalFree(block), block) << "a failed free returns the handle";
  EXPECT_EQ(GlobalSize(block), 0u);

  HGLOBAL fixed = GlobalAlloc(GPTR, 8);
  EXPECT_EQ(GlobalLock(fixed), fixed) << "a fixed block is its own address";
  EXPECT_EQ(GlobalFree(fixed), nullptr);
}

}  // namespace
