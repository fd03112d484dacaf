// The restore job behind "Spustiť" on the restore page: the archive of alias
// "Data" and then, when the user agrees, that of "Ciselniky" are unpacked
// into their staging directories and moved over the live tables; then the
// program ends.
#ifndef VASTOR_APP_RESTORE_JOB_H_
#define VASTOR_APP_RESTORE_JOB_H_

#include <cstdint>
#include <string>
#include <vector>

#include "app/data_set_locator.h"
#include "app/job_context.h"

namespace app {

// The choices of the restore page.
struct RestoreChoice {
  bool from_diskette = true;  // RadioGroup2: "Z diskety (A:)", else "Z harddisku:"
  std::string directory;      // DirectoryEdit2 as typed (UTF-8)
};

class RestoreJob {
 public:
  // Everything given must outlive the job.
  RestoreJob(const JobContext& context, const DataSetLocator& locator)
      : context_(context), locator_(locator) {}

  // Runs the job, after finishing a move that a crash cut short. Catches
  // nothing but the errors of moving the staged files and of finishing
  // such a move, which it explains itself.
  void Run(const RestoreChoice& choice);

  // The disk-change handler's answer while a restore runs: the next
  // diskette is asked for, not examined.
  bool NeedDisk(uint16_t DiskID);

  // Moves the files of the staging directory over those of the alias
  // directory as one set: every table is checked, complete restored copies
  // are made beside the tables and a journal of them written, then each
  // table is moved aside and its restored copy put in its place. On a
  // failure what was moved is moved back and the error raised; when moving
  // back fails too, the journal stays for FinishInterruptedMove.
  void MoveStagedFiles(const std::string& StagingDir, const std::string& AliasDir);

  // What FinishInterruptedMove found and did.
  enum class InterruptedMove {
    kNone,        // no move had been interrupted
    kRolledBack,  // one was, before any table changed: the tables are as before
    kFinished,    // one was, and every table now holds its restored bytes
  };
  // Finishes a move into AliasDir that a crash cut short, by its journal,
  // and removes the temporaries a move left there. Raises the file system's
  // errors; the journal then stays.
  InterruptedMove FinishInterruptedMove(const std::string& AliasDir);

  // FinishInterruptedMove for the directory of each alias, telling the user
  // of what it did. False, after saying why, when a move could not be
  // finished: no restore may start then.
  bool FinishInterruptedMoves();

 private:
  platform::FileSystem& fs() const { return context_.fs; }
  platform::MessageBoxes& boxes() const { return context_.boxes; }
  ProgressView& progress() const { return context_.progress; }
  MainWindowControl& window() const { return context_.window; }

  // True, after saying so, when the staging directory still holds files
  // that could not be cleared.
  bool StagingHoldsLeftovers(const std::string& staging);
  // What unpacking an archive came to.
  enum class Unpacked {
    kComplete,  // every file arrived, or the user goes on with a damaged file
    kFailed,    // the general failure message is due
    kRefused,   // said why, and the staged files are gone
  };
  Unpacked RestoreInto(const std::string& archive, const std::string& staging, bool from_diskette);
  // Removes the files of the staging directory.
  void RemoveStagedFiles(const std::string& staging);
  // MoveStagedFiles; false, after saying why, when it failed.
  bool MoveIntoPlace(const std::string& staging, const std::string& alias_dir);
  // Notes that the archive does not hold what its header announces.
  void BackupFile1RestoreNotice(platform::TObject* Sender, const std::string& StoredName,
                                const std::string& Filename, engine::TRestoreNotice Notice,
                                const std::string& Detail);

  JobContext context_;
  const DataSetLocator& locator_;
  // The archive being restored does not hold what its header announces.
  bool counts_differ_ = false;
  // Of the last MoveStagedFiles that failed: the table it failed on (the
  // alias directory when it failed on the journal), and each table it could
  // not put back.
  std::string move_failed_table_;
  std::vector<std::string> not_put_back_;
};

}  // namespace app

#endif  // VASTOR_APP_RESTORE_JOB_H_
