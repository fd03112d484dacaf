/*
 * Builds and prints the line that ends a run, and adds up the volume sizes that go into it. Print
 * settles failures of standard output first, then has Line put the text together from the totals
 * and the time since the object was made. VolumeBytes is separate: a command calls it beforehand
 * and stores the result in archive_bytes.
 */
#include "cli/run_summary.h"

#include <cstdio>

#include "cli/standard_output.h"
#include "engine/format.h"
#include "platform/errors.h"

namespace cli {
namespace {

std::string Count(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string RunSummary::Line(const std::string& done, const RunTotals& totals) const {
  std::string line = done + " " + Count(totals.files, "file", "files") + ":";
  const int64_t in = totals.reads_archive ? totals.archive_bytes : totals.file_bytes;
  const int64_t out = totals.reads_archive ? totals.file_bytes : totals.archive_bytes;
  if (in >= 0) line += " " + Count(in, "byte", "bytes") + " in";
  if (out >= 0) {
    line += std::string(in >= 0 ? "," : "") + " " + Count(out, "byte", "bytes") + " out";
  }
  // The test for more than 0 file bytes also prevents a division by zero. 500 archive bytes for
  // 2000 file bytes give " (25.0%)".
  if (totals.whole && totals.archive_bytes >= 0 && totals.file_bytes > 0) {
    char ratio[32];
    std::snprintf(
        ratio, sizeof ratio, " (%.1f%%)",
        100.0 * static_cast<double>(totals.archive_bytes) / static_cast<double>(totals.file_bytes));
    line += ratio;
  }
  if (totals.volumes > 0) line += ", " + Count(totals.volumes, "volume", "volumes");
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, ", %.2f s", elapsed.count());
  return line + seconds;
}

void RunSummary::Print(bool quiet, const std::string& done, const RunTotals& totals) const {
  // A failure of standard output is told before the line that ends the run.
  TellOutFailure();
  if (quiet) return;
  std::fprintf(stderr, "%s\n", Line(done, totals).c_str());
  std::fflush(stderr);
}

int64_t VolumeBytes(platform::FileSystem& fs, const std::string& archive, int first, int last) {
  int64_t bytes = 0;
  for (int number = first; number <= last; ++number) {
    // The first volume keeps the name the caller gave, whatever its number.
    const std::string name = number == first ? archive : engine::VolumeFileName(archive, number);
    try {
      if (fs.FileExists(name)) bytes += fs.Open(name, platform::OpenMode::kRead)->Size();
    } catch (const platform::Exception&) {
      // A volume that cannot be opened any more adds nothing.
    }
  }
  return bytes;
}

}  // namespace cli
