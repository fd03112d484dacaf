#include "app/application.h"

#include <stdexcept>
#include <string>

#include "app/focus_style.h"
#include "app/slovak_texts.h"
#include "platform/code_page.h"
#include "platform/services.h"

namespace app {
namespace {

constexpr char kUnknownError[] = "Unknown error";

std::string ErrorText(const std::exception& error) {
  std::string text = platform::CodePage::Current().ToUtf8(error.what());
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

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

void ShowException(platform::MessageBoxes& boxes, const std::exception& error) {
  boxes.Show(ErrorText(error), boxes.ApplicationTitle(), platform::BoxIcon::kError,
             platform::BoxButtons::kOk);
}

bool SetUpTextsAndStyle() {
  QApplication::setStyle(new FocusStyle);
  return InstallSlovakTexts();
}

bool RunGuarded(platform::MessageBoxes& boxes, const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    ShowException(boxes, error);
  } catch (...) {
    ShowException(boxes, std::runtime_error(kUnknownError));
  }
  return false;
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
