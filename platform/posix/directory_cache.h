// What this run has learnt of the host's folders, so that the files of one
// folder do not each pay for matching every component of their path
// without regard to case:
// - the host folders of drive directories resolved before. An entry is the
//   answer of an earlier resolution; a user that finds it wrong (the folder
//   is gone, renamed, or replaced by a file) forgets the cache and resolves
//   afresh.
// - the names in host folders searched before, by upper-case name. A
//   listing holds while the folder's last change is the one it was read at;
//   the run's own creations, renames and removals update it in place.
// Removing or renaming a directory forgets everything.
#ifndef VASTOR_PLATFORM_POSIX_DIRECTORY_CACHE_H_
#define VASTOR_PLATFORM_POSIX_DIRECTORY_CACHE_H_

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/drive_path.h"

namespace platform::posix {

class DirectoryCache {
 public:
  // Host names of one folder by their upper-case name in the code page.
  using Names = std::unordered_map<std::string, std::vector<std::string>>;

  // The number of leading parts of path whose directory is known, and its
  // host folder; 0 parts and "" when none (the drive's root counts as 0
  // parts and is never kept: its folder comes from the drive map).
  size_t Longest(const DrivePath& path, size_t parts, std::string& host) const;
  // Keeps the host folder of the first parts of path.
  void Keep(const DrivePath& path, size_t parts, const std::string& host);

  // The names of host_dir, when they were read while the folder was as st
  // shows it now; nullptr otherwise.
  const Names* NamesOf(const std::string& host_dir, const struct stat& st) const;
  // Keeps the names of host_dir read while the folder was as st shows it.
  void KeepNames(const std::string& host_dir, const struct stat& st, Names names);
  // True when the names of host_dir are kept.
  bool HasNames(const std::string& host_dir) const { return listings_.count(host_dir) != 0; }
  // The run itself added or removed host name under key in host_dir, which
  // is now as st shows it.
  void ChangeName(const std::string& host_dir, const struct stat& st, const std::string& key,
                  const std::string& name, bool added);
  void DropNames(const std::string& host_dir) { listings_.erase(host_dir); }

  void Forget() {
    folders_.clear();
    listings_.clear();
    names_kept_ = 0;
  }

 private:
  struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec changed {};
    Names names;
  };
  static std::string Key(const DrivePath& path, size_t parts);
  static bool Same(const Listing& listing, const struct stat& st);

  // Keyed by drive letter and parts as given; their case matters, since an
  // exact spelling is preferred to other matches.
  std::unordered_map<std::string, std::string> folders_;
  std::unordered_map<std::string, Listing> listings_;
  size_t names_kept_ = 0;
};

}  // namespace platform::posix

#endif  // VASTOR_PLATFORM_POSIX_DIRECTORY_CACHE_H_
