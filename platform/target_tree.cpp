/*
 * Checks restore paths against the target folder before handing them to the file system. Paths are
 * compared with root_ in expanded, upper-cased form; Walk then goes down the folders one at a
 * time, refuses links and remembers in checked_ those that passed. Operations on files walk the
 * folders that hold them, and a refusal returns before the operation itself is tried.
 */
#include "platform/target_tree.h"

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/paths.h"

namespace platform {

Status LinkOnTheWay(const std::string& path) {
  return Status::Error(kErrorStoppedOnLink,
                       path + ": a link, which a restore does not follow below its target");
}

std::string LinkNamedBy(const Status& status) {
  const std::string& message = status.message();
  // Relies on the link message having its last ": " right after the path: "C:\T\x: a link, ..."
  // gives "C:\T\x". Without a ": " reason() is the whole message, kept is 0 and the result is
  // empty.
  const size_t kept = message.size() - status.reason().size();
  return kept >= 2 ? message.substr(0, kept - 2) : std::string();
}

PathTargetTree::PathTargetTree(FileSystem& fs, std::string root,
                               std::function<bool(const std::string&)> is_link)
    : fs_(fs),
      root_(CodePage::Current().UpperCase(IncludeTrailingBackslash(fs.ExpandFileName(root)))),
      is_link_(std::move(is_link)) {}

Status PathTargetTree::Below(const std::string& path) const {
  const std::string key = CodePage::Current().UpperCase(fs_.ExpandFileName(path));
  // The longer size refuses the root itself, and the root's trailing backslash keeps "C:\TX\f"
  // from passing as below "C:\T\".
  if (key.size() > root_.size() && key.starts_with(root_)) return Status::Ok();
  return Status::Error(kErrorInvalidParameter, path + ": not below the target directory");
}

Status PathTargetTree::Walk(const std::string& dir, bool create) {
  const std::string expanded = IncludeTrailingBackslash(fs_.ExpandFileName(dir));
  const std::string key = CodePage::Current().UpperCase(expanded);
  if (!key.starts_with(root_)) {
    return Status::Error(kErrorInvalidParameter, dir + ": not below the target directory");
  }
  // Starts behind the root, which is therefore not tested for being a link. For root "C:\T\" and
  // dir "C:\T\a\b" the loop looks at "C:\T\a", then "C:\T\a\b". Offsets found in key also cut
  // expanded, so upper-casing must keep the byte length.
  size_t at = root_.size();
  while (at < key.size()) {
    const size_t end = key.find('\\', at);
    const std::string folder = expanded.substr(0, end);
    if (!checked_.contains(key.substr(0, end))) {
      // Asked before DirectoryExists, so a link is refused whatever it leads to.
      if (is_link_(folder)) return LinkOnTheWay(folder);
      if (!fs_.DirectoryExists(folder)) {
        if (!create) return Status::Error(kErrorPathNotFound, dir + ": path not found");
        // The rest is made at once, and then looked at as the folders before.
        if (Status made = fs_.ForceDirectories(dir); !made.ok()) return made;
        // With create cleared, a folder still missing afterwards ends in "path not found" instead
        // of another round; at is unchanged, so this same folder is looked at again.
        create = false;
        continue;
      }
      // A missing folder is not remembered, so a later walk looks for it anew.
      checked_.insert(key.substr(0, end));
    }
    at = end + 1;
  }
  return Status::Ok();
}

Status PathTargetTree::ForceDirectories(const std::string& dir) { return Walk(dir, true); }

std::string PathTargetTree::LinkOnTheWayTo(const std::string& path) {
  const Status walked = Walk(ExtractFileDir(path), false);
  // Any other failure, such as a missing folder, also gives "".
  return walked.code() == kErrorStoppedOnLink ? LinkNamedBy(walked) : std::string();
}

int PathTargetTree::GetAttributes(const std::string& path) {
  if (!Below(path).ok() || !Walk(ExtractFileDir(path), false).ok()) return -1;
  return fs_.GetAttributes(path);
}

std::unique_ptr<FileStream> PathTargetTree::OpenTempFile(const std::string& dir,
                                                         const std::string& prefix,
                                                         std::string& path) {
  path.clear();
  if (!Walk(dir, false).ok()) return nullptr;
  return fs_.OpenTempFile(dir, prefix, path);
}

Status PathTargetTree::ReplaceFile(const std::string& from, const std::string& to) {
  // Both names are checked before anything is replaced.
  for (const std::string* path : {&from, &to}) {
    if (Status below = Below(*path); !below.ok()) return below;
    if (Status walked = Walk(ExtractFileDir(*path), false); !walked.ok()) return walked;
  }
  return fs_.ReplaceFile(from, to);
}

Status PathTargetTree::DeleteFile(const std::string& path) {
  if (Status below = Below(path); !below.ok()) return below;
  if (Status walked = Walk(ExtractFileDir(path), false); !walked.ok()) return walked;
  return fs_.DeleteFile(path);
}

}  // namespace platform
