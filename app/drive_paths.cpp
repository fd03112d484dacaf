/*
 * Turns a drive path into a host path by putting the mapped folder in place of the letter and
 * colon.
 */
#include "app/drive_paths.h"

#include <cctype>

namespace app {

std::string DriveToHostPath(const platform::Settings& settings, const std::string& drive_path) {
  if (drive_path.size() < 2 || drive_path[1] != ':') return "";
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive_path[0])));
  const auto drive = settings.drives.find(letter);
  if (drive == settings.drives.end()) return "";
  std::string host = drive->second;
  for (char c : drive_path.substr(2)) {
    if (c == '\\' || c == '/') {
      // With C: mapped to "/", C:\a gives "/a", not "//a"; doubled separators collapse too.
      if (host.empty() || host.back() != '/') host += '/';
    } else {
      host += c;
    }
  }
  return host;
}

}  // namespace app
