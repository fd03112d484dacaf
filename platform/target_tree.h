// The folder that a restore writes below, and the one way into it.
//
// Every folder below the tree's own is entered from the folder above it and
// never through a link (on Windows, never through a reparse point: a link or
// a junction), so that nothing planted in the tree, a link to a folder
// elsewhere or a folder swapped for a link while the restore runs, leads the
// writes outside it. The tree's own folder is resolved once, when the tree is
// opened, links and all: it is the caller's choice.
//
// Paths are drive paths below the tree's folder, spelled as the file system
// takes them (FileSystem); a path that is not below it fails with
// kErrorInvalidParameter. A link met on the way fails with
// kErrorStoppedOnLink, the message naming the link ("C:\T\x: a link ...").
#ifndef VASTOR_PLATFORM_TARGET_TREE_H_
#define VASTOR_PLATFORM_TARGET_TREE_H_

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

#include "platform/status.h"
#include "platform/stream.h"

namespace platform {

class FileSystem;

class TargetTree {
 public:
  TargetTree() = default;
  TargetTree(const TargetTree&) = delete;
  TargetTree& operator=(const TargetTree&) = delete;
  virtual ~TargetTree() = default;

  // Creates every missing folder of dir.
  virtual Status ForceDirectories(const std::string& dir) = 0;
  // The drive path of a link that stands on the way to path, as far as its
  // folders exist; "" when none does. Nothing is made.
  virtual std::string LinkOnTheWayTo(const std::string& path) = 0;
  // What stands at path, as far as putting a file in its place goes:
  // kFaDirectory, kFaReadOnly (a read-only file), 0 (another file),
  // kFaSymLink (a link, not followed where the host allows) or kFaNotAFile;
  // -1 when nothing does. Other attribute bits may come along.
  virtual int GetAttributes(const std::string& path) = 0;
  // As FileSystem::OpenTempFile, in the folder dir of the tree.
  virtual std::unique_ptr<FileStream> OpenTempFile(const std::string& dir,
                                                   const std::string& prefix,
                                                   std::string& path) = 0;
  // As FileSystem::ReplaceFile, for two names of one folder of the tree; a
  // link in to's place is replaced, never written through.
  virtual Status ReplaceFile(const std::string& from, const std::string& to) = 0;
  // Removes a file of the tree.
  virtual Status DeleteFile(const std::string& path) = 0;
};

// The message of a link met on the way; path is the link's drive path.
Status LinkOnTheWay(const std::string& path);
// The drive path of the link that a kErrorStoppedOnLink status names.
std::string LinkNamedBy(const Status& status);

// A tree reached through the path calls of fs, for a file system without a
// walk of its own: each folder below root is looked at once in the tree's
// life, and refused when is_link says that its name is a link. What changes
// between that look and a later call is not seen.
class PathTargetTree final : public TargetTree {
 public:
  PathTargetTree(FileSystem& fs, std::string root, std::function<bool(const std::string&)> is_link);

  Status ForceDirectories(const std::string& dir) override;
  std::string LinkOnTheWayTo(const std::string& path) override;
  int GetAttributes(const std::string& path) override;
  std::unique_ptr<FileStream> OpenTempFile(const std::string& dir, const std::string& prefix,
                                           std::string& path) override;
  Status ReplaceFile(const std::string& from, const std::string& to) override;
  Status DeleteFile(const std::string& path) override;

 private:
  // Looks at the folders of dir below the root that were not looked at
  // before, up to the first one missing; create makes the missing ones.
  Status Walk(const std::string& dir, bool create);
  Status Below(const std::string& path) const;

  FileSystem& fs_;
  const std::string root_;  // expanded, upper-cased, with a trailing "\"
  std::function<bool(const std::string&)> is_link_;
  std::unordered_set<std::string> checked_;  // upper-cased expanded folders
};

}  // namespace platform

#endif  // VASTOR_PLATFORM_TARGET_TREE_H_
