/*
 * Funnels whatever a callable throws into one standard error box and reports the outcome as a
 * bool.
 */
#include "app/guarded_run.h"

#include <stdexcept>
#include <string>

#include "platform/code_page.h"

namespace app {
namespace {

std::string ErrorText(const std::exception& error) {
  std::string text = platform::CodePage::Current().ToUtf8(error.what());
  // Bytes of 0x80 and up are negative where char is signed, so the cast keeps a message ending in
  // an accented letter eligible for its stop. "Disk full" becomes "Disk full."; "Stop!" stays,
  // since '!' sorts before '.'.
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

void RunJob(platform::MessageBoxes& boxes, ProgressView& progress, MainWindowControl& window,
            const std::function<void()>& job) {
  if (RunGuarded(boxes, job)) return;
  progress.Free();
  window.Close();
}

}  // namespace app
