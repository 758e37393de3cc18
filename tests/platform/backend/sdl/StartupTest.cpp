/*
 * Checks the decisions made before the program starts, through functions that get their input
 * passed in: arguments, lines of a settings file, environment values and folders. A Settings
 * object links them: the file is read into it first, the arguments then overwrite what they name,
 * and ChooseFolders takes the data folder from it. Wrong input comes back as text, either one
 * error for the whole call or one problem for each skipped line. The folder tests work on a real
 * tree that TearDown deletes.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend/sdl/Startup.h"
#include "support/TempDir.h"

namespace {

using tsy::startup::Action;
using tsy::startup::Settings;

// Puts the settings into one string so that a case can state them in one field; the data folder is
// left out while it is empty.
std::string Describe(const Settings& s) {
  return std::string(s.window ? "window" : "fullscreen") + (s.music ? " music" : " silent") +
         (s.dataDir.empty() ? "" : " data=" + s.dataDir);
}

TEST(ParseArguments, EachOptionAndTheWrongOnes) {
  // Of two options that contradict each other the later one wins, so --window --fullscreen gives
  // fullscreen. The settings are compared for Run alone.
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string settings;  // after the arguments, from the defaults
    std::string error;
  } cases[] = {
      {{}, Action::Run, "fullscreen music", ""},
      {{"--window"}, Action::Run, "window music", ""},
      {{"--window", "--fullscreen"}, Action::Run, "fullscreen music", ""},
      {{"--no-music"}, Action::Run, "fullscreen silent", ""},
      {{"--data-dir", "/opt/t5"}, Action::Run, "fullscreen music data=/opt/t5", ""},
      {{"--data-dir=/opt/t5", "--window"}, Action::Run, "window music data=/opt/t5", ""},
      {{"--help"}, Action::Help, "", ""},
      {{"--window", "--version"}, Action::Version, "", ""},
      {{"--data-dir"}, Action::Usage, "", "--data-dir needs a folder"},
      {{"--data-dir="}, Action::Usage, "", "--data-dir needs a folder"},
      {{"--bogus"}, Action::Usage, "", "unknown option \"--bogus\""},
      {{"-window"}, Action::Usage, "", "unknown option \"-window\""},
      {{"page.sav"}, Action::Usage, "", "unknown option \"page.sav\""},
  };
  for (const Case& c : cases) {
    Settings s;
    std::string error;
    std::string args;
    for (const std::string& a : c.args) args += a + " ";
    EXPECT_EQ(tsy::startup::ParseArguments(c.args, &s, &error), c.action) << args;
    if (c.action == Action::Run) {
      EXPECT_EQ(Describe(s), c.settings) << args;
    }
    EXPECT_EQ(error, c.error) << args;
  }
}

TEST(ReadSettingsFile, GoodLinesApplyBadLinesAreReportedAndSkipped) {
  std::istringstream in(
      "# the family's settings\n"
      "\n"
      "window = yes\n"
      "  music=off  \n"
      "loud = yes\n"
      "fullscreen = maybe\n"
      "just words\n"
      "data-dir =\n"
      "data-dir = /srv/tessaly\n");
  Settings s;
  std::vector<std::string> problems;
  tsy::startup::ReadSettingsFile(in, "t.conf", &s, &problems);
  EXPECT_EQ(Describe(s), "window silent data=/srv/tessaly");
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "t.conf:5: unknown setting \"loud\"; skipped",
                          "t.conf:6: fullscreen wants yes or no, not \"maybe\"; skipped",
                          "t.conf:7: not \"key = value\"; skipped",
                          "t.conf:8: data-dir wants a folder; skipped",
                      }));

  // The command line wins over the file.
  std::string error;
  // s still holds the file's values: --fullscreen replaces window, while silent and the data
  // folder stay.
  EXPECT_EQ(tsy::startup::ParseArguments({"--fullscreen"}, &s, &error), Action::Run);
  EXPECT_EQ(Describe(s), "fullscreen silent data=/srv/tessaly");
}

TEST(Folders, XdgVariablesAndTheirDefaults) {
  // The fields are the home folder, the XDG data folder and the XDG config folder; an empty one
  // counts as not set.
  tsy::startup::Environment env{"/home/kid", "", ""};
  EXPECT_EQ(tsy::startup::UserFolder(env), "/home/kid/.local/share/tessaly5");
  EXPECT_EQ(tsy::startup::SettingsFile(env), "/home/kid/.config/tessaly5/tessaly5.conf");
  env = {"/home/kid", "/data", "/conf"};
  EXPECT_EQ(tsy::startup::UserFolder(env), "/data/tessaly5");
  EXPECT_EQ(tsy::startup::SettingsFile(env), "/conf/tessaly5/tessaly5.conf");
  env = {"/home/kid", "relative", "relative"};  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(tsy::startup::UserFolder(env), "/home/kid/.local/share/tessaly5");
  EXPECT_EQ(tsy::startup::SettingsFile(env), "/home/kid/.config/tessaly5/tessaly5.conf");
}

class ChooseFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // game and installed hold data005, home and elsewhere do not, so a case picks its outcome by
    // the folders it names.
    root_ = MakeTempFolder("tsy-startup");
    std::filesystem::create_directories(root_ + "/game/data005");
    std::filesystem::create_directories(root_ + "/installed/data005");
    std::filesystem::create_directories(root_ + "/home");
    std::filesystem::create_directories(root_ + "/elsewhere");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::string root_;
};

TEST_F(ChooseFolders, GameFolderUserFolderAndDataFolder) {
  const tsy::startup::Environment env{root_ + "/home", "", ""};
  const std::string installed = root_ + "/installed";
  // A relative data folder is taken from the current folder: root_ with game gives root_/game. On
  // failure run and fallback stay empty.
  struct Case {
    std::string current, dataDir;
    bool ok;
    std::string run, fallback, error;
  } cases[] = {
      // A folder with data005/ (the build tree, a copied game folder) runs as before.
      {root_ + "/game", "", true, root_ + "/game", installed, ""},
      // Anywhere else: the user's folder, made on first start, reading the installed data.
      {root_ + "/elsewhere", "", true, root_ + "/home/.local/share/tessaly5", installed, ""},
      {root_ + "/elsewhere", root_ + "/game", true, root_ + "/home/.local/share/tessaly5", root_ + "/game", ""},
      {root_, "game", true, root_ + "/home/.local/share/tessaly5", root_ + "/game", ""},
      {root_ + "/elsewhere", root_ + "/home", false, "", "",
       "the data folder " + root_ + "/home holds no data005 folder"},
  };
  for (const Case& c : cases) {
    tsy::startup::Settings s;
    s.dataDir = c.dataDir;
    tsy::startup::Folders folders;
    std::string error;
    EXPECT_EQ(tsy::startup::ChooseFolders(c.current, s, env, installed, &folders, &error), c.ok) << c.current;
    EXPECT_EQ(folders.run, c.run) << c.current;
    EXPECT_EQ(folders.fallback, c.fallback) << c.current;
    EXPECT_EQ(error, c.error) << c.current;
  }
  // The cases above made this folder. Mode 0700 keeps other users of the machine out of the saved
  // book.
  struct stat st;
  ASSERT_EQ(stat((root_ + "/home/.local/share/tessaly5").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ChooseFolders, AUserFolderThatCannotBeMadeIsTold) {
  // A file where the folder would go.
  std::filesystem::create_directories(root_ + "/home/.local/share");
  { std::ofstream(root_ + "/home/.local/share/tessaly5") << "x"; }
  tsy::startup::Folders folders;
  std::string error;
  // elsewhere has no data005, so the user's folder is needed, and the file of the same name blocks
  // it.
  EXPECT_FALSE(tsy::startup::ChooseFolders(root_ + "/elsewhere", {}, {root_ + "/home", "", ""}, root_ + "/installed",
                                           &folders, &error));
  EXPECT_EQ(error, root_ + "/home/.local/share/tessaly5 is not a folder");
  // With neither HOME nor an XDG data folder there is nothing to derive the user's folder from.
  // error still holds the text from above and must be overwritten.
  EXPECT_FALSE(
      tsy::startup::ChooseFolders(root_ + "/elsewhere", {}, {"", "", ""}, root_ + "/installed", &folders, &error));
  EXPECT_EQ(error, "no home folder (HOME is not set) to keep the book in");
}

}  // namespace
