// What the layer decides before the program starts: the command line, the family's settings file,
// the folder the program runs in and the folder its data is read from. No backend needed.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace tsy::startup {

struct Settings {
  bool window = false;  // the screen scaled in an ordinary window instead of full screen
  bool music = true;    // a MIDI device is offered
  std::string dataDir;  // where data005/ and TSY05.mid are read from; empty: the installed folder
};

enum class Action { Run, Help, Version, Usage };

// Applies the arguments (without the program's name) over settings. Usage comes with a message.
Action ParseArguments(const std::vector<std::string>& args, Settings* settings, std::string* error);

// Applies "key = value" lines over settings; each bad line adds "NAME:LINE: reason" to problems
// and is skipped.
void ReadSettingsFile(std::istream& in, const std::string& name, Settings* settings,
                      std::vector<std::string>* problems);

std::string UsageText();
std::string VersionText();

// The user's environment (values of HOME, XDG_DATA_HOME, XDG_CONFIG_HOME).
struct Environment {
  std::string home, dataHome, configHome;
};
Environment CurrentEnvironment();
// ${XDG_CONFIG_HOME:-~/.config}/tessaly5/tessaly5.conf
std::string SettingsFile(const Environment& env);
// ${XDG_DATA_HOME:-~/.local/share}/tessaly5
std::string UserFolder(const Environment& env);
// The data folder: the executable's own folder when it holds data005/, else share/games/tessaly5 of the
// executable's prefix, else the configured installed folder.
std::string InstalledDataFolder();

// True when folder/data005 is a folder.
bool HoldsData(const std::string& folder);

struct Folders {
  std::string run;       // the program's current folder
  std::string fallback;  // where files missing from it are read (empty: none)
};
// The current folder when it holds data005/, else the user's folder (made when missing).
// False with a message when the folders cannot be had.
bool ChooseFolders(const std::string& current, const Settings& settings, const Environment& env,
                   const std::string& installed, Folders* folders, std::string* error);

}  // namespace tsy::startup
