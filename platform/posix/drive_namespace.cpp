#include "platform/posix/drive_namespace.h"

#include <dirent.h>
#include <errno.h>

#include <cctype>
#include <memory>

#include "platform/code_page.h"
#include "platform/paths.h"
#include "platform/posix/errno_status.h"
#include "platform/posix/name_order.h"

namespace platform::posix {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::string ExpandDrivePath(const std::string& path, const std::string& current_dir) {
  if (path.empty()) return "";
  std::string drive;  // "X:" as spelled
  std::string rest;   // what follows, to be resolved against the base parts
  std::vector<std::string> parts;
  if (HasDrive(path)) {
    drive = path.substr(0, 2);
    rest = path.substr(2);
    if (rest.empty() || !IsSeparator(rest[0])) {
      // "X:name" is relative to the current directory of drive X.
      if (HasDrive(current_dir) && Upper(current_dir[0]) == Upper(drive[0])) {
        DrivePath current;
        SplitDrivePath(current_dir, &current);
        parts = current.parts;
      }
    }
  } else {
    drive = HasDrive(current_dir) ? current_dir.substr(0, 2) : "C:";
    rest = path;
    if (!IsSeparator(rest[0])) {
      DrivePath current;
      SplitDrivePath(current_dir, &current);
      parts = current.parts;
    }
  }
  size_t pos = 0;
  while (pos < rest.size()) {
    while (pos < rest.size() && IsSeparator(rest[pos])) ++pos;
    size_t end = pos;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string part = rest.substr(pos, end - pos);
    pos = end;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out = drive + "\\";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '\\';
    out += parts[i];
  }
  if (!parts.empty() && IsSeparator(path.back())) out += '\\';
  return out;
}

bool SplitDrivePath(const std::string& expanded, DrivePath* out) {
  if (!HasDrive(expanded)) return false;
  out->drive = Upper(expanded[0]);
  out->parts.clear();
  size_t pos = 2;
  while (pos < expanded.size()) {
    while (pos < expanded.size() && IsSeparator(expanded[pos])) ++pos;
    size_t end = pos;
    while (end < expanded.size() && !IsSeparator(expanded[end])) ++end;
    if (end > pos) out->parts.push_back(expanded.substr(pos, end - pos));
    pos = end;
  }
  return true;
}

std::string JoinDrivePath(const DrivePath& path) {
  std::string out{path.drive, ':', '\\'};
  for (size_t i = 0; i < path.parts.size(); ++i) {
    if (i > 0) out += '\\';
    out += path.parts[i];
  }
  return out;
}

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
