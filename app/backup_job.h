// The backup job behind "Spustiť" on the backup page: the table files of
// alias "Data" and, when asked for, of "Ciselniky", each into an archive on
// diskettes in drive A: or in a directory; then the program ends.
#ifndef VASTOR_APP_BACKUP_JOB_H_
#define VASTOR_APP_BACKUP_JOB_H_

#include <cstdint>
#include <string>
#include <vector>

#include "app/data_set_locator.h"
#include "app/diskette.h"
#include "app/job_context.h"

namespace app {

// The choices of the backup page.
struct BackupChoice {
  bool to_diskette = true;       // RadioGroup1: "Na disketu (A:)", else "Na harddisk"
  std::string directory;         // DirectoryEdit1 as typed (UTF-8)
  bool with_code_lists = false;  // rgTyp: "s číselníkmi"
};

class BackupJob {
 public:
  // Everything given must outlive the job.
  BackupJob(const JobContext& context, const DataSetLocator& locator,
            DiskettePreparation& diskettes)
      : context_(context), locator_(locator), diskettes_(diskettes) {}

  // Runs the job. A diskette that cannot be erased ends it with the failure
  // box; an error of the locator leaves it where it happened.
  void Run(const BackupChoice& choice);

  // The disk-change handler's answer while a backup runs: the volume just
  // closed is recorded, the next diskette asked for and checked.
  bool NeedDisk(uint16_t DiskID);

 private:
  platform::FileSystem& fs() const { return context_.fs; }
  platform::MessageBoxes& boxes() const { return context_.boxes; }
  ProgressView& progress() const { return context_.progress; }
  MainWindowControl& window() const { return context_.window; }

  // One archive of an alias: from the file list to the count box.
  void BackupAlias(const std::string& alias, const std::string& archive);
  // The diskette check. When erasing the diskette fails, keeps why in
  // wipe_failure_ and returns false.
  bool DisketteReady();
  // The box that tells that the backup is not complete, with why (UTF-8).
  void ShowIncomplete(const std::string& why);
  // Collects the files a backup leaves out or has trouble with, for the
  // closing box.
  void BackupFile1BackupNotice(platform::TObject* Sender, const std::string& Filename,
                               engine::TBackupNotice Notice, const std::string& Detail);

  JobContext context_;
  const DataSetLocator& locator_;
  DiskettePreparation& diskettes_;
  // What the running backup leaves out, a line (UTF-8) for each file.
  std::vector<std::string> left_out_;
  // Files it stored that changed while they were read, or whose archive
  // attribute stayed set, a line (UTF-8) for each.
  std::vector<std::string> troubled_;
  // Why the diskette could not be erased (UTF-8); empty when it could.
  std::string wipe_failure_;
  // The archive being written and its current volume number.
  std::string archive_;
  int volume_ = 1;
};

}  // namespace app

#endif  // VASTOR_APP_BACKUP_JOB_H_
