// Moving the files of a staging directory over the live tables as one set:
// every table is checked, then every restored copy and a copy of every table
// it replaces are made beside the tables, and only then is each put in
// place. A failure on the way puts back what was already replaced, so the
// tables are either all as they were or all restored.
#include <memory>
#include <string>
#include <vector>

#include "app/restore_job.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace app {
namespace {

constexpr int kEveryFile = platform::kFaReadOnly | platform::kFaHidden | platform::kFaSysFile |
                           platform::kFaArchive;  // mask 39
constexpr int kCopyBlock = 8192;
constexpr char kTempPrefix[] = "~VB";

// One staged file on its way to its table.
struct StagedMove {
  std::string source;       // in the staging directory
  std::string destination;  // the live table
  bool replaces = false;    // a live table of that name exists
  std::string fresh;        // beside the table: the restored bytes
  std::string old;          // beside the table: the live table's bytes
  bool moved = false;       // the restored file is in the table's place
  bool renamed = false;     // it got there by renaming the staged file
};

// Removes a temporary file unless it has been put in place.
class TempFileRemover {
 public:
  TempFileRemover(platform::FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  ~TempFileRemover() {
    if (!path_.empty()) (void)fs_.DeleteFile(path_);
  }
  TempFileRemover(const TempFileRemover&) = delete;
  TempFileRemover& operator=(const TempFileRemover&) = delete;
  void Release() { path_.clear(); }

 private:
  platform::FileSystem& fs_;
  std::string path_;
};

// Copies source, with its date, into a new temporary beside table and
// returns the temporary's path. A failure names the table: the user knows
// nothing of the temporary, which is gone by the time the error is shown.
std::string CopyBeside(platform::FileSystem& fs, const std::string& source,
                       const std::string& table) {
  const std::unique_ptr<platform::FileStream> input = fs.Open(source, platform::OpenMode::kRead);
  const std::string temp = fs.CreateTempFile(platform::ExtractFilePath(table), kTempPrefix);
  if (temp.empty()) throw platform::EFCreateError(table);
  TempFileRemover remover(fs, temp);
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
  output.reset();
  remover.Release();
  return temp;
}

// Why a table of these attributes (-1: none there) cannot take a restored
// file, before anything is changed; empty when it can.
std::string WhyNotReplaceable(int attributes) {
  if (attributes == -1) return "";
  if ((attributes & platform::kFaDirectory) != 0) return "a directory of that name exists";
  if ((attributes & platform::kFaReadOnly) != 0) return "the file is read-only";
  return "";
}

// Puts the restored copy beside the table in the table's place.
void PutFreshInPlace(platform::FileSystem& fs, StagedMove& move) {
  if (const platform::Status replaced = fs.ReplaceFile(move.fresh, move.destination);
      !replaced.ok()) {
    throw platform::EFCreateError(move.destination, replaced.reason(), replaced.kind());
  }
  move.fresh.clear();
  move.moved = true;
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
  }

  // Whatever goes wrong from here on: the temporaries go, the tables
  // already replaced are put back.
  auto undo = [&] {
    for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
      if (move->moved && move->replaces) {
        if (fs().ReplaceFile(move->old, move->destination).ok()) {
          move->old.clear();
        } else {
          not_put_back_.emplace_back(move->destination, move->old);
        }
      } else if (move->moved) {
        const bool back = move->renamed && fs().RenameFile(move->destination, move->source).ok();
        if (!back && !fs().DeleteFile(move->destination).ok()) {
          not_put_back_.emplace_back(move->destination, "");
        }
      }
      if (!move->fresh.empty() && !move->moved) (void)fs().DeleteFile(move->fresh);
      // An old copy not put back holds the only old bytes of its table.
      if (!move->old.empty() && !move->moved) (void)fs().DeleteFile(move->old);
    }
  };

  StagedMove* current = nullptr;
  try {
    // The restored copy and a copy of the live table, beside the table.
    for (StagedMove& move : moves) {
      current = &move;
      const int attributes = fs().GetAttributes(move.source);
      if (attributes == -1) continue;  // gone: passed over
      if ((attributes & platform::kFaReadOnly) != 0) {
        (void)fs().SetAttributes(move.source, attributes & ~platform::kFaReadOnly);
      }
      if (!move.replaces) continue;
      move.fresh = CopyBeside(fs(), move.source, move.destination);
      move.old = CopyBeside(fs(), move.destination, move.destination);
    }
    // Into place, each in one step.
    for (StagedMove& move : moves) {
      current = &move;
      if (move.replaces) {
        if (!move.fresh.empty()) PutFreshInPlace(fs(), move);
      } else if (fs().RenameFile(move.source, move.destination).ok()) {
        move.moved = move.renamed = true;
      } else if (fs().FileExists(move.source)) {
        move.fresh = CopyBeside(fs(), move.source, move.destination);
        PutFreshInPlace(fs(), move);
      }
    }
  } catch (...) {
    if (current != nullptr) move_failed_table_ = current->destination;
    undo();
    throw;
  }

  // Done: the staged files and the old copies go. A file left behind is
  // emptied out of the staging directory with the next restore.
  for (const StagedMove& move : moves) {
    if (!move.renamed) (void)fs().DeleteFile(move.source);
    if (!move.old.empty()) (void)fs().DeleteFile(move.old);
  }
}

}  // namespace app
