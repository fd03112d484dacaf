// TForm1: the main window with its backup page ("Zálohovanie") and restore
// page ("Obnova"), the archive component BackupFile1 that both jobs drive,
// and the operations the jobs use. Its controls and their design-time values
// are in main_window.ui; those of BackupFile1 are set in LoadBackupFile1.
//
// The jobs run on the window's thread: the engine lets Qt process pending
// events after every chunk, so the progress window repaints meanwhile. They
// catch no exceptions; one that leaves a job is shown in the standard error
// box and the program ends, as the job's last step would end it.
#ifndef VASTOR_APP_MAIN_WINDOW_H_
#define VASTOR_APP_MAIN_WINDOW_H_

#include <QWidget>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/wipe_guard.h"
#include "app/written_volumes.h"
#include "engine/backup_file.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "ui_main_window.h"

namespace app {

class TdgWorking;

class TForm1 : public QWidget, public Ui::TForm1 {
  Q_OBJECT

 public:
  // services: file system, boxes and event loop of the program; settings:
  // the drive map and the alias directories. Both are copied.
  TForm1(const platform::Services& services, const platform::Settings& settings,
         QWidget* parent = nullptr);
  ~TForm1() override;

  engine::TBackupFile BackupFile1;
  // True while a restore job runs; read by the disk-change handler.
  bool Restoring = false;

  // Handlers of the controls.
  void RadioGroup1Click(QObject* Sender);
  void RadioGroup2Click(QObject* Sender);
  void btZalohaClick(QObject* Sender);   // the backup job
  void btRestoreClick(QObject* Sender);  // the restore job

  // Handlers of BackupFile1's events.
  void BackupFile1Progress(platform::TObject* Sender, const std::string& Filename,
                           engine::TPercentage Percent, bool& Continue);
  void BackupFile1NeedDisk(platform::TObject* Sender, uint16_t DiskID, bool& Continue);
  void BackupFile1RestoreFile(platform::TObject* Sender, std::string& Filename, int32_t FA,
                              bool& DoRestore);
  // Collects the files a backup leaves out, for the job's closing box.
  void BackupFile1BackupNotice(platform::TObject* Sender, const std::string& Filename,
                               engine::TBackupNotice Notice, const std::string& Detail);
  // Notes that a restored archive does not hold what its header announces.
  void BackupFile1RestoreNotice(platform::TObject* Sender, const std::string& StoredName,
                                const std::string& Filename, engine::TRestoreNotice Notice,
                                const std::string& Detail);

  // The directory of a database alias, from the settings' [Aliases] as the
  // database engine's parameter line "PATH=..." would give it. Raises
  // platform::Exception naming an alias that is not configured.
  std::string GetAliasPath(const std::string& AliasName);
  // The table files of an alias: every top-level *.db file and the files
  // sharing its name up to the first dot, in search order.
  std::vector<std::string> CollectTableFiles(const std::string& AliasName);
  // The alias directory + "\Restore", created or emptied of its files.
  std::string PrepareStagingDir(const std::string& AliasName);
  // Returns (always true) once drive A: holds an empty diskette, asking to
  // erase one that is not; never offers to erase a volume of this run.
  bool EnsureEmptyDiskette();
  // Moves the files of the staging directory over those of the alias
  // directory as one set: every table is checked, the restored copies and
  // copies of the tables they replace are made beside the tables, then each
  // is put in place in one step. On a failure what was replaced is put back
  // and the error raised; a staged file whose table does not exist yet is
  // renamed into place.
  void MoveStagedFiles(const std::string& StagingDir, const std::string& AliasDir);

 signals:
  // The window has closed: the program ends.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  platform::FileSystem& fs() const { return *services_.fs; }
  platform::MessageBoxes& boxes() const { return *services_.boxes; }

  void LoadBackupFile1();
  // Runs a control's handler, showing an exception that leaves it.
  void RunHandler(void (TForm1::*handler)(QObject*), QObject* sender);
  // Runs a job; after an exception has been shown, ends the program.
  void RunJob(void (TForm1::*job)(QObject*), QObject* sender);

  // A new progress window in dgWorking with Label2 set, shown.
  void ShowProgressWindow(const char* label2);
  void FreeProgressWindow();

  // Backup job: one archive of an alias (steps from the file list to the
  // count box).
  void BackupAlias(const std::string& alias, const std::string& archive);
  // Restore job: true, after saying so, when the staging directory still
  // holds files that could not be cleared.
  bool StagingHoldsLeftovers(const std::string& staging);
  // Restore job: unpacks archive into staging; true when every file arrived
  // and, where the archive does not hold what it announces, the user has
  // chosen to go on all the same.
  bool RestoreInto(const std::string& archive, const std::string& staging, bool from_diskette);
  // Restore job: MoveStagedFiles; false, after saying why, when it failed.
  bool MoveIntoPlace(const std::string& staging, const std::string& alias_dir);

  platform::Services services_;
  platform::Settings settings_;
  WipeGuard wipe_guard_;
  WrittenVolumes written_volumes_;
  // What the last backup left out, a line (UTF-8) for each file.
  std::vector<std::string> left_out_;
  // The last restore's archive does not hold what its header announces.
  bool counts_differ_ = false;
  // Of the last MoveStagedFiles that failed: the table it failed on, and
  // each table it could not put back with the file that holds its old bytes
  // (empty for a table that was not there before).
  std::string move_failed_table_;
  std::vector<std::pair<std::string, std::string>> not_put_back_;
  // The archive the backup job is writing and its current volume number.
  std::string backup_archive_;
  int backup_volume_ = 1;
  bool shown_ = false;
};

// The main window for the whole run.
extern TForm1* Form1;

}  // namespace app

#endif  // VASTOR_APP_MAIN_WINDOW_H_
