// The framework's part in error handling, as far as it concerns the jobs: an
// exception that leaves an event handler is shown in the standard error box
// and the program goes on with its event loop.
#ifndef VASTOR_APP_GUARDED_RUN_H_
#define VASTOR_APP_GUARDED_RUN_H_

#include <exception>
#include <functional>

#include "app/main_window_control.h"
#include "app/progress_view.h"
#include "platform/message_boxes.h"

namespace app {

// What the error box says of an exception that is no std::exception.
inline constexpr char kUnknownError[] = "Unknown error";

// The standard error box: the exception's message (ANSI, shown in UTF-8, a
// full stop added unless it ends in one or in another character that sorts
// before it) with the application's title, the error icon and an OK button.
void ShowException(platform::MessageBoxes& boxes, const std::exception& error);

// Runs handler; an exception that leaves it is shown by ShowException.
// Returns false when that happened.
bool RunGuarded(platform::MessageBoxes& boxes, const std::function<void()>& handler);

// Runs a job through RunGuarded. After an error has been shown the program
// ends as the job's last step would end it: the progress window that the
// job may have left open is freed and the main window, which it may have
// hidden, is closed.
void RunJob(platform::MessageBoxes& boxes, ProgressView& progress, MainWindowControl& window,
            const std::function<void()>& job);

}  // namespace app

#endif  // VASTOR_APP_GUARDED_RUN_H_
