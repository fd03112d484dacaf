// Moving the files of a staging directory over the live tables as one set.
// Every table is checked; then a complete restored copy of each is made and
// flushed beside its table, and a journal naming them is flushed; only then
// is each table moved aside and its restored copy renamed into its place. A
// failure on the way moves back what was already moved, so the tables keep
// their old bytes and times; a crash leaves the journal, by which the next
// start finishes the move. Either way the tables are all old or all restored.
#include <memory>
#include <string>
#include <vector>

#include "app/move_journal.h"
#include "app/restore_job.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace app {
namespace {

constexpr int kEveryFile = platform::kFaReadOnly | platform::kFaHidden | platform::kFaSysFile |
                           platform::kFaArchive;  // mask 39
constexpr int kCopyBlock = 8192;
constexpr char kTempPrefix[] = "~VB";
// The names CreateTempFile gives with that prefix.
constexpr char kTempPattern[] = "~VB*.TMP";

// One staged file on its way to its table.
struct StagedMove {
  std::string source;       // in the staging directory
  std::string destination;  // the live table
  bool replaces = false;    // a live table of that name exists
  std::string fresh;        // beside the table: the restored bytes
  std::string old;          // beside the table: where the live table is moved aside
  bool set_aside = false;   // the live table is at old
  bool moved = false;       // the restored copy is in the table's place
};

void Flush(platform::FileSystem& fs, const std::string& path) {
  if (const platform::Status flushed = fs.FlushFile(path); !flushed.ok()) {
    throw platform::EWriteError(flushed.reason(), flushed.kind());
  }
}

// A new empty temporary beside table. A failure names the table: the user
// knows nothing of the temporary.
std::string NewTempBeside(platform::FileSystem& fs, const std::string& table) {
  const std::string temp = fs.CreateTempFile(platform::ExtractFilePath(table), kTempPrefix);
  if (temp.empty()) throw platform::EFCreateError(table);
  return temp;
}

// Copies source, with its date, into the temporary beside table and writes
// it through to the disk.
void CopyInto(platform::FileSystem& fs, const std::string& source, const std::string& temp,
              const std::string& table) {
  {
    const std::unique_ptr<platform::FileStream> input = fs.Open(source, platform::OpenMode::kRead);
    std::unique_ptr<platform::FileStream> output;
    try {
      output = fs.Open(temp, platform::OpenMode::kCreate);
    } catch (const platform::EFCreateError& error) {
      throw platform::EFCreateError(table, error.Reason(), error.Kind());
    }
    char block[kCopyBlock];
    int64_t copied = 0;
    for (int64_t count; (count = input->Read(block, kCopyBlock)) > 0; copied += count) {
      output->WriteBuffer(block, count);
    }
    // Read gives 0 at the end and on an error alike.
    if (copied != input->Size()) throw platform::EReadError();
    (void)output->SetDate(input->GetDate());
  }
  Flush(fs, temp);
}

// Why a table of these attributes (-1: none there) cannot take a restored
// file, before anything is changed; empty when it can.
std::string WhyNotReplaceable(int attributes) {
  if (attributes == -1) return "";
  if ((attributes & platform::kFaDirectory) != 0) return "a directory of that name exists";
  if ((attributes & platform::kFaReadOnly) != 0) return "the file is read-only";
  return "";
}

// Puts from in to's place and writes the rename through to the disk; false
// when either fails.
bool ReplaceDurably(platform::FileSystem& fs, const std::string& from, const std::string& to) {
  return fs.ReplaceFile(from, to).ok() && fs.FlushFile(to).ok();
}

// Puts from in to's place; a failure names the table.
void Replace(platform::FileSystem& fs, const std::string& from, const std::string& to,
             const std::string& table) {
  if (const platform::Status replaced = fs.ReplaceFile(from, to); !replaced.ok()) {
    throw platform::EFCreateError(table, replaced.reason(), replaced.kind());
  }
}

std::string JournalPath(const std::string& alias_dir) {
  return alias_dir + "\\" + kMoveJournalName;
}

// Temporaries that no journal names any more: left by a move that failed
// before its journal was written, or by a clean-up that failed. One that
// cannot be removed is tried again with the next move.
void RemoveTemporaries(platform::FileSystem& fs, const std::string& alias_dir) {
  for (const platform::SearchRec& found :
       fs.FindFiles(alias_dir + "\\" + kTempPattern, kEveryFile)) {
    (void)fs.DeleteFile(alias_dir + "\\" + found.Name);
  }
}

}  // namespace

