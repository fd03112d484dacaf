#include "app/application.h"

#include <stdexcept>
#include <string>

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

}  // namespace

void ShowException(platform::MessageBoxes& boxes, const std::exception& error) {
  boxes.Show(ErrorText(error), boxes.ApplicationTitle(), platform::BoxIcon::kError,
             platform::BoxButtons::kOk);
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
  bool handled = false;
  try {
    RunGuarded(*platform::DefaultServices().boxes,
               [&] { handled = QApplication::notify(receiver, event); });
  } catch (const std::exception& error) {
    // Not even the error box could be shown: the terminal is all that is left.
    qCritical("%s: %s", kProgramName, error.what());
  } catch (...) {
    qCritical("%s: %s", kProgramName, kUnknownError);
  }
  return handled;
}

}  // namespace app
