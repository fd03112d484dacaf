// TdgWorking: the progress window a running job shows, with its animation,
// the job's text (Label2), the file count (Label3), the current file (Label1)
// and the percentage bar. Its design-time values are in working_dialog.ui;
// it has no handlers of its own.
#ifndef VASTOR_APP_WORKING_DIALOG_H_
#define VASTOR_APP_WORKING_DIALOG_H_

#include <QPointer>
#include <QWidget>

#include "ui_working_dialog.h"

namespace app {

class TdgWorking : public QWidget, public Ui::TdgWorking {
  Q_OBJECT

 public:
  // A window of its own (no border icons, sizeable) owned by owner, hidden.
  explicit TdgWorking(QWidget* owner);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

// The progress window of the running job (at start the hidden one created
// with the main window); the engine's handlers reach the window only through
// it. Null once that window has been freed.
extern QPointer<TdgWorking> dgWorking;

}  // namespace app

#endif  // VASTOR_APP_WORKING_DIALOG_H_
