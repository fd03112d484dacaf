/*
 * Builds a UTF-8 host path part by part below the drive's folder, giving "" when the path does not
 * split or its drive has no folder.
 */
#include "platform/drive_to_host_path.h"

#include "platform/code_page.h"
#include "platform/posix/drive_namespace.h"

namespace platform {

std::string DriveToHostPath(const Settings& settings, const std::string& drive_path) {
  posix::DrivePath split;
  if (!posix::SplitDrivePath(posix::ExpandDrivePath(drive_path, "C:\\"), &split)) return "";
  const auto root = settings.drives.find(split.drive);
  if (root == settings.drives.end() || root->second.empty()) return "";
  std::string host = root->second;
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  // Below the first part that does not exist nothing can be found.
  bool existing = true;
  for (const std::string& part : split.parts) {
    std::string name = existing ? posix::FindEntry(host, part) : std::string();
    if (name.empty()) {
      existing = false;
      // A missing part keeps the caller's spelling, so the result can name a file yet to be
      // created.
      name = CodePage::Current().ToUtf8(part);
    }
    // Root "/" is dropped before joining: "/" and "tmp" give "/tmp", not "//tmp".
    host = (host == "/" ? "" : host) + "/" + name;
  }
  return host;
}

}  // namespace platform
