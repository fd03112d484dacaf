// The files a Backup stored whole, each with its stamp as it was opened, for
// clearing their archive attributes once the archive is known to hold them.
#ifndef VASTOR_ENGINE_WRITER_ARCHIVE_MARKS_H_
#define VASTOR_ENGINE_WRITER_ARCHIVE_MARKS_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/stream.h"

namespace engine {

class ArchiveMarks {
 public:
  // Told of each file whose attribute could not be cleared, with the host's
  // reason.
  using Failed = std::function<void(const std::string& path, const std::string& reason)>;

  void Add(std::string path, const platform::FileStamp& stamp);
  bool Empty() const { return files_.empty(); }
  // Clears the archive attribute of every file still as it was when opened
  // (a file changed since keeps it, so that the next incremental run takes
  // its present content) and keeps its other bits; tells each failure. The
  // list is empty afterwards. False when a failure was told.
  bool Clear(platform::FileSystem& fs, const Failed& failed);

 private:
  struct Stored {
    std::string path;
    platform::FileStamp stamp;
  };
  std::vector<Stored> files_;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_WRITER_ARCHIVE_MARKS_H_
