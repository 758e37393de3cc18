/*
 * Works out how the program starts: settings from the command line and a settings file, then the
 * folder it runs in and the one it falls back on for data. ReadSettingsFile and ParseArguments
 * write into the same Settings, so whichever runs later wins. CurrentEnvironment gathers the home
 * and XDG paths that SettingsFile, UserFolder and ChooseFolders build on. ChooseFolders joins it
 * all, taking the result of InstalledDataFolder or a similar path as its default data folder.
 * Failures come back as message strings for the caller; nothing is printed here.
 */
#include "Startup.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#ifndef TSY_VERSION
// Must be a string literal, because VersionText joins it to its neighbours at compile time.
#define TSY_VERSION "0"
#endif
#ifndef TSY_DATA_FROM_EXECUTABLE
// Relative to the folder of the executable, not to the current folder.
#define TSY_DATA_FROM_EXECUTABLE "../share/games/tessaly5"
#endif
#ifndef TSY_DATA_DIR
#define TSY_DATA_DIR "/usr/share/games/tessaly5"
#endif

namespace tsy::startup {

namespace {

std::string Trim(const std::string& s) {
  // The carriage return is included so that files with CRLF line ends read the same; getline
  // removes only the newline.
  const char* space = " \t\r";
  size_t first = s.find_first_not_of(space);
  if (first == std::string::npos) return "";
  size_t last = s.find_last_not_of(space);
  return s.substr(first, last - first + 1);
}

// Matches exact lower-case words, so "Yes" is refused. On false, *out is left untouched.
bool ParseBool(const std::string& value, bool* out) {
  for (const char* yes : {"yes", "true", "on", "1"})
    if (value == yes) {
      *out = true;
      return true;
    }
  for (const char* no : {"no", "false", "off", "0"})
    if (value == no) {
      *out = false;
      return true;
    }
  return false;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An XDG base folder: the variable when it is an absolute path, else home + fallback.
std::string BaseFolder(const std::string& variable, const std::string& home, const char* fallback) {
  // A relative value is ignored as if the variable were unset.
  if (!variable.empty() && variable[0] == '/') return variable;
  return home + fallback;
}

bool MakeFolders(const std::string& path, std::string* error) {
  // Makes each parent in turn: "/home/a" gives "/home" at 5 and "/home/a" at 7, the end of the
  // string. Starting at 1 keeps a leading slash from yielding an empty name.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    // Folders that exist already are fine. Mode 0700 keeps new ones private to the user.
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = "cannot make the folder " + part + ": " + std::strerror(errno);
      return false;
    }
  }
  // EEXIST is also what mkdir reports for a plain file of that name, so the end result is checked.
  if (!IsFolder(path)) {
    *error = path + " is not a folder";
    return false;
  }
  return true;
}

}  // namespace

// Reads left to right, and a later option overrides an earlier one. Help, version or an error
// returns at once, leaving the options before it applied to settings.
Action ParseArguments(const std::vector<std::string>& args, Settings* settings, std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") return Action::Help;
    if (a == "--version") return Action::Version;
    if (a == "--window") {
      settings->window = true;
    } else if (a == "--fullscreen") {
      settings->window = false;
    } else if (a == "--no-music") {
      settings->music = false;
    } else if (a == "--data-dir" || a.compare(0, 11, "--data-dir=") == 0) {
      std::string dir;
      if (a == "--data-dir") {
        if (i + 1 >= args.size()) {
          *error = "--data-dir needs a folder";
          return Action::Usage;
        }
        // Takes the next argument whatever it looks like, even one starting with dashes, and steps
        // past it.
        dir = args[++i];
      } else {
        dir = a.substr(11);
      }
      if (dir.empty()) {
        *error = "--data-dir needs a folder";
        return Action::Usage;
      }
      settings->dataDir = dir;
    } else {
      *error = "unknown option \"" + a + "\"";
      return Action::Usage;
    }
  }
  return Action::Run;
}

