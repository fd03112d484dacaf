// What a job does to the main window. TForm1 answers it; the jobs know only
// this.
#ifndef VASTOR_APP_MAIN_WINDOW_CONTROL_H_
#define VASTOR_APP_MAIN_WINDOW_CONTROL_H_

namespace app {

class MainWindowControl {
 public:
  virtual ~MainWindowControl() = default;

  // The backup page's start button no longer reacts.
  virtual void DisableBackupStart() = 0;
  // Hides the main window, so that no second job can start meanwhile.
  virtual void Hide() = 0;
  // The flag Restoring, which tells the disk-change handler which job runs.
  virtual void SetRestoring(bool restoring) = 0;
  // Closes the main window: the program ends.
  virtual void Close() = 0;
};

}  // namespace app

#endif  // VASTOR_APP_MAIN_WINDOW_CONTROL_H_
