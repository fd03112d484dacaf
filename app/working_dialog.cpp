#include "app/working_dialog.h"

#include <QCloseEvent>
#include <QScreen>
#include <QShowEvent>

#include "app/control_align.h"

namespace app {

QPointer<TdgWorking> dgWorking;

TdgWorking::TdgWorking(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setupUi(this);
  ApplyAlignment(this);
}

// Centred on the screen whenever it is shown.
void TdgWorking::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  move(screen()->availableGeometry().center() - rect().center());
}

// The window has no border icons, so nothing closes it but the job that
// frees it; a window manager that draws a close box anyway (openbox does for
// every titled window) must not hide the progress of a running job.
void TdgWorking::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace app
