// SDL's video start sees no compose table and, where no session bus can be had, no bus to launch;
// afterwards the environment is as it was.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <array>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "backend/sdl/VideoEnvironment.h"
#include "support/TempDir.h"

namespace {

using tsy::backend::sdl::VideoEnvironment;

// An unset variable gives nullopt and stays distinct from one set to some text. The value is
// copied into a string at once, because a later setenv or unsetenv may invalidate the pointer from
// getenv.
std::optional<std::string> Get(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// The counterpart of Get: nullopt removes the variable, so passing back what Get returned also
// restores "was not set".
void Put(const char* name, const std::optional<std::string>& value) {
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

// Keeps the variables the cases change and gives them back.
class VideoEnvironmentTest : public testing::Test {
 protected:
  void TearDown() override {
    // gtest calls TearDown even after a failed ASSERT in the test body, so one failing case does
    // not leak its PATH into the next test.
    for (size_t i = 0; i < kNames.size(); ++i) Put(kNames[i], saved_[i]);
  }
  static constexpr std::array<const char*, 4> kNames = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "PATH",
                                                        "XCOMPOSEFILE"};
  // Read while the fixture is constructed, before the test body changes anything. Index i here
  // belongs to kNames[i], so a new name needs its own Get entry and both array sizes raised.
  std::array<std::optional<std::string>, 4> saved_ = {Get(kNames[0]), Get(kNames[1]), Get(kNames[2]), Get(kNames[3])};
};

void MakeSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address starts zeroed and at most size - 1 bytes are copied, so sun_path stays terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  // Closing does not remove the socket file that bind made, so the folder keeps a socket entry
  // with nobody listening on it.
  close(fd);
}

TEST_F(VideoEnvironmentTest, TheBusIsDisabledOnlyWhereNoneCanBeHad) {
  TempDir runtime("tsy-run"), empty("tsy-path"), launcher("tsy-launcher");
  MakeSocket(runtime / "bus");
  WriteBytes(launcher / "dbus-launch", "#!/bin/sh\n");
  chmod((launcher / "dbus-launch").c_str(), 0755);
  struct Case {
    const char* name;
    std::optional<std::string> address, runtimeDir, path;
    std::optional<std::string> during;  // the address while SDL starts
  };
  const Case cases[] = {
      {"address given", std::string("unix:path=/run/bus"), std::nullopt, empty.path(),
       std::string("unix:path=/run/bus")},
      {"the user's bus socket", std::nullopt, runtime.path(), empty.path(), std::nullopt},
      {"a launcher on PATH", std::nullopt, empty.path(), "/nowhere:" + launcher.path(), std::nullopt},
      {"nothing", std::nullopt, empty.path(), "/nowhere:" + empty.path(), std::string("disabled:")},
      {"an empty address, nothing else", std::string(""), std::nullopt, empty.path(), std::string("disabled:")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("DBUS_SESSION_BUS_ADDRESS", c.address);
    Put("XDG_RUNTIME_DIR", c.runtimeDir);
    Put("PATH", c.path);
    {
      // The inner scope matters: the destructor must run before the check below it can see the
      // restored address.
      VideoEnvironment environment(empty.path().c_str());
      EXPECT_EQ(Get("DBUS_SESSION_BUS_ADDRESS"), c.during);
    }
    EXPECT_EQ(Get("DBUS_SESSION_BUS_ADDRESS"), c.address);
  }
}

TEST_F(VideoEnvironmentTest, NoComposeTableWhileSdlStartsAndTheUsersAfter) {
  // The first round starts with the variable unset, and it must be unset again afterwards, not
  // left at /dev/null.
  for (const std::optional<std::string>& before :
       {std::optional<std::string>(), std::optional<std::string>("/home/a/.XCompose")}) {
    Put("XCOMPOSEFILE", before);
    {
      VideoEnvironment environment;
      EXPECT_EQ(Get("XCOMPOSEFILE"), std::optional<std::string>("/dev/null"));
    }
    EXPECT_EQ(Get("XCOMPOSEFILE"), before);
  }
}

}  // namespace