void RestoreJob::MoveStagedFiles(const std::string& StagingDir, const std::string& AliasDir) {
  move_failed_table_.clear();
  not_put_back_.clear();
  std::vector<StagedMove> moves;
  for (const platform::SearchRec& entry : fs().FindFiles(StagingDir + "\\*.*", kEveryFile)) {
    StagedMove move;
    move.source = StagingDir + "\\" + entry.Name;
    move.destination = AliasDir + "\\" + entry.Name;
    moves.push_back(std::move(move));
  }

  // Every table is looked at before any is touched.
  for (StagedMove& move : moves) {
    const int attributes = fs().GetAttributes(move.destination);
    const std::string why = WhyNotReplaceable(attributes);
    if (!why.empty()) {
      move_failed_table_ = move.destination;
      throw platform::EFCreateError(move.destination, why,
                                    (attributes & platform::kFaReadOnly) != 0
                                        ? platform::FailureKind::kReadOnly
                                        : platform::FailureKind::kOther);
    }
    move.replaces = attributes != -1;
    // The restored table takes the name as the table spelt it: the staged
    // name may differ in case, and the table is gone from its name a while.
    if (move.replaces) {
      const std::vector<platform::SearchRec> found =
          fs().FindFiles(move.destination, platform::kFaAnyFile);
      if (!found.empty()) move.destination = AliasDir + "\\" + found[0].Name;
    }
  }

  StagedMove* current = nullptr;
  bool journal_begun = false;
  try {
    // The restored copies, complete and on the disk, beside the tables.
    std::vector<JournalEntry> journal;
    for (StagedMove& move : moves) {
      current = &move;
      const int attributes = fs().GetAttributes(move.source);
      if (attributes == -1) continue;  // gone: passed over
      if ((attributes & platform::kFaReadOnly) != 0) {
        (void)fs().SetAttributes(move.source, attributes & ~platform::kFaReadOnly);
      }
      move.fresh = NewTempBeside(fs(), move.destination);
      CopyInto(fs(), move.source, move.fresh, move.destination);
      if (move.replaces) move.old = NewTempBeside(fs(), move.destination);
      journal.push_back({platform::ExtractFileName(move.destination),
                         platform::ExtractFileName(move.fresh),
                         move.old.empty() ? "" : platform::ExtractFileName(move.old)});
    }
    if (journal.empty()) return;
    current = nullptr;
    journal_begun = true;
    try {
      WriteMoveJournal(fs(), AliasDir, journal);
    } catch (const platform::Exception& error) {
      // The user knows the directory, not the journal's name.
      throw platform::EWriteError(platform::ReasonOf(error), platform::KindOf(error));
    }
    // Into place: the live table aside by renaming, so that it keeps its
    // bytes and its exact time, then the restored copy in its place.
    for (StagedMove& move : moves) {
      if (move.fresh.empty()) continue;
      current = &move;
      if (move.replaces) {
        Replace(fs(), move.destination, move.old, move.destination);
        move.set_aside = true;
        Flush(fs(), move.old);
      }
      Replace(fs(), move.fresh, move.destination, move.destination);
      move.moved = true;
      Flush(fs(), move.destination);
    }
  } catch (...) {
    move_failed_table_ = current != nullptr ? current->destination : AliasDir;
    // Each step back undoes one step of the move, so that a journal that
    // stays describes the tables still: the next start finishes the move.
    bool back = true;
    for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
      const bool undone = (!move->moved || ReplaceDurably(fs(), move->destination, move->fresh)) &&
                          (!move->set_aside || ReplaceDurably(fs(), move->old, move->destination));
      if (!undone) {
        back = false;
        not_put_back_.push_back(move->destination);
      }
    }
    const std::string journal = JournalPath(AliasDir);
    // The temporaries go only once no journal names them.
    if (back && (!journal_begun || fs().DeleteFile(journal).ok() || !fs().FileExists(journal))) {
      for (const StagedMove& move : moves) {
        if (!move.fresh.empty()) (void)fs().DeleteFile(move.fresh);
        if (!move.old.empty()) (void)fs().DeleteFile(move.old);
      }
    }
    throw;
  }

  // Done. A journal that stays finds every restored copy in place at the
  // next start; a staged file that stays is emptied out of the staging
  // directory with the next restore.
  (void)fs().DeleteFile(JournalPath(AliasDir));
  for (const StagedMove& move : moves) {
    (void)fs().DeleteFile(move.source);
    if (!move.old.empty()) (void)fs().DeleteFile(move.old);
  }
}

RestoreJob::InterruptedMove RestoreJob::FinishInterruptedMove(const std::string& AliasDir) {
  InterruptedMove outcome = InterruptedMove::kNone;
  const std::string journal = JournalPath(AliasDir);
  if (fs().FileExists(journal)) {
    const std::optional<std::vector<JournalEntry>> entries = ReadMoveJournal(fs(), AliasDir);
    // A journal cut short was being written: no table had changed yet.
    outcome = entries ? InterruptedMove::kFinished : InterruptedMove::kRolledBack;
    for (const JournalEntry& entry : entries.value_or(std::vector<JournalEntry>())) {
      const std::string fresh = AliasDir + "\\" + entry.fresh;
      if (fs().FileExists(fresh)) {
        const std::string table = AliasDir + "\\" + entry.table;
        Replace(fs(), fresh, table, table);
        Flush(fs(), table);
      }
    }
    if (const platform::Status removed = fs().DeleteFile(journal); !removed.ok()) {
      throw platform::Exception(removed.message());
    }
  }
  RemoveTemporaries(fs(), AliasDir);
  return outcome;
}

}  // namespace app
