// The jobs of the program on a pair of test drives, without a window or an
// application object: boxes are answered by ScriptedMessageBoxes, and what
// the jobs do to the progress window and the main window is recorded.
#ifndef VASTOR_TESTS_APP_JOBS_FIXTURE_H_
#define VASTOR_TESTS_APP_JOBS_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/backup_job.h"
#include "app/data_set_locator.h"
#include "app/diskette.h"
#include "app/main_window_control.h"
#include "app/progress_view.h"
#include "app/restore_job.h"
#include "engine/backup_file.h"
#include "platform/scripted_message_boxes.h"
#include "platform/testing/forwarding_file_system.h"
#include "tests/app/test_tables.h"
#include "tests/support/status_assertions.h"
#include "tests/support/test_drives.h"

namespace app_test {

// The progress windows and the main window as the jobs see them. Every call
// is logged in order, together with the progress events that carry no file
// name (those that begin and end an operation).
class RecordingWindows final : public app::ProgressView, public app::MainWindowControl {
 public:
  struct ProgressWindow {
    std::string doing;
    bool animating = true;
    bool freed = false;
  };

  void Open(const std::string& doing) override;
  void StopAnimation() override;
  void Free() override;
  void DisableBackupStart() override;
  void Hide() override;
  void SetRestoring(bool restoring) override;
  void Close() override;
  // What the main window's progress handler is given.
  void Progress(const std::string& Filename, int Percent);

  // The window opened last, unless it has been freed.
  const ProgressWindow* Current() const;
  bool AnyShown() const;

  std::vector<std::string> log;
  std::vector<ProgressWindow> windows;
  bool start_disabled = false;
  bool hidden = false;
  bool closed = false;
  std::optional<bool> restoring;  // the flag Restoring, once a job has set it
};

// What one run of the program holds apart from its windows: the component
// with the main window's settings and its events handled as the main window
// handles them, the locator, the diskette preparation and the two jobs.
class Program {
 public:
  Program(const platform::Services& services, const platform::Settings& settings);

  // A press of a start button with the page's choices: the job runs as the
  // window runs it, an error shown and the program ended.
  void ClickBackup(const app::BackupChoice& choice);
  void ClickRestore(const app::RestoreChoice& choice);

  platform::Settings settings;
  engine::TBackupFile BackupFile1;
  RecordingWindows windows;
  app::DataSetLocator locator;
  app::DiskettePreparation diskettes;
  app::BackupJob backup;
  app::RestoreJob restore;

 private:
  platform::MessageBoxes& boxes_;
};

// The test drives with flushes that stop at the host's cache: what a flush
// writes through cannot be seen without a power cut, and tests that move
// tables hundreds of times would wait for the disk.
class CachedDrives final : public platform::testing::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  platform::Status FlushFile(const std::string& path) override;
};

class JobsTest : public ::testing::Test {
 protected:
  JobsTest();

  platform::FileSystem& fs() { return *services_.fs; }
  platform::ScriptedMessageBoxes& boxes() { return drives_.boxes(); }
  Program& program() { return *program_; }
  RecordingWindows& windows() { return program_->windows; }

  // A new run of the program on these services and settings (the drives'
  // own by default).
  void MakeProgram(const platform::Settings& settings);
  void MakeProgram(const platform::Services& services);
  // The texts of the boxes shown so far, in order.
  std::vector<std::string> BoxTexts();
  // The main window has closed (the program would end).
  bool Closed() const { return program_->windows.closed; }

  test_support::TestDrives drives_;
  platform::Services services_;
  std::unique_ptr<Program> program_;
};

}  // namespace app_test

#endif  // VASTOR_TESTS_APP_JOBS_FIXTURE_H_
