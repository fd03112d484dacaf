// Walks a whole archive through the archive reader, volume by volume,
// decoding every chunk without writing anything: the strict user of the
// reader, where Restore is the lenient one. It checks all that the format
// allows to check: the
// records' structure and limits, each zlib stream complete with a correct
// check value and no bytes after it, the cut of a file's data into full
// chunks, legacy blocks, the chain of volumes and the end marker. Unlike
// Restore, which takes a stream that ends early or would give more than
// 16384 bytes as it comes, the inspector counts such a stream as damage.
//
// The header's FileCount and TotalSize are announcements: more entries than
// announced is damage; fewer, or another byte total, is an archive that does
// not hold what it announces (a mismatch, told apart from damage). Where the
// archive carries a file-ID list, each entry is held against its line.
//
// A stored chunk (negative length) carries no check value: a flipped byte
// in it cannot be seen. A negative record length is allowed (readers pass
// over it) and is no fault. A continuation record whose digits are fewer
// than three, or followed by more text, is damage, but the walk follows it
// to the volume its digits name, as Restore does: where Restore reads, the
// walk has read too.
//
// The archive given may be a further volume of a set, which begins inside
// an entry of an earlier volume: that entry's data there (and on the
// volumes after, should it go on) is passed over undecoded, a note says so,
// and the walk goes on from the next entry. Such a walk has no header: the
// counts are not checked, and the archive is never intact.
//
// What it finds is told to the caller as it goes (header, volumes, entries,
// problems), so that memory stays bounded by one chunk whatever the archive
// holds, besides the file-ID list, of which FileIdListCheck keeps 24 bytes
// a line. The listed files that the archive does not hold are named from
// the list read again from the first volume at the end; in a caller's
// stream, which cannot be read twice, they are counted.
#ifndef VASTOR_ENGINE_READER_ARCHIVE_INSPECTOR_H_
#define VASTOR_ENGINE_READER_ARCHIVE_INSPECTOR_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/ordered_pipeline.h"
#include "engine/reader/archive_reader.h"
#include "platform/file_system.h"
#include "platform/stream.h"

namespace engine {

struct InspectedHeader {
  std::string title;  // ANSI; at most kMaxShownTitle bytes of it
  int32_t total_size = 0;
  int32_t file_count = 0;
};

struct InspectedEntry {
  std::string name;         // stored name (ANSI)
  int32_t date = -1;        // FAT date-time as stored
  int64_t size = 0;         // bytes its chunks decode to
  int64_t stored_size = 0;  // bytes of its chunks' data in the archive, lengths not counted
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
  // Told while that entry was walked: its entry callback follows. Findings
  // about names the archive lacks (file-ID list lines) are not.
  bool of_entry = false;
  // The differences it stands for: more than one for the listed files that
  // the archive lacks, told in one line where they cannot be named.
  int64_t count = 1;
};

struct InspectionCallbacks {
  std::function<void(const InspectedHeader&)> header;
  // A volume has been opened (number, file name); the first one included,
  // whose number is 0 when it is a further volume whose name gives none.
  std::function<void(int, const std::string&)> volume;
  // An entry whose data has been walked to its end (or to the damage),
  // after every finding about it.
  std::function<void(const InspectedEntry&)> entry;
  // The bytes that the data of the entry being walked decodes to, in order,
  // a chunk at a time (of a zlib stream, its first 16384 bytes).
  std::function<void(const uint8_t*, size_t)> data;
  // Damage.
  std::function<void(const ArchiveProblem&)> problem;
  // A difference from what the header or the file-ID list announces.
  std::function<void(const ArchiveProblem&)> mismatch;
  // Something worth knowing that is no fault.
  std::function<void(const ArchiveProblem&)> note;
};

struct InspectionSummary {
  bool opened = false;      // the first volume could be opened
  std::string open_reason;  // the host's words when it could not
  bool header_read = false;
  // The walk began at a further volume, inside an entry of an earlier one;
  // no header was read.
  bool starts_inside_entry = false;
  bool end_marker = false;
  bool stopped = false;  // the stop request ended the walk
  // The host could not read a volume (a read error, such as a failing
  // disk's): the walk ended there. Not damage: nothing is judged of what
  // could not be read.
  bool unreadable = false;
  std::string read_reason;  // the host's words for it
  int read_volume = 0;      // the volume's number and file name
  std::string read_volume_name;
  int volumes = 0;
  // The number of the last volume opened (0: a further volume whose name
  // gives none); the walk read the volumes numbered up to it.
  int last_volume = 0;
  int64_t entries = 0;     // the file-ID list not counted
  int64_t bytes = 0;       // what the entries' data decoded to, the list included
  int64_t problems = 0;    // damage
  int64_t mismatches = 0;  // differences from what the archive announces
  bool intact() const {
    return header_read && end_marker && !stopped && !unreadable && problems == 0 && mismatches == 0;
  }
};

class ArchiveInspector {
 public:
  static constexpr size_t kMaxShownTitle = 4096;

  explicit ArchiveInspector(platform::FileSystem& fs) : fs_(fs) {}

  // Threads that inflate chunks ahead of the walk, which still checks and
  // tells everything in order: 1 none, 0 one per core.
  void SetThreads(int threads) { threads_ = EffectiveThreads(threads); }
  // A flag that another thread or a signal handler sets to end the walk;
  // tested before every record and chunk. Borrowed; null for none.
  void SetStopRequest(const std::atomic<bool>* flag) { stop_ = flag; }

  // Walks the archive whose first volume is archive_name; further volumes
  // are looked for beside it. Never raises for damage in the archive: every
  // fault is a problem, and a fault that makes the rest unreadable ends the
  // walk; so does a read that the host fails (unreadable, no problem).
  InspectionSummary Inspect(const std::string& archive_name, const InspectionCallbacks& callbacks);
  // The same for an archive in a stream, from its current position (a
  // single volume: a continuation record is a problem).
  InspectionSummary Inspect(platform::Stream& stream, const InspectionCallbacks& callbacks);

 private:
  platform::FileSystem& fs_;
  int threads_ = 1;
  const std::atomic<bool>* stop_ = nullptr;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_ARCHIVE_INSPECTOR_H_
