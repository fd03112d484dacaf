// What every job works with: the archive component, the program's file
// system and message boxes, and the two windows as the jobs see them.
#ifndef VASTOR_APP_JOB_CONTEXT_H_
#define VASTOR_APP_JOB_CONTEXT_H_

#include "app/main_window_control.h"
#include "app/progress_view.h"
#include "engine/backup_file.h"
#include "platform/file_system.h"
#include "platform/message_boxes.h"

namespace app {

struct JobContext {
  engine::TBackupFile& BackupFile1;
  platform::FileSystem& fs;
  platform::MessageBoxes& boxes;
  ProgressView& progress;
  MainWindowControl& window;
};

}  // namespace app

#endif  // VASTOR_APP_JOB_CONTEXT_H_
