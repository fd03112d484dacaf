// Keeps a display from redrawing more often than once per interval: a bar
// redrawn for every chunk costs the terminal more than the work it shows.
#ifndef VASTOR_CLI_REDRAW_LIMITER_H_
#define VASTOR_CLI_REDRAW_LIMITER_H_

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace cli {

class RedrawLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RedrawLimiter(Clock::duration interval,
                         std::function<Clock::time_point()> now = &Clock::now)
      : interval_(interval), now_(std::move(now)) {}

  // True when a redraw may be made now; it then counts as made. The first
  // is always due.
  bool Due() {
    const Clock::time_point now = now_();
    if (last_ && now - *last_ < interval_) return false;
    last_ = now;
    return true;
  }

 private:
  const Clock::duration interval_;
  const std::function<Clock::time_point()> now_;
  std::optional<Clock::time_point> last_;
};

}  // namespace cli

#endif  // VASTOR_CLI_REDRAW_LIMITER_H_
