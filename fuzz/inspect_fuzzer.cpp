// The archive inspector (bck list, bck test) on the input as an archive:
// read from a memory stream, and as volume files (the input cut at each
// fuzz::kVolumeMark). Besides ASan and UBSan: the walk never raises; over
// the volume files, with chunks inflated ahead on workers it tells exactly
// what it tells with one thread; and what it tells adds up: the summary
// counts every problem and mismatch it told, its bytes are those of the
// entries, and each entry's size is the data it handed out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/reader/archive_inspector.h"
#include "fuzz/sandbox.h"
#include "platform/stream.h"

namespace {

// All that one walk told, in order, as text, and its own sums.
struct Told {
  std::string text;
  int64_t problems = 0;
  int64_t mismatches = 0;
  int64_t entry_bytes = 0;
  int64_t data_bytes = 0;  // of the entry being walked
};

engine::InspectionCallbacks Recorder(Told& told) {
  engine::InspectionCallbacks callbacks;
  callbacks.header = [&told](const engine::InspectedHeader& header) {
    told.text += "header " + std::to_string(header.title.size()) + " " +
                 std::to_string(header.total_size) + " " + std::to_string(header.file_count) + "\n";
  };
  callbacks.volume = [&told](int number, const std::string& name) {
    told.text += "volume " + std::to_string(number) + " " + name + "\n";
  };
  callbacks.data = [&told](const uint8_t*, size_t count) {
    told.data_bytes += static_cast<int64_t>(count);
  };
  callbacks.entry = [&told](const engine::InspectedEntry& entry) {
    if (entry.size != told.data_bytes) fuzz::Fail("an entry's size is not the data handed out");
    told.data_bytes = 0;
    told.entry_bytes += entry.size;
    told.text += "entry " + entry.name + " " + std::to_string(entry.size) + " " +
                 std::to_string(entry.first_volume) + "-" + std::to_string(entry.last_volume) +
                 "\n";
  };
  callbacks.problem = [&told](const engine::ArchiveProblem& problem) {
    ++told.problems;
    told.text += "problem " + std::to_string(problem.volume) + " " + problem.entry + ": " +
                 problem.what + "\n";
  };
  callbacks.mismatch = [&told](const engine::ArchiveProblem& problem) {
    told.mismatches += problem.count;
    told.text += "mismatch " + problem.entry + ": " + problem.what + "\n";
  };
  callbacks.note = [&told](const engine::ArchiveProblem& problem) {
    told.text += "note " + problem.what + "\n";
  };
  return callbacks;
}

void Check(const engine::InspectionSummary& summary, const Told& told) {
  if (summary.problems != told.problems) fuzz::Fail("problems told and counted differ");
  if (summary.mismatches != told.mismatches) fuzz::Fail("mismatches told and counted differ");
  if (summary.bytes != told.entry_bytes) fuzz::Fail("the bytes are not those of the entries");
}

// Walks the archive with threads and checks what it told; gives the text.
template <typename Archive>
std::string Walk(platform::FileSystem& fs, Archive& archive, int threads) {
  engine::ArchiveInspector inspector(fs);
  inspector.SetThreads(threads);
  Told told;
  const engine::InspectionSummary summary = inspector.Inspect(archive, Recorder(told));
  Check(summary, told);
  return told.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Sandbox& sandbox = fuzz::Sandbox::Get();
  platform::FileSystem& fs = sandbox.drives().fs();
  platform::MemoryStream stream(std::vector<uint8_t>(data, data + size));
  Walk(fs, stream, 1);
  const std::string first = sandbox.PutVolumes(data, size);
  if (Walk(fs, first, 1) != Walk(fs, first, 2)) fuzz::Fail("workers change what is told");
  sandbox.RemoveVolumes();
  // The walk writes nothing: with the volumes gone, the drives are as they were.
  sandbox.CheckAndClear("A:\\");
  return 0;
}
