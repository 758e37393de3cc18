// The namespace of named objects: one directory of the account's own, checked on every use, and plain
// files of the account's own in it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "KernelInternal.h"
#include "kernel/Trace.h"

namespace tsy::kernel {
namespace {

// Empty when st is a directory of this user that nobody else may enter; otherwise what is wrong with it.
std::string PrivateDirectoryFault(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return "is a symbolic link";
  if (!S_ISDIR(st.st_mode)) return "is not a directory";
  if (st.st_uid != geteuid()) return "belongs to uid " + std::to_string(st.st_uid);
  if ((st.st_mode & 07777) != 0700) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string("has mode ") + mode + ", not 0700";
  }
  return "";
}

std::string TemporaryDirectory() {
  const char* tmp = getenv("TMPDIR");
  return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

}  // namespace

bool RuntimeDirectory(std::string* dir, std::string* why) {
  struct stat st;
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0) {
    *dir = runtime;
  } else {
    // No session directory: one of the account's own in the temporary directory, made on first use.
    *dir = TemporaryDirectory() + "/tsy-" + std::to_string(geteuid());
    if (mkdir(dir->c_str(), 0700) == 0) chmod(dir->c_str(), 0700);  // whatever the umask took away
    if (lstat(dir->c_str(), &st) != 0) {
      *why = *dir + ": " + std::strerror(errno);
      return false;
    }
  }
  const std::string fault = PrivateDirectoryFault(st);
  if (fault.empty()) return true;
  *why = *dir + " " + fault;
  return false;
}

int OpenNamedFile(const std::string& path, int flags, std::string* why) {
  int fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) {
    const int error = errno;
    *why = path + (error == ELOOP ? std::string(" is a symbolic link") : ": " + std::string(std::strerror(error)));
    errno = error;
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    *why = path + " is not a plain file of this user";
    errno = EACCES;
    return -1;
  }
  return fd;
}

void ReportNamedObjectFailure(const std::string& line) {
  static std::mutex* lock = new std::mutex;
  static std::set<std::string>* said = new std::set<std::string>;
  std::lock_guard<std::mutex> guard(*lock);
  if (said->insert(line).second) tsy::Trace("kernel", "%s", line.c_str());
}

std::string SafeName(LPCSTR name) {
  std::string out;
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      static const char hex[] = "0123456789abcdef";
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

NamedObjectGuard::NamedObjectGuard() : m_fd(-1) {
  std::string dir, why;
  if (!RuntimeDirectory(&dir, &why)) return;
  m_fd = OpenNamedFile(dir + "/tsy-kernel.guard", O_RDWR | O_CREAT, &why);
  if (m_fd >= 0) {
    while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

NamedObjectGuard::~NamedObjectGuard() {
  if (m_fd >= 0) close(m_fd);
}

}  // namespace tsy::kernel
