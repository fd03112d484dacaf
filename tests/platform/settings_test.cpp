/*
 * Checks how settings are built up: defaults from the environment, then an ini file over them,
 * then single drive options, and finally how the resulting drive map turns host paths into drive
 * paths. The fixture gives each test a temporary home and clears the variables that steer the
 * lookup, so results depend on the test's own values. Errors are expected as SettingsError, and
 * those for ini lines start with the file and line.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "platform/services.h"

namespace {

using platform::Settings;
using platform::SettingsError;

// Points the home and XDG folders into a temporary folder for each test and
// restores them afterwards.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/vastor-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // The value is copied before unsetenv below, and nullopt keeps "was not set" apart from "was
      // empty" for TearDown.
      saved_.emplace_back(name,
                          value == nullptr ? std::nullopt : std::optional<std::string>(value));
      unsetenv(name);
    }
    // Comes after the loop, which clears HOME too.
    setenv("HOME", (dir_ + "/home").c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    std::filesystem::remove_all(dir_);
  }

  // Each call overwrites the same file. The temporary stream is closed at the end of its
  // statement, so the text is written out before the path is returned.
  std::string WriteIni(const std::string& text) {
    const std::string path = dir_ + "/vastor.ini";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string dir_;

 private:
  static constexpr const char* kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                               "XDG_STATE_HOME", "VASTOR_BACKUP_CONFIG"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// A missing file is no error and gives the defaults.
TEST_F(SettingsTest, DefaultsWithoutAnyFile) {
  const Settings defaults = Settings::Load(dir_ + "/missing.ini");
  const std::string data = dir_ + "/home/.local/share/vastor-backup";
  EXPECT_EQ(defaults.drives, (std::map<char, std::string>{
                                 {'A', data + "/drive_a"}, {'C', data + "/drive_c"}, {'Z', "/"}}));
  EXPECT_EQ(defaults.code_page, 1250);
  EXPECT_EQ(defaults.aliases.at("Data"), "C:\\Program Files\\Vastor\\Data");
  EXPECT_EQ(defaults.aliases.at("Ciselniky"), "C:\\Program Files\\Vastor\\Ciselniky");

  setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
  EXPECT_EQ(Settings::Defaults().drives.at('C'), dir_ + "/data/vastor-backup/drive_c");
  // A relative XDG folder counts as unset, so the path falls back to the one below HOME.
  setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(Settings::Defaults().drives.at('C'), data + "/drive_c");
}

TEST_F(SettingsTest, PathOfTheSettingsFileAndTheStateFolder) {
  EXPECT_EQ(Settings::DefaultPath(), dir_ + "/home/.config/vastor-backup/vastor.ini");
  EXPECT_EQ(Settings::StateDir(), dir_ + "/home/.local/state/vastor-backup");
  setenv("XDG_CONFIG_HOME", "/etc/xdg-here", 1);
  setenv("XDG_STATE_HOME", "/var/state-here", 1);
  EXPECT_EQ(Settings::DefaultPath(), "/etc/xdg-here/vastor-backup/vastor.ini");
  EXPECT_EQ(Settings::StateDir(), "/var/state-here/vastor-backup");
  // This variable names the file itself, not a folder, and wins over XDG_CONFIG_HOME, which is
  // still set.
  setenv("VASTOR_BACKUP_CONFIG", "/somewhere/else.ini", 1);
  EXPECT_EQ(Settings::DefaultPath(), "/somewhere/else.ini");
}

// Keys match in either case and blanks around "=" are dropped. "~" becomes HOME, and an empty
// folder removes the drive.
TEST_F(SettingsTest, AGoodFileOverridesTheDefaults) {
  const Settings settings =
      Settings::Load(WriteIni("; drives of this machine\n"
                              "[Drives]\n"
                              "A = /media/usb\n"
                              "d=~/floppy\n"
                              "Z=\n"
                              "\n"
                              "[Names]\n"
                              "CodePage=1252\n"
                              "[Aliases]\n"
                              "Data=D:\\Vastor\\Data\n"
                              "ciselniky = C:\\\xC4\x8C\\Ciselniky\n"));
  EXPECT_EQ(settings.drives.at('A'), "/media/usb");
  EXPECT_EQ(settings.drives.at('D'), dir_ + "/home/floppy");
  EXPECT_EQ(settings.drives.count('Z'), 0u);
  EXPECT_EQ(settings.drives.count('C'), 1u);
  // C: stays at its default; Z: is unmapped.
  EXPECT_EQ(settings.chosen_drives, (std::set<char>{'A', 'D'}));
  EXPECT_EQ(settings.code_page, 1252);
  EXPECT_EQ(settings.aliases.at("Data"), "D:\\Vastor\\Data");
  EXPECT_EQ(settings.aliases.at("Ciselniky"),
            "C:\\\xC4\x8C\\Ciselniky");  // UTF-8 as written
  // Still two: "ciselniky" replaced the default "Ciselniky" instead of adding a third alias.
  EXPECT_EQ(settings.aliases.size(), 2u);
}

TEST_F(SettingsTest, ABadFileNamesTheFileAndTheLine) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"[Drives]\nA=/ok\nAB=/x\n", ", line 3: \"AB\" is not a drive letter"},
      {"[Drives]\n\nA=media/usb\n", ", line 3: drive A: needs an absolute folder"},
      {"[Names]\nCodePage=cp1250\n", ", line 2: CodePage needs a number"},
      {"[Names]\nCodePage=4711\n", ", line 2: Unknown code page 4711"},
      {"[Names]\nCodepage=1250\nLanguage=sk\n", ", line 3: unknown setting \"Language\""},
      {"[Aliases]\nData=Program Files\\Data\n", ", line 2: alias Data needs a full drive path"},
      {"[Drivez]\nA=/x\n", ", line 2: unknown section [Drivez]"},
      {"[Drives]\nA=/x\nthis is no setting\nB=relative\n", ", line 3: expected [Section]"},
      {"[Drives\nA=/x\n", ", line 1: expected [Section]"},
      {"[Drives]\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = WriteIni(c.text);
    if (*c.expected == '\0') {
      EXPECT_NO_THROW(Settings::Load(path));
      continue;
    }
    try {
      Settings::Load(path);
      ADD_FAILURE() << "no error";
    } catch (const SettingsError& e) {
      // rfind with position 0 can match only at the start, so this tests for a prefix and the
      // message may go on after it.
      EXPECT_EQ(std::string(e.what()).rfind(path + c.expected, 0), 0u) << e.what();
    }
  }
}

TEST_F(SettingsTest, AnOverlongLineIsRefusedRatherThanCut) {
  const std::string path = WriteIni("[Drives]\nA=/" + std::string(400, 'x') + "\nB=/fine\n");
  try {
    Settings::Load(path);
    ADD_FAILURE() << "no error";
  } catch (const SettingsError& e) {
    EXPECT_EQ(std::string(e.what()), path + ", line 2: line is too long");
  }
}

TEST_F(SettingsTest, AnUnreadableFileIsAnErrorNotTheDefaults) {
  // A folder at this path means something exists but cannot be read as settings, unlike the
  // missing file that yields the defaults.
  std::filesystem::create_directory(dir_ + "/folder.ini");
  EXPECT_THROW(Settings::Load(dir_ + "/folder.ini"), SettingsError);
}

TEST_F(SettingsTest, DriveOptionReplacesOneDrive) {
  Settings settings = Settings::Defaults();
  settings.MapDrive("a=/media/stick");
  settings.MapDrive("D=~/d");
  EXPECT_EQ(settings.drives.at('A'), "/media/stick");
  EXPECT_EQ(settings.drives.at('D'), dir_ + "/home/d");
  EXPECT_EQ(settings.drives.at('C'), Settings::Defaults().drives.at('C'));
  // A relative folder on the command line is taken from the working directory.
  settings.MapDrive("E=floppy");
  // The ini file refuses a relative folder, because it has no such base to start from; the option
  // accepts it.
  EXPECT_EQ(settings.drives.at('E'), std::filesystem::current_path().string() + "/floppy");
  // Z: mapped to its default folder is still the user's choice.
  settings.MapDrive("Z=/");
  EXPECT_EQ(settings.chosen_drives, (std::set<char>{'A', 'D', 'E', 'Z'}));
  // An option needs exactly one letter, then "=", then a folder that is not empty.
  for (const char* bad : {"A", "A=", "=/x", "AB=/x", "1=/x", ""}) {
    EXPECT_THROW(settings.MapDrive(bad), SettingsError) << bad;
  }
}

TEST_F(SettingsTest, HostPathsBecomeDrivePathsByTheLongestRoot) {
  Settings settings;
  // The roots are nested on purpose: "/srv/c/floppy/x" lies under all three and goes to A:, the
  // longest. The slash at the end of A:'s root makes no difference.
  settings.drives = {{'C', "/srv/c"}, {'A', "/srv/c/floppy/"}, {'Z', "/"}};
  // Roots match by whole folder names, so "/srv/cc/x" is not below "/srv/c" and falls to Z:. "."
  // and ".." are resolved before the search. An empty result means the path has no drive form.
  const struct {
    const char* host;
    const char* drive;
  } cases[] = {
      {"/srv/c/Data/A.DB", "C:\\Data\\A.DB"},
      {"/srv/c", "C:\\"},
      {"/srv/c/", "C:\\"},
      {"/srv/c/floppy/x", "A:\\x"},
      {"/srv/c/floppy", "A:\\"},
      {"/srv/cc/x", "Z:\\srv\\cc\\x"},
      {"/srv/c/./Data/../B.DB", "C:\\B.DB"},
      {"/srv/c/\xC4\x8C"
       "as.db",
       "C:\\\xC8"
       "as.db"},                       // Čas.db
      {"/srv/c/\xE6\x97\xA5.db", ""},  // no byte for it in 1250
      {"/", "Z:\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::HostToDrivePath(settings, c.host), c.drive) << c.host;
  }
  // Names are converted to the settings' code page.
  settings.code_page = 1252;
  // Code page 1252 has no Č, so the path that worked under 1250 now has no drive form.
  EXPECT_EQ(platform::HostToDrivePath(settings,
                                      "/srv/c/\xC4\x8C"
                                      "as.db"),
            "");
  // 0xFF is -1 as a signed char, yet it must come out as a letter and not as a failed conversion.
  EXPECT_EQ(platform::HostToDrivePath(settings, "/srv/c/\xC3\xBF"),
            "C:\\\xFF");  // ÿ
  settings.code_page = 1250;
  // Without Z: at "/" no root holds "/etc/passwd".
  settings.drives.erase('Z');
  EXPECT_EQ(platform::HostToDrivePath(settings, "/etc/passwd"), "");
  settings.drives['W'] = std::filesystem::current_path().string();
  // A relative host path is first taken from the working directory, which is W:'s root here.
  EXPECT_EQ(platform::HostToDrivePath(settings, "sub/x.db"), "W:\\sub\\x.db");
}

}  // namespace
