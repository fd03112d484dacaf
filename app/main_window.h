// TForm1: the main window with its backup page ("Zálohovanie") and restore
// page ("Obnova"), and the archive component BackupFile1 that both jobs
// drive. Its controls and their design-time values are in main_window.ui;
// those of BackupFile1 are set by LoadBackupFile1Settings.
//
// The jobs, the data-set locator and the diskette preparation are classes
// of their own that know nothing of widgets; the window's handlers hand
// them the choices of the page, and the window answers what the jobs do to
// it (MainWindowControl). The jobs run on the window's thread: the engine
// lets Qt process pending events after every chunk, so the progress window
// repaints meanwhile. They catch no exceptions; one that leaves a job is
// shown in the standard error box and the program ends, as the job's last
// step would end it.
#ifndef VASTOR_APP_MAIN_WINDOW_H_
#define VASTOR_APP_MAIN_WINDOW_H_

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "app/backup_job.h"
#include "app/data_set_locator.h"
#include "app/diskette.h"
#include "app/main_window_control.h"
#include "app/progress_windows.h"
#include "app/restore_job.h"
#include "engine/backup_file.h"
#include "platform/services.h"
#include "platform/settings.h"

namespace Ui {
class TForm1;
}  // namespace Ui

namespace app {

class TForm1 : public QWidget, private MainWindowControl {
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

  // Finishes or undoes a move of restored tables that the end of an earlier
  // run cut short, telling the user which; called once the window shows.
  void FinishInterruptedRestore();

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

 signals:
  // The window has closed: the program ends.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // What the jobs do to this window.
  void DisableBackupStart() override;
  void Hide() override;
  void SetRestoring(bool restoring) override;
  void Close() override;

  platform::MessageBoxes& boxes() const { return *services_.boxes; }

  void LoadBackupFile1();
  // Runs a control's handler, showing an exception that leaves it.
  void RunHandler(void (TForm1::*handler)(QObject*), QObject* sender);
  // Runs a job's handler; after an exception has been shown, ends the
  // program.
  void StartJob(void (TForm1::*job)(QObject*), QObject* sender);

  platform::Services services_;
  platform::Settings settings_;
  std::unique_ptr<Ui::TForm1> ui_;
  ProgressWindows progress_windows_;
  DataSetLocator locator_;
  DiskettePreparation diskettes_;
  BackupJob backup_job_;
  RestoreJob restore_job_;
  bool shown_ = false;
};

// The main window for the whole run.
extern TForm1* Form1;

}  // namespace app

#endif  // VASTOR_APP_MAIN_WINDOW_H_
