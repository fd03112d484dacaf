// The jobs' progress windows: each a new TdgWorking owned by the main
// window and stored in dgWorking, where the component's event handlers
// find it.
#ifndef VASTOR_APP_PROGRESS_WINDOWS_H_
#define VASTOR_APP_PROGRESS_WINDOWS_H_

#include <QWidget>
#include <string>

#include "app/progress_view.h"

namespace app {

class ProgressWindows final : public ProgressView {
 public:
  explicit ProgressWindows(QWidget* owner) : owner_(owner) {}

  void Open(const std::string& doing) override;
  void StopAnimation() override;
  void Free() override;

 private:
  QWidget* owner_;
};

}  // namespace app

#endif  // VASTOR_APP_PROGRESS_WINDOWS_H_
