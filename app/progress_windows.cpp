/*
 * Opens a job's progress window and keeps it in dgWorking, through which StopAnimation and Free
 * then reach it.
 */
#include "app/progress_windows.h"

#include "app/working_dialog.h"

namespace app {

void ProgressWindows::Open(const std::string& doing) {
  dgWorking = new TdgWorking(owner_);
  dgWorking->Label2->setText(QString::fromStdString(doing));
  dgWorking->show();
}

void ProgressWindows::StopAnimation() { dgWorking->Animate1->Stop(); }

void ProgressWindows::Free() { delete dgWorking; }

}  // namespace app
