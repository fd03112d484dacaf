// Walks a whole archive, volume by volume, decoding every chunk without
// writing anything, and checks all that the format allows to check: the
// records' structure and limits, each zlib stream complete with a correct
// check value and no bytes after it, the cut of a file's data into full
// chunks, legacy blocks, the chain of volumes and the end marker. Unlike
// Restore, which takes a stream that ends early or would give more than
// 16384 bytes as it comes, the inspector counts such a stream as damage.
//
// What it finds is told to the caller as it goes (header, volumes, entries,
// problems), so that memory stays bounded by one chunk whatever the archive
// holds.
#ifndef VASTOR_ENGINE_READER_ARCHIVE_INSPECTOR_H_
#define VASTOR_ENGINE_READER_ARCHIVE_INSPECTOR_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/ordered_pipeline.h"
#include "platform/file_system.h"
#include "platform/stream.h"

namespace engine {

struct InspectedHeader {
  std::string title;  // ANSI; at most kMaxShownTitle bytes of it
  int32_t total_size = 0;
  int32_t file_count = 0;
};

struct InspectedEntry {
  std::string name;  // stored name (ANSI)
  int32_t date = -1;  // FAT date-time as stored
  int64_t size = 0;   // bytes its chunks decode to
  bool file_list = false;
  bool legacy = false;  // its data is in LZRW1-KH blocks
  int first_volume = 1;
  int last_volume = 1;
};

struct ArchiveProblem {
  int volume = 1;
  std::string volume_name;  // the volume's file name (ANSI); ":STREAM" for a stream
  std::string entry;        // the stored name of the entry concerned; empty if none
  std::string what;         // English description
};

struct InspectionCallbacks {
  std::function<void(const InspectedHeader&)> header;
  // A volume has been opened (number, file name); volume 1 included.
  std::function<void(int, const std::string&)> volume;
  // An entry whose data has been walked to its end (or to the damage).
  std::function<void(const InspectedEntry&)> entry;
  std::function<void(const ArchiveProblem&)> problem;
};

struct InspectionSummary {
  bool header_read = false;
  bool end_marker = false;
  int volumes = 0;
  int64_t entries = 0;  // the file-ID list not counted
  int64_t problems = 0;
  bool intact() const { return header_read && end_marker && problems == 0; }
};

class ArchiveInspector {
 public:
  static constexpr size_t kMaxShownTitle = 4096;

  explicit ArchiveInspector(platform::FileSystem& fs) : fs_(fs) {}

  // Threads that inflate chunks ahead of the walk, which still checks and
  // tells everything in order: 1 none, 0 one per core.
  void SetThreads(int threads) { threads_ = EffectiveThreads(threads); }

  // Walks the archive whose first volume is archive_name; further volumes
  // are looked for beside it. Never raises for damage in the archive: every
  // fault is a problem, and a fault that makes the rest unreadable ends the
  // walk.
  InspectionSummary Inspect(const std::string& archive_name, const InspectionCallbacks& callbacks);
  // The same for an archive in a stream, from its current position (a
  // single volume: a continuation record is a problem).
  InspectionSummary Inspect(platform::Stream& stream, const InspectionCallbacks& callbacks);

 private:
  platform::FileSystem& fs_;
  int threads_ = 1;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_ARCHIVE_INSPECTOR_H_
