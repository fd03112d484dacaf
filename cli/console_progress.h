// The progress bar that bck draws on standard error while an operation runs,
// and the message boxes that keep it off the lines of their questions.
#ifndef VASTOR_CLI_CONSOLE_PROGRESS_H_
#define VASTOR_CLI_CONSOLE_PROGRESS_H_

#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include "cli/redraw_limiter.h"
#include "platform/message_boxes.h"

namespace cli {

class ConsoleProgress {
 public:
  // Draws nothing unless enabled; now: the clock of the redraw limit.
  explicit ConsoleProgress(bool enabled, std::function<RedrawLimiter::Clock::time_point()> now =
                                             &RedrawLimiter::Clock::now)
      : enabled_(enabled), limiter_(std::chrono::milliseconds(100), std::move(now)) {}
  // True when standard error is a terminal.
  static bool StderrIsTerminal();

  // Redraws the bar: percent (0 to 100) and the current file (UTF-8), which
  // file gives only when the bar is drawn; at most ten times a second, what
  // comes between is not drawn, but 100 % always is: the bar ends full. A
  // negative percent, for a run with no total, draws the file alone.
  void Show(int percent, const std::function<std::string()>& file);
  // Ends the bar's line, so that what follows starts on a fresh one.
  void EndLine();

 private:
  bool enabled_;
  bool line_open_ = false;
  RedrawLimiter limiter_;
};

// Forwards to other boxes after ending the progress bar's line; once a stop
// was asked for by a signal, answers Cancel (No) without asking.
class ProgressSafeBoxes final : public platform::MessageBoxes {
 public:
  ProgressSafeBoxes(platform::MessageBoxes& boxes, ConsoleProgress& progress)
      : boxes_(boxes), progress_(progress) {}
  platform::BoxResult Show(const std::string& text, const std::string& caption,
                           platform::BoxIcon icon, platform::BoxButtons buttons) override;
  std::string ApplicationTitle() const override { return boxes_.ApplicationTitle(); }

 private:
  platform::MessageBoxes& boxes_;
  ConsoleProgress& progress_;
};

}  // namespace cli

#endif  // VASTOR_CLI_CONSOLE_PROGRESS_H_
