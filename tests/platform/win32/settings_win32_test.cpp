// The settings file on Windows: the machine's own drives, the system's code
// page unless the file names another, the file in the user's application
// data, and the same sections and faults as elsewhere, [Drives] refused.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/code_page.h"
#include "platform/settings.h"

namespace {

using platform::Settings;
using platform::SettingsError;

class SettingsWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / "vastor-settings-test";
    std::filesystem::create_directories(dir_);
  }
  // An empty value removes the variable from the environment, so a path set by one test does not
  // reach the next.
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    _wputenv_s(L"VASTOR_BACKUP_CONFIG", L"");
  }

  // Writes in binary so that line ends and the byte order mark reach the file as given. Each call
  // replaces the previous file, and the temporary stream is closed before the path is returned.
  std::string WriteIni(const std::string& text) {
    const std::filesystem::path path = dir_ / "vastor.ini";
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  std::filesystem::path dir_;
};

TEST_F(SettingsWin32Test, DefaultsAreTheMachinesDrivesAndCodePage) {
  const Settings defaults = Settings::Defaults();
  const DWORD letters = GetLogicalDrives();
  ASSERT_NE(letters, 0u);
  for (int i = 0; i < 26; ++i) {
    const char letter = static_cast<char>('A' + i);
    // Bit 0 stands for A:, bit 1 for B: and so on, so a machine with only C: returns 4.
    const bool present = (letters & (1u << i)) != 0;
    EXPECT_EQ(defaults.drives.count(letter), present ? 1u : 0u) << letter;
    if (present) {
      EXPECT_EQ(defaults.drives.at(letter), std::string({letter, ':', '\\'}));
      EXPECT_TRUE(defaults.chosen_drives.contains(letter));
    }
  }
  const int system = static_cast<int>(GetACP());
  // Characters can take more than one byte in 65001 and 932, so 1250 is expected in their place.
  EXPECT_EQ(defaults.code_page, system == 65001 || system == 932 ? 1250 : system);
  EXPECT_EQ(defaults.aliases.at("Data"), "C:\\Program Files\\Vastor\\Data");
  // A missing file is no error: loading it gives the defaults.
  EXPECT_EQ(Settings::Load((dir_ / "missing.ini").string()).code_page, defaults.code_page);
}

TEST_F(SettingsWin32Test, TheFileIsInTheApplicationDataUnlessNamed) {
  const wchar_t* appdata = _wgetenv(L"APPDATA");
  ASSERT_NE(appdata, nullptr);
  EXPECT_EQ(std::filesystem::path(Settings::DefaultPath()),
            std::filesystem::path(appdata) / "vastor-backup" / "vastor.ini");
  // Set through the wide call, as the ANSI code page may have no byte for Č.
  _wputenv_s(L"VASTOR_BACKUP_CONFIG", L"D:\\elsewhere\\\u010C.ini");
  EXPECT_EQ(Settings::DefaultPath(), "D:\\elsewhere\\\xC4\x8C.ini");  // UTF-8
}

TEST_F(SettingsWin32Test, AGoodFileOverridesTheDefaults) {
  // One file brings together a byte order mark, CRLF line ends, a comment after a value, and both
  // = and : as separators with spaces around them.
  const Settings settings =
      Settings::Load(WriteIni("\xEF\xBB\xBF; settings of this machine\r\n"
                              "[Names]\r\n"
                              "CodePage = 1250 ; Slovak\r\n"
                              "\r\n"
                              "[Aliases]\r\n"
                              "Data=D:\\Vastor\\Data\r\n"
                              "ciselniky : C:\\\xC4\x8C\\Ciselniky\r\n"));
  EXPECT_EQ(settings.code_page, 1250);
  EXPECT_EQ(settings.aliases.at("Data"), "D:\\Vastor\\Data");
  // Alias names are matched without regard to case: the file spells this one with a small c.
  EXPECT_EQ(settings.aliases.at("Ciselniky"), "C:\\\xC4\x8C\\Ciselniky");
  // Data from the file takes the place of the default alias instead of standing beside it.
  EXPECT_EQ(settings.aliases.size(), 2u);
  EXPECT_EQ(settings.drives, Settings::Defaults().drives);
}

TEST_F(SettingsWin32Test, ABadFileNamesTheFileAndTheLine) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"[Drives]\nA=D:\\usb\n", ", line 2: [Drives] is not read on Windows"},
      {"[Names]\nCodePage=cp1250\n", ", line 2: CodePage needs a number"},
      {"[Names]\nCodePage=4711\n", ", line 2: Unknown code page 4711"},
      {"[Names]\n\nCodepage=1250\nLanguage=sk\n", ", line 4: unknown setting \"Language\""},
      {"[Aliases]\nData=Program Files\\Data\n", ", line 2: alias Data needs a full drive path"},
      {"[Namez]\nCodePage=1250\n", ", line 2: unknown section [Namez]"},
      {"[Names]\nthis is no setting\n", ", line 2: expected [Section]"},
      {"[Names\nCodePage=1250\n", ", line 1: expected [Section]"},
      {"[Names]\nCodePage=1250\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = WriteIni(c.text);
    // An empty expectation marks the good file, which shows that the others fail for their
    // contents and not for where they lie.
    if (*c.expected == '\0') {
      EXPECT_NO_THROW(Settings::Load(path));
      continue;
    }
    try {
      Settings::Load(path);
      ADD_FAILURE() << "no error";
    } catch (const SettingsError& e) {
      // rfind from position 0 tests only the beginning of the message, so the table can leave out
      // how it ends.
      EXPECT_EQ(std::string(e.what()).rfind(path + c.expected, 0), 0u) << e.what();
    }
  }
  // The second line is 408 characters long, 8 before the 400 x's. Its path is otherwise a full
  // drive path, so only the length is at fault.
  const std::string long_line = WriteIni("[Aliases]\nData=C:\\" + std::string(400, 'x') + "\n");
  try {
    Settings::Load(long_line);
    ADD_FAILURE() << "no error";
  } catch (const SettingsError& e) {
    EXPECT_EQ(std::string(e.what()), long_line + ", line 2: line is too long");
  }
}

TEST_F(SettingsWin32Test, DrivesCannotBeMappedOnWindows) {
  Settings settings = Settings::Defaults();
  EXPECT_THROW(settings.MapDrive("A=D:\\usb"), SettingsError);
  // The refused mapping must leave the drives as they were, with no half-made entry for A:.
  EXPECT_EQ(settings.drives, Settings::Defaults().drives);
}

}  // namespace
