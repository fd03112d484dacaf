/*
 * Resolves drive paths and takes them apart as plain strings. ExpandDrivePath chooses a drive and
 * the parts to start from, then walks the remaining text, adding names and dropping one for each
 * "..". SplitDrivePath does not resolve dots, so a path that may hold them has to be expanded
 * first. JoinDrivePath puts split parts together again, without a trailing separator except at a
 * root.
 */
#include "platform/drive_path.h"

#include <cctype>

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

std::string ExpandDrivePath(const std::string& path, const std::string& current_dir) {
  if (path.empty()) return "";
  std::string drive;  // "X:" as spelled
  std::string rest;   // what follows, to be resolved against the base parts
  std::vector<std::string> parts;
  if (HasDrive(path)) {
    drive = path.substr(0, 2);
    rest = path.substr(2);
    // With C:\Work current, "C:a" gives C:\Work\a, while "D:a" starts from no parts and gives
    // D:\a. "C:" alone gives C:\Work.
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
      // When current_dir has no drive, this returns false and leaves the parts empty, so the path
      // is taken from the root of C:.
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
      // At the root there is nothing to drop: "C:\a\..\..\b" gives C:\b.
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
  // A root already ends in a separator, so a second one is added only after a part.
  if (!parts.empty() && IsSeparator(path.back())) out += '\\';
  return out;
}

// On false, out is left untouched. Repeated and trailing separators yield no parts: "c:\a\\b\"
// gives drive C with a and b.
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

}  // namespace platform
