// The settings file on a POSIX host: drives mapped to host folders, the
// file and the program's folders where the XDG base directories put them,
// read with inih.
#include <ini.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/settings.h"
#include "platform/settings_rules.h"

namespace platform {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string HomeDir() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  return "/";
}

// $VAR when it is set to an absolute path, else fallback under the home
// folder, as the XDG base directories are found.
std::string XdgDir(const char* var, const char* fallback) {
  const std::string value = Env(var);
  if (!value.empty() && value[0] == '/') return value;
  return HomeDir() + "/" + fallback;
}

std::string DataDir() { return XdgDir("XDG_DATA_HOME", ".local/share") + "/vastor-backup"; }

// "~" and "~/..." name the home folder; an absolute path stays; anything
// else is nullopt.
std::optional<std::string> ExpandHostFolder(const std::string& value) {
  if (value == "~") return HomeDir();
  if (value.rfind("~/", 0) == 0) return HomeDir() + value.substr(1);
  if (!value.empty() && value[0] == '/') return value;
  return std::nullopt;
}

// State of one parse. inih does not tell the handler its line, so the
// reader counts the lines it hands over (inih counts them the same way).
struct Parse {
  const char* text = "";
  int line = 0;
  bool line_too_long = false;
  int error_line = 0;
  std::string error;
  Settings settings;
};

char* ReadLine(char* buffer, int size, void* stream) {
  auto* parse = static_cast<Parse*>(stream);
  if (*parse->text == '\0' || parse->line_too_long) return nullptr;
  const char* end = std::strchr(parse->text, '\n');
  const size_t length = end == nullptr ? std::strlen(parse->text) : end - parse->text + 1;
  ++parse->line;
  if (length + 1 > static_cast<size_t>(size)) {
    // A longer line would reach inih in pieces; refuse it instead.
    parse->line_too_long = true;
    return nullptr;
  }
  std::memcpy(buffer, parse->text, length);
  buffer[length] = '\0';
  parse->text += length;
  return buffer;
}

std::string Apply(Settings& settings, const std::string& section, const std::string& name,
                  const std::string& value) {
  if (SameAscii(section, "Drives")) {
    const std::optional<char> letter = DriveLetter(name);
    if (!letter) return "\"" + name + "\" is not a drive letter";
    if (value.empty()) {
      settings.drives.erase(*letter);
      settings.chosen_drives.erase(*letter);
      return "";
    }
    const std::optional<std::string> folder = ExpandHostFolder(value);
    if (!folder) return "drive " + name + ": needs an absolute folder, not \"" + value + "\"";
    settings.drives[*letter] = *folder;
    settings.chosen_drives.insert(*letter);
    return "";
  }
  if (std::optional<std::string> problem = ApplySharedSetting(settings, section, name, value)) {
    return *problem;
  }
  return "unknown section [" + section + "]";
}

int Handle(void* user, const char* section, const char* name, const char* value) {
  auto* parse = static_cast<Parse*>(user);
  std::string problem = Apply(parse->settings, section, name, value);
  if (problem.empty()) return 1;
  if (parse->error_line == 0) {
    parse->error_line = parse->line;
    parse->error = std::move(problem);
  }
  return 0;
}

std::string ReadWholeFile(const std::string& path, bool* missing) {
  *missing = false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    if (errno == ENOENT) {
      *missing = true;
      return "";
    }
    throw SettingsError(path + ": cannot be read: " + std::strerror(errno));
  }
  return ReadSettingsText(file.get(), path);
}

}  // namespace

Settings Settings::Defaults() {
  Settings settings;
  settings.drives['C'] = DataDir() + "/drive_c";
  settings.drives['A'] = DataDir() + "/drive_a";
  settings.drives['Z'] = "/";
  settings.aliases["Data"] = "C:\\Program Files\\Vastor\\Data";
  settings.aliases["Ciselniky"] = "C:\\Program Files\\Vastor\\Ciselniky";
  return settings;
}

std::string Settings::DefaultPath() {
  const std::string explicit_path = Env("VASTOR_BACKUP_CONFIG");
  if (!explicit_path.empty()) return explicit_path;
  return XdgDir("XDG_CONFIG_HOME", ".config") + "/vastor-backup/vastor.ini";
}

std::string Settings::StateDir() {
  return XdgDir("XDG_STATE_HOME", ".local/state") + "/vastor-backup";
}

Settings Settings::Load(const std::string& path) {
  bool missing = false;
  const std::string text = ReadWholeFile(path, &missing);
  Parse parse;
  parse.text = text.c_str();
  parse.settings = Defaults();
  if (missing) return parse.settings;
  const int result = ini_parse_stream(&ReadLine, &parse, &Handle, &parse);
  if (parse.line_too_long && (result == 0 || result >= parse.line)) {
    throw SettingsError(path + ", line " + std::to_string(parse.line) + ": line is too long");
  }
  if (result < 0) throw SettingsError(path + ": cannot be read");
  if (result > 0) {
    const std::string problem =
        result == parse.error_line ? parse.error : "expected [Section] or Name=Value";
    throw SettingsError(path + ", line " + std::to_string(result) + ": " + problem);
  }
  return parse.settings;
}

void Settings::MapDrive(const std::string& assignment) {
  const size_t equals = assignment.find('=');
  const std::optional<char> letter =
      equals == std::string::npos ? std::nullopt : DriveLetter(assignment.substr(0, equals));
  std::string folder = equals == std::string::npos ? "" : assignment.substr(equals + 1);
  if (!letter || folder.empty()) {
    throw SettingsError("--drive " + assignment + ": expected a drive letter, \"=\" and a folder");
  }
  if (std::optional<std::string> expanded = ExpandHostFolder(folder)) {
    folder = *expanded;
  } else {
    // A relative folder on the command line is taken from where the user is.
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)) == nullptr) {
      throw SettingsError("--drive " + assignment + ": the working directory is unknown");
    }
    folder = std::string(cwd) + "/" + folder;
  }
  drives[*letter] = folder;
  chosen_drives.insert(*letter);
}

}  // namespace platform
