/*
 * Collects stored files with their stamps, then clears the archive attribute of those whose stamp
 * still matches. One file's failure is passed to the callback and the loop goes on.
 */
#include "engine/writer/archive_marks.h"

#include <utility>

#include "platform/errors.h"

namespace engine {

void ArchiveMarks::Add(std::string path, const platform::FileStamp& stamp) {
  files_.push_back({std::move(path), stamp});
}

bool ArchiveMarks::Clear(platform::FileSystem& fs, const Failed& failed) {
  bool all = true;
  for (const Stored& file : files_) {
    try {
      // A file changed since it was added keeps its attribute and does not count as a failure.
      if (!(fs.Open(file.path, platform::OpenMode::kRead)->Stamp() == file.stamp)) continue;
    } catch (const platform::Exception& e) {
      // A file deleted since has nothing left to mark.
      if (fs.FileExists(file.path)) {
        all = false;
        failed(file.path, platform::ReasonOf(e));
      }
      continue;
    }
    const int attributes = fs.GetAttributes(file.path);
    if (attributes < 0) {
      all = false;
      failed(file.path, "its attributes cannot be read");
      continue;
    }
    if (!(attributes & platform::kFaArchive)) continue;
    const platform::Status cleared =
        fs.SetAttributes(file.path, attributes & ~platform::kFaArchive);
    if (!cleared.ok()) {
      all = false;
      failed(file.path, cleared.reason());
    }
  }
  // The list is emptied even after failures, so a second Clear does not try those files again.
  files_.clear();
  files_.shrink_to_fit();
  return all;
}

}  // namespace engine
