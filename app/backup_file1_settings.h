// The settings of the main window's archive component BackupFile1, apart
// from its event handlers, which are the window's.
#ifndef VASTOR_APP_BACKUP_FILE1_SETTINGS_H_
#define VASTOR_APP_BACKUP_FILE1_SETTINGS_H_

#include "engine/backup_file.h"

namespace app {

// The design-time values, in the order they are saved, and the number of
// threads, a run-time value.
void LoadBackupFile1Settings(engine::TBackupFile& BackupFile1);

}  // namespace app

#endif  // VASTOR_APP_BACKUP_FILE1_SETTINGS_H_