void ReadSettingsFile(std::istream& in, const std::string& name, Settings* settings,
                      std::vector<std::string>* problems) {
  std::string line;
  // Blank and comment lines are counted too, so the number in a message matches the line in the
  // file.
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = name + ":" + std::to_string(number) + ": ";
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    // Splits at the first equals sign, so "data-dir = /a=b" gives the value "/a=b".
    size_t equals = line.find('=');
    if (equals == std::string::npos) {
      problems->push_back(where + "not \"key = value\"; skipped");
      continue;
    }
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = Trim(line.substr(equals + 1));
    bool flag = false;
    if (key == "window" || key == "fullscreen" || key == "music") {
      if (!ParseBool(value, &flag)) {
        problems->push_back(where + key + " wants yes or no, not \"" + value + "\"; skipped");
        continue;
      }
      if (key == "window") settings->window = flag;
      // The opposite of "window" on the same field; if a file has both, the later line decides.
      if (key == "fullscreen") settings->window = !flag;
      if (key == "music") settings->music = flag;
    } else if (key == "data-dir") {
      if (value.empty()) {
        problems->push_back(where + "data-dir wants a folder; skipped");
        continue;
      }
      settings->dataDir = value;
    } else {
      problems->push_back(where + "unknown setting \"" + key + "\"; skipped");
    }
  }
}

std::string UsageText() {
  return "Usage: tessaly5 [OPTION]...\n"
         "A sticker book for children.\n"
         "\n"
         "  --window          play in an ordinary window (the screen scaled to it)\n"
         "  --fullscreen      play on the whole screen (the default)\n"
         "  --no-music        play without music; the sounds still play\n"
         "  --data-dir DIR    read the pictures and the music from DIR\n"
         "  --help            show this help and end\n"
         "  --version         show the version and end\n"
         "\n"
         "The same settings, for everyone who plays, in ~/.config/tessaly5/tessaly5.conf:\n"
         "  window = yes|no    music = yes|no    data-dir = DIR\n"
         "The book is kept in ~/.local/share/tessaly5/ unless the current folder holds data005/.\n";
}

std::string VersionText() { return "Tessaly 5 " TSY_VERSION "\n"; }

Environment CurrentEnvironment() {
  Environment env;
  auto get = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  env.home = get("HOME");
  // Without HOME, the user database supplies the home folder; it stays empty if that has none
  // either.
  if (env.home.empty())
    if (struct passwd* entry = getpwuid(getuid()))
      if (entry->pw_dir) env.home = entry->pw_dir;
  env.dataHome = get("XDG_DATA_HOME");
  env.configHome = get("XDG_CONFIG_HOME");
  return env;
}

std::string SettingsFile(const Environment& env) {
  return BaseFolder(env.configHome, env.home, "/.config") + "/tessaly5/tessaly5.conf";
}

std::string UserFolder(const Environment& env) {
  return BaseFolder(env.dataHome, env.home, "/.local/share") + "/tessaly5";
}

std::string InstalledDataFolder() {
  char exe[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length. A failure
  // gives -1 and leads to the fixed folder below.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string path(exe, static_cast<size_t>(n));
    const std::string folder = path.substr(0, path.find_last_of('/'));
    // A game folder (the build tree's game/, a copied folder) started from elsewhere reads its own data.
    if (HoldsData(folder)) return folder;
    std::string beside = folder + "/" + TSY_DATA_FROM_EXECUTABLE;
    char real[PATH_MAX];
    // With the default path, /usr/bin/tessaly5 leads to /usr/share/games/tessaly5. realpath fails
    // if the folder does not exist.
    if (realpath(beside.c_str(), real) && IsFolder(real)) return real;
  }
  return TSY_DATA_DIR;
}

bool HoldsData(const std::string& folder) { return IsFolder(folder + "/data005"); }

bool ChooseFolders(const std::string& current, const Settings& settings, const Environment& env,
                   const std::string& installed, Folders* folders, std::string* error) {
  std::string data = settings.dataDir.empty() ? installed : settings.dataDir;
  // Makes a relative folder absolute: "book" with current folder /home/a becomes /home/a/book.
  if (data[0] != '/') data = current + "/" + data;
  // Only a folder the user chose is an error here; the installed one is passed on unchecked.
  if (!settings.dataDir.empty() && !HoldsData(data)) {
    *error = "the data folder " + data + " holds no data005 folder";
    return false;
  }
  if (HoldsData(current)) {
    folders->run = current;
  } else {
    // The same test as in BaseFolder: an absolute XDG_DATA_HOME makes a home folder unnecessary.
    if (env.home.empty() && (env.dataHome.empty() || env.dataHome[0] != '/')) {
      *error = "no home folder (HOME is not set) to keep the book in";
      return false;
    }
    folders->run = UserFolder(env);
    if (!MakeFolders(folders->run, error)) return false;
  }
  // An empty fallback means that the run folder is itself the data folder.
  folders->fallback = data == folders->run ? "" : data;
  return true;
}

}  // namespace tsy::startup
