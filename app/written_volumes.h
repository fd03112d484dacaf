// The archive volumes that this run of the program has written, so that the
// diskette check never offers to erase one of them: a diskette that still
// holds a volume exactly as it was closed (same name, size and last-write
// time) is this run's work, not a diskette to reuse.
#ifndef VASTOR_APP_WRITTEN_VOLUMES_H_
#define VASTOR_APP_WRITTEN_VOLUMES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace app {

class WrittenVolumes {
 public:
  // The file of volume number of an archive: the archive's own name for
  // volume 1, else the name with the number as a three-digit extension.
  static std::string VolumeName(const std::string& archive, int number);

  // Records the file at path as it is now; nothing when there is no such file.
  void Record(platform::FileSystem& fs, const std::string& path);
  // True when entries, the result of a search of directory dir (a drive path
  // ending in "\"), include a recorded volume of dir unchanged.
  bool AnyAmong(const std::string& dir, const std::vector<platform::SearchRec>& entries) const;

 private:
  struct Volume {
    std::string path;  // expanded drive path
    int64_t size;
    int32_t time;
  };
  std::vector<Volume> volumes_;
};

}  // namespace app

#endif  // VASTOR_APP_WRITTEN_VOLUMES_H_
