// The settings file (INI): drive map, code page and the directories of the
// database aliases.
//
//   [Drives]   A=/media/usb     (absolute host folder; a leading ~/ is the home folder)
//   [Names]    CodePage=1250
//   [Aliases]  Data=C:\Program Files\Vastor\Data
//              Ciselniky=C:\Program Files\Vastor\Ciselniky
//
// Its path is $VASTOR_BACKUP_CONFIG, else
// $XDG_CONFIG_HOME/vastor-backup/vastor.ini (~/.config when unset); a missing
// file means the defaults. Default drives: C: and A: are the folders drive_c
// and drive_a under $XDG_DATA_HOME/vastor-backup/ (~/.local/share when
// unset; created on first use), Z: is the host root "/".
#ifndef VASTOR_PLATFORM_SETTINGS_H_
#define VASTOR_PLATFORM_SETTINGS_H_

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

namespace platform {

// A settings file that cannot be used; the message names the file and line.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Settings {
  // Drive letter (upper case) to absolute host folder.
  std::map<char, std::string> drives;
  // The letters that the settings file or --drive mapped, as opposed to
  // those left at their defaults.
  std::set<char> chosen_drives;
  int code_page = 1250;
  // Alias name to drive path (UTF-8 as written in the file).
  std::map<std::string, std::string> aliases;

  // The defaults of a machine without a settings file.
  static Settings Defaults();
  // The path of the settings file by the rule above.
  static std::string DefaultPath();
  // The folder of the program's own state: $XDG_STATE_HOME/vastor-backup
  // (~/.local/state when unset).
  static std::string StateDir();
  // Defaults overridden by the file at path; a missing file gives the
  // defaults; a malformed one raises SettingsError.
  static Settings Load(const std::string& path);
  // Parses "X=DIR" as given to --drive; raises SettingsError when malformed.
  void MapDrive(const std::string& assignment);
};

}  // namespace platform

#endif  // VASTOR_PLATFORM_SETTINGS_H_
