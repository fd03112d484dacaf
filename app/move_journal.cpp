// One line per table, its three names apart by tabs (no file name holds a
// tab), and a last line of its own that shows the journal complete.
#include "app/move_journal.h"

#include <memory>

#include "platform/errors.h"

namespace app {
namespace {

constexpr char kEndLine[] = "*";
constexpr int kReadBlock = 4096;

std::string JournalPath(const std::string& alias_dir) {
  return alias_dir + "\\" + kMoveJournalName;
}

// The entry of one line; nullopt for a line that is not one.
std::optional<JournalEntry> ParseLine(const std::string& line) {
  const size_t first = line.find('\t');
  if (first == std::string::npos) return std::nullopt;
  const size_t second = line.find('\t', first + 1);
  if (second == std::string::npos) return std::nullopt;
  JournalEntry entry{line.substr(0, first), line.substr(first + 1, second - first - 1),
                     line.substr(second + 1)};
  if (entry.table.empty() || entry.fresh.empty()) return std::nullopt;
  return entry;
}

}  // namespace

void WriteMoveJournal(platform::FileSystem& fs, const std::string& alias_dir,
                      const std::vector<JournalEntry>& entries) {
  const std::string path = JournalPath(alias_dir);
  {
    const std::unique_ptr<platform::FileStream> journal =
        fs.Open(path, platform::OpenMode::kCreate);
    for (const JournalEntry& entry : entries) {
      const std::string line = entry.table + "\t" + entry.fresh + "\t" + entry.old + "\n";
      journal->WriteBuffer(line.data(), static_cast<int64_t>(line.size()));
    }
    const std::string end = std::string(kEndLine) + "\n";
    journal->WriteBuffer(end.data(), static_cast<int64_t>(end.size()));
  }
  if (const platform::Status flushed = fs.FlushFile(path); !flushed.ok()) {
    throw platform::EWriteError(flushed.reason());
  }
}

std::optional<std::vector<JournalEntry>> ReadMoveJournal(platform::FileSystem& fs,
                                                         const std::string& alias_dir) {
  const std::unique_ptr<platform::FileStream> journal =
      fs.Open(JournalPath(alias_dir), platform::OpenMode::kRead);
  std::vector<JournalEntry> entries;
  std::string line;
  bool complete = false;
  char block[kReadBlock];
  int64_t read = 0;
  for (int64_t count; (count = journal->Read(block, kReadBlock)) > 0; read += count) {
    for (int64_t i = 0; i < count; ++i) {
      if (block[i] != '\n') {
        line += block[i];
        continue;
      }
      // A line after the last one would be a journal of another kind.
      if (complete) return std::nullopt;
      if (line == kEndLine) {
        complete = true;
      } else if (const std::optional<JournalEntry> entry = ParseLine(line)) {
        entries.push_back(*entry);
      } else {
        return std::nullopt;
      }
      line.clear();
    }
  }
  // Read gives 0 at the end and on an error alike.
  if (read != journal->Size()) throw platform::EReadError(journal->FailureReason());
  if (!complete || !line.empty()) return std::nullopt;
  return entries;
}

}  // namespace app
