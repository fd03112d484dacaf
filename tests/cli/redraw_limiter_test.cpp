// The progress bar's limit on redraws, on a clock the test moves.
#include "cli/redraw_limiter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace cli {
namespace {

using std::chrono::milliseconds;

TEST(RedrawLimiterTest, AtMostOneRedrawPerTenthOfASecond) {
  RedrawLimiter::Clock::time_point now{};
  RedrawLimiter limiter(milliseconds(100), [&now] { return now; });
  // Offered at these times (ms), redraws come at 0, 100, 250 and 350: what
  // falls within a tenth of a second of the last redraw is left out.
  const std::vector<int> offered = {0, 1, 50, 99, 100, 101, 199, 250, 349, 350};
  std::vector<int> drawn;
  for (const int at : offered) {
    now = RedrawLimiter::Clock::time_point{} + milliseconds(at);
    if (limiter.Due()) drawn.push_back(at);
  }
  EXPECT_EQ(drawn, (std::vector<int>{0, 100, 250, 350}));
}

TEST(RedrawLimiterTest, ChunksEveryMillisecondForTenSecondsDrawAHundredTimes) {
  RedrawLimiter::Clock::time_point now{};
  RedrawLimiter limiter(milliseconds(100), [&now] { return now; });
  int drawn = 0;
  for (int at = 0; at < 10000; ++at) {
    now = RedrawLimiter::Clock::time_point{} + milliseconds(at);
    drawn += limiter.Due() ? 1 : 0;
  }
  EXPECT_EQ(drawn, 100);
}

}  // namespace
}  // namespace cli
