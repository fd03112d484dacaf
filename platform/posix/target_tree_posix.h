// The tree a restore writes below, walked with descriptors: each folder is
// opened from the one above it without following a link (O_NOFOLLOW), held
// open for the run, and the files are made and put in place relative to it.
#ifndef VASTOR_PLATFORM_POSIX_TARGET_TREE_POSIX_H_
#define VASTOR_PLATFORM_POSIX_TARGET_TREE_POSIX_H_

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/posix/drive_namespace.h"
#include "platform/posix/fresh_file_records.h"

namespace platform::posix {

// What the tree shares with the file system that opened it: the paths'
// expansion, and the name caches and attribute records, which follow the
// tree's changes by host path.
struct TreeHost {
  FileSystem& fs;
  DriveMap& map;
  FreshFileRecords& store;
  mode_t new_file_mode;  // of a file made new
};

// Takes ownership of root_fd, the open folder of the drive path root whose
// host path is root_host.
std::unique_ptr<TargetTree> NewPosixTargetTree(const TreeHost& host, int root_fd,
                                               const std::string& root, std::string root_host);

}  // namespace platform::posix

#endif  // VASTOR_PLATFORM_POSIX_TARGET_TREE_POSIX_H_
