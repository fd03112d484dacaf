#include "cli/restore_drives.h"

#include "engine/reader/target_name.h"
#include "platform/code_page.h"
#include "platform/drive_to_host_path.h"
#include "platform/paths.h"

namespace cli {
namespace {

// The longest name of one file or folder that the host takes: 255 bytes
// (UTF-8) here, 255 characters on Windows.
bool FitsTheHost(const std::string& ansi, const std::string& utf8) {
#ifdef _WIN32
  (void)utf8;
  return ansi.size() <= 255;
#else
  (void)ansi;
  return utf8.size() <= 255;
#endif
}

// Whether every name of a drive path below its drive is one that restore
// can create: the file system refuses the others ("invalid name", a name
// too long), so no host path is made up for them.
bool EveryNameCanBeMade(const std::string& full) {
  size_t start = 3;  // after "X:\"
  while (start <= full.size()) {
    size_t end = full.find('\\', start);
    if (end == std::string::npos) end = full.size();
    const std::string name = full.substr(start, end - start);
    const std::optional<std::string> utf8 = platform::CodePage::Current().ToUtf8Exact(name);
    if (!platform::IsValidFileName(name) || !utf8 || !FitsTheHost(name, *utf8)) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::string AllowedDrives(const platform::Settings& settings) {
  std::string letters;
  for (const auto& [letter, folder] : settings.drives) {
    if (letter != 'Z' || settings.chosen_drives.contains('Z')) letters += letter;
  }
  return letters;
}

std::optional<std::string> DefaultRestorePath(ConsoleEnvironment& env,
                                              const std::string& stored_name) {
  // As restore judges it: the name expanded, then its drive.
  const std::string full = env.fs().ExpandFileName(stored_name);
  const char drive = engine::DriveOf(full);
  if (drive == 0 || AllowedDrives(env.settings()).find(drive) == std::string::npos ||
      !EveryNameCanBeMade(full)) {
    return std::nullopt;
  }
  const std::string host = platform::DriveToHostPath(env.settings(), full);
  if (host.empty()) return std::nullopt;
  return host;
}

}  // namespace cli
