#include "platform/posix/drive_namespace.h"

#include <dirent.h>
#include <errno.h>

#include <cctype>
#include <memory>

#include "platform/code_page.h"
#include "platform/name_order.h"
#include "platform/paths.h"
#include "platform/posix/errno_status.h"

namespace platform::posix {
namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

bool IsValidName(const std::string& part) { return IsValidFileName(part); }

std::string FindEntry(const std::string& host_dir, const std::string& part) {
  const CodePage& cp = CodePage::Current();
  if (const std::optional<std::string> exact = cp.ToUtf8Exact(part)) {
    struct stat st;
    if (lstat((host_dir + "/" + *exact).c_str(), &st) == 0) return *exact;
  }
  std::unique_ptr<DIR, DirCloser> dir(opendir(host_dir.c_str()));
  if (!dir) return "";
  std::string best;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::optional<std::string> ansi = cp.FromUtf8(name);
    if (!ansi || !cp.SameText(*ansi, part)) continue;
    if (best.empty() || NameOrderLess(name, best)) best = name;
  }
  return best;
}

std::string DriveMap::Root(char drive) const {
  const auto it = drives_.find(Upper(drive));
  return it == drives_.end() ? "" : it->second;
}

HostEntry DriveMap::Resolve(const DrivePath& path, const std::string& context) const {
  HostEntry entry;
  entry.host = Root(path.drive);
  if (entry.host.empty()) {
    entry.status = Status::Error(kErrorPathNotFound, context + ": the drive does not exist");
    return entry;
  }
  struct stat root;
  if (stat(entry.host.c_str(), &root) != 0 || !S_ISDIR(root.st_mode)) {
    // A folder that is missing stands for a medium that is not inserted.
    entry.status = Status::Error(kErrorPathNotFound, context + ": the drive is not ready");
    return entry;
  }
  if (path.parts.empty()) {
    entry.exists = true;
    entry.st = root;
    return entry;
  }
  const CodePage& cp = CodePage::Current();
  for (size_t i = 0; i < path.parts.size(); ++i) {
    const std::string& part = path.parts[i];
    const bool last = i + 1 == path.parts.size();
    const std::optional<std::string> utf8 = cp.ToUtf8Exact(part);
    if (!IsValidName(part) || !utf8) {
      entry.status = Status::Error(kErrorInvalidName, context + ": invalid name");
      return entry;
    }
    std::string found = FindEntry(entry.host, part);
    const std::string parent = entry.host;
    entry.host = (parent == "/" ? "" : parent) + "/" + (found.empty() ? *utf8 : found);
    if (found.empty()) {
      if (!last) {
        entry.status = Status::Error(kErrorPathNotFound, context + ": path not found");
      }
      return entry;
    }
    struct stat st;
    if (stat(entry.host.c_str(), &st) != 0) {
      if (!last) entry.status = ErrnoToStatus(context, errno == ENOENT ? ENOTDIR : errno);
      return entry;
    }
    if (!last && !S_ISDIR(st.st_mode)) {
      entry.status = Status::Error(kErrorPathNotFound, context + ": path not found");
      return entry;
    }
    if (last) {
      entry.exists = true;
      entry.st = st;
    }
  }
  return entry;
}

std::string DriveMap::ResolveDirectory(const DrivePath& path) const {
  const HostEntry entry = Resolve(path, "");
  if (!entry.status.ok() || !entry.exists || !S_ISDIR(entry.st.st_mode)) return "";
  return entry.host;
}

}  // namespace platform::posix
