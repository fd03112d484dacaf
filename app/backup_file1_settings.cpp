#include "app/backup_file1_settings.h"

namespace app {

void LoadBackupFile1Settings(engine::TBackupFile& BackupFile1) {
  BackupFile1.SetName("BackupFile1");
  BackupFile1.SetVersion("3.00");
  BackupFile1.SetBackupTitle("Vastor");
  BackupFile1.SetBackupMode(engine::bmAll);
  BackupFile1.SetCompressionLevel(engine::clMax);
  BackupFile1.SetRestoreMode(engine::rmAll);
  BackupFile1.SetMaxSize(0);
  BackupFile1.SetSetArchiveFlag(false);
  BackupFile1.SetRestoreFullPath(false);
  BackupFile1.SetSaveFileID(false);
  // Not a saved value: chunks are compressed and inflated on every core
  // while the window's thread reads, writes and shows progress.
  BackupFile1.SetThreads(0);
}

}  // namespace app
