// The settings file on Windows: the machine's own drives, the ANSI code page
// of the system unless the file names another, the file in the user's
// application data. Read line by line here; [Drives] has no place on
// Windows.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <stdexcept>

#include "platform/code_page.h"
#include "platform/settings.h"
#include "platform/settings_rules.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// The longest line the reader takes, as the POSIX reader's library does.
constexpr size_t kMaxLine = 200;

// An unset variable comes back as an empty string, which is how DefaultPath tells that no other
// path was asked for.
std::string Env(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value == nullptr ? std::string() : win32::WideToUtf8(value);
}

// The system's ANSI code page, or 1250 where it is not one the program can
// keep names in (a multi-byte page, UTF-8).
int SystemCodePage() {
  const int number = static_cast<int>(GetACP());
  try {
    // Built only to see whether the constructor throws; the object itself is not used.
    CodePage probe(number);
    return number;
  } catch (const std::invalid_argument&) {
    return 1250;
  }
}

// Besides blanks this takes off the '\r' of a CRLF line, which Load leaves in place because it
// splits at '\n' alone.
std::string Strip(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  const size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// A ";" after white space starts a comment that runs to the end of the line.
std::string CutComment(const std::string& text) {
  // Starting at 1 keeps a ';' that is the very first character: "a;b" and ";b" stay whole, while
  // "a ;b" becomes "a ".
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == ';' && (text[i - 1] == ' ' || text[i - 1] == '\t')) return text.substr(0, i);
  }
  return text;
}

// Returns the problem in words, or an empty string when the setting was taken; Load puts the path
// and line number in front.
std::string Apply(Settings& settings, const std::string& section, const std::string& name,
                  const std::string& value) {
  if (SameAscii(section, "Drives")) {
    return "[Drives] is not read on Windows: the drive letters are the machine's own";
  }
  // No value means that the section is not a shared one; a value, even an empty one, is the final
  // answer.
  if (std::optional<std::string> problem = ApplySharedSetting(settings, section, name, value)) {
    return *problem;
  }
  return "unknown section [" + section + "]";
}

std::string ReadWholeFile(const std::string& path, bool* missing) {
  *missing = false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(_wfopen(win32::Utf8ToWide(path).c_str(), L"rb"),
                                             &std::fclose);
  if (!file) {
    // A file that is not there only means the defaults, but one that exists and will not open must
    // not be passed over silently.
    const DWORD attributes = GetFileAttributesW(win32::Utf8ToWide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      *missing = true;
      return "";
    }
    throw SettingsError(path + ": cannot be read");
  }
  return ReadSettingsText(file.get(), path);
}

}  // namespace

Settings Settings::Defaults() {
  Settings settings;
  const DWORD letters = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    // Bit 0 stands for A, so a mask of 0x0C gives C and D.
    if ((letters & (1u << i)) == 0) continue;
    const char letter = static_cast<char>('A' + i);
    settings.drives[letter] = std::string{letter, ':', '\\'};
    settings.chosen_drives.insert(letter);
  }
  settings.code_page = SystemCodePage();
  settings.aliases["Data"] = "C:\\Program Files\\Vastor\\Data";
  settings.aliases["Ciselniky"] = "C:\\Program Files\\Vastor\\Ciselniky";
  return settings;
}

std::string Settings::DefaultPath() {
  const std::string explicit_path = Env(L"VASTOR_BACKUP_CONFIG");
  if (!explicit_path.empty()) return explicit_path;
  return Env(L"APPDATA") + "\\vastor-backup\\vastor.ini";
}

std::string Settings::StateDir() { return Env(L"LOCALAPPDATA") + "\\vastor-backup"; }

Settings Settings::Load(const std::string& path) {
  bool missing = false;
  std::string text = ReadWholeFile(path, &missing);
  // The lines of the file change this local copy, so a throw halfway leaves the caller with no
  // half-read settings.
  Settings settings = Defaults();
  if (missing) return settings;
  // Left in place, the UTF-8 byte order mark would hide a '[' that opens the first line.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::string section;
  size_t pos = 0;
  for (int line_number = 1; pos < text.size(); ++line_number) {
    // Without a final '\n' find gives npos, so the line ends at the text's size; pos then steps
    // past it and the loop stops.
    const size_t end = std::min(text.find('\n', pos), text.size());
    const std::string raw = text.substr(pos, end - pos);
    pos = end + 1;
    const std::string where = path + ", line " + std::to_string(line_number) + ": ";
    // The longest line taken is thus 198 bytes, counting a '\r' but not the '\n'.
    if (raw.size() + 2 > kMaxLine) throw SettingsError(where + "line is too long");
    const std::string line = Strip(raw);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      if (close == std::string::npos)
        throw SettingsError(where + "expected [Section] or Name=Value");
      section = Strip(line.substr(1, close - 1));
      continue;
    }
    // The first separator wins, so "Data=C:\X" splits at '=' and the colon stays in the value.
    const size_t equals = line.find_first_of("=:");
    if (equals == std::string::npos)
      throw SettingsError(where + "expected [Section] or Name=Value");
    const std::string problem = Apply(settings, section, Strip(line.substr(0, equals)),
                                      Strip(CutComment(line.substr(equals + 1))));
    if (!problem.empty()) throw SettingsError(where + problem);
  }
  return settings;
}

void Settings::MapDrive(const std::string& assignment) {
  throw SettingsError("--drive " + assignment +
                      ": not used on Windows, where the drive letters are the machine's own");
}

}  // namespace platform
