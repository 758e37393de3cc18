// Two Linux calls of the layer that Emscripten's system lacks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

extern "C" {

// An anonymous file: a new file of the in-memory file system, unlinked at once (its descriptor keeps it).
int memfd_create(const char*, unsigned int flags) {
  static std::atomic<unsigned> serial{0};
  mkdir("/tmp", 0700);
  char path[64];
  for (;;) {
    std::snprintf(path, sizeof path, "/tmp/.memfd-%u", serial.fetch_add(1));
    int fd = open(path, O_RDWR | O_CREAT | O_EXCL | ((flags & 1u) ? O_CLOEXEC : 0), 0600);
    if (fd >= 0) {
      unlink(path);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
}

// The timer thread asks for the least timer slack; the browser has none to set.
int prctl(int, ...) { return 0; }

}  // extern "C"
