#include "app/working_dialog.h"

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

}  // namespace app
