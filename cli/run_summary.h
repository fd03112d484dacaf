// The one line that ends every command on standard error unless --quiet:
// "archived 3 files: 70000 bytes in, 20480 bytes out (29.3%), 1 volume,
// 0.12 s". The percentage is the archive's size as a share of the files';
// bytes in and out are the files' and the archive's for a backup, the
// other way round for a command that reads an archive.
#ifndef VASTOR_CLI_RUN_SUMMARY_H_
#define VASTOR_CLI_RUN_SUMMARY_H_

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace cli {

// A byte count of -1 is not known and not shown.
struct RunTotals {
  int64_t files = 0;
  int64_t file_bytes = 0;
  int64_t archive_bytes = -1;
  int volumes = 0;  // 0: not shown
  bool reads_archive = false;
  // The share is shown only when the bytes in and out are of the same
  // files: a run that read the whole archive and wrote (or decoded) all it
  // holds, not one that failed part-way or passed entries over.
  bool whole = true;
};

class RunSummary {
 public:
  // The clock starts with the command.
  RunSummary() : start_(std::chrono::steady_clock::now()) {}

  // The line, without its end; done says what happened to the files
  // ("archived", "restored", ...).
  std::string Line(const std::string& done, const RunTotals& totals) const;
  // Prints the line on standard error unless quiet.
  void Print(bool quiet, const std::string& done, const RunTotals& totals) const;

 private:
  std::chrono::steady_clock::time_point start_;
};

// The sizes of an archive's volumes that exist, numbered first to last:
// archive is volume first (1 for a whole set) and the further ones are
// named from it; files that are missing count 0, and none is counted when
// last is below first.
int64_t VolumeBytes(platform::FileSystem& fs, const std::string& archive, int first, int last);

}  // namespace cli

#endif  // VASTOR_CLI_RUN_SUMMARY_H_
