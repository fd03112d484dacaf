#include "app/application.h"

#include <stdexcept>

#include "app/focus_style.h"
#include "app/guarded_run.h"
#include "app/slovak_texts.h"
#include "platform/services.h"

namespace app {
namespace {

// The error box for an exception that reached the event loop. When not even
// the box can be shown, the terminal is all that is left.
void ShowFromEventLoop(const std::exception& error) {
  try {
    ShowException(*platform::DefaultServices().boxes, error);
  } catch (const std::exception& box_error) {
    qCritical("%s: %s (%s)", kProgramName, error.what(), box_error.what());
  } catch (...) {
    qCritical("%s: %s", kProgramName, error.what());
  }
}

}  // namespace

bool SetUpTextsAndStyle() {
  QApplication::setStyle(new FocusStyle);
  return InstallSlovakTexts();
}

VastorApplication::VastorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VastorApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowFromEventLoop(error);
  } catch (...) {
    ShowFromEventLoop(std::runtime_error(kUnknownError));
  }
  return false;
}

}  // namespace app
