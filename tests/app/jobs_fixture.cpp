/*
 * Runs the backup and restore jobs without real windows. Program connects the component's events
 * to the jobs and to RecordingWindows, which logs each call and keeps the resulting state for the
 * tests to check. A click goes through app::RunJob, so errors take the same path as in the window.
 * JobsTest owns the test drives and builds a new Program for each run.
 */
#include "tests/app/jobs_fixture.h"

#include "app/backup_file1_settings.h"
#include "app/guarded_run.h"
#include "app/wipe_guard.h"

namespace app_test {

// Adds an entry and keeps the earlier ones, so a window that was never freed can still be found.
void RecordingWindows::Open(const std::string& doing) {
  log.push_back("open " + doing);
  windows.push_back({doing});
}

void RecordingWindows::StopAnimation() {
  log.push_back("stop animation");
  // Ends the function on failure, so back() is not called on an empty list.
  ASSERT_NE(Current(), nullptr) << "no progress window is open";
  windows.back().animating = false;
}

void RecordingWindows::Free() {
  log.push_back("free");
  if (!windows.empty()) windows.back().freed = true;
}

void RecordingWindows::DisableBackupStart() {
  log.push_back("disable start");
  start_disabled = true;
}

void RecordingWindows::Hide() {
  log.push_back("hide");
  hidden = true;
}

void RecordingWindows::SetRestoring(bool value) {
  log.push_back(value ? "restoring" : "backing up");
  restoring = value;
}

void RecordingWindows::Close() {
  log.push_back("close");
  closed = true;
}

void RecordingWindows::Progress(const std::string& Filename, int Percent) {
  EXPECT_NE(Current(), nullptr) << "a progress event without a progress window";
  // Events with a file name are left out, so the log does not depend on which files are processed.
  if (Filename.empty()) log.push_back("progress " + std::to_string(Percent));
}

// Looks at the last window only; AnyShown goes through them all and also finds an older one left
// open.
const RecordingWindows::ProgressWindow* RecordingWindows::Current() const {
  return windows.empty() || windows.back().freed ? nullptr : &windows.back();
}

bool RecordingWindows::AnyShown() const {
  for (const ProgressWindow& window : windows) {
    if (!window.freed) return true;
  }
  return false;
}

// Members are built in the order of their declaration, so the component, windows, locator and
// diskettes must stay declared before the jobs that use them. The name this->settings means the
// member, which the parameter hides. The windows object is passed twice, once for each of its two
// interfaces.
Program::Program(const platform::Services& services, const platform::Settings& settings)
    : settings(settings),
      BackupFile1(nullptr, &services),
      locator(*services.fs, this->settings),
      diskettes(*services.fs, *services.boxes, app::WipeGuard(this->settings, "/nonexistent-home")),
      backup({BackupFile1, *services.fs, *services.boxes, windows, windows}, locator, diskettes),
      restore({BackupFile1, *services.fs, *services.boxes, windows, windows}, locator),
      boxes_(*services.boxes) {
  app::LoadBackupFile1Settings(BackupFile1);
  BackupFile1.SetOnProgress([this](platform::TObject*, const std::string& name,
                                   engine::TPercentage percent,
                                   bool&) { windows.Progress(name, percent); });
  BackupFile1.SetOnNeedDisk([this](platform::TObject*, uint16_t disk, bool& go_on) {
    // Until a job has set the flag it is empty, and the request goes to the backup job.
    go_on = windows.restoring.value_or(false) ? restore.NeedDisk(disk) : backup.NeedDisk(disk);
  });
  // The window's handler shows the name and leaves the decision alone.
  BackupFile1.SetOnRestoreFile([](platform::TObject*, std::string&, int32_t, bool&) {});
}

void Program::ClickBackup(const app::BackupChoice& choice) {
  app::RunJob(boxes_, windows, windows, [&] { backup.Run(choice); });
}

void Program::ClickRestore(const app::RestoreChoice& choice) {
  app::RunJob(boxes_, windows, windows, [&] { restore.Run(choice); });
}

JobsTest::JobsTest() : services_(drives_.services()) { MakeProgram(drives_.settings()); }

void JobsTest::MakeProgram(const platform::Settings& settings) {
  // Destroys the old program before the new one is built; the assignment alone would let both
  // exist for a moment.
  program_.reset();
  program_ = std::make_unique<Program>(services_, settings);
}

void JobsTest::MakeProgram(const platform::Services& services) {
  // Must come first, because the other overload builds the program from services_.
  services_ = services;
  MakeProgram(drives_.settings());
}

std::vector<std::string> JobsTest::BoxTexts() {
  std::vector<std::string> texts;
  for (const platform::ShownBox& box : drives_.boxes().Shown()) texts.push_back(box.text);
  return texts;
}

// Writes nothing through, but still reports a missing file as an error.
platform::Status CachedDrives::FlushFile(const std::string& path) {
  return base().FileExists(path)
             ? platform::Status::Ok()
             : platform::Status::Error(platform::kErrorFileNotFound, path + ": not found");
}

}  // namespace app_test
