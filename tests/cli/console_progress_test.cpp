// The progress bar on standard error: drawn at most ten times a second, the
// current file's name worked out only for a frame that is drawn, and the
// last frame, 100 %, always drawn, so that a bar never ends short of full.
#include "cli/console_progress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace cli {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(ConsoleProgressTest, EndsFullAndNamesOnlyWhatItDraws) {
  // A clock that stands still: every frame after the first falls within
  // the same tenth of a second.
  const RedrawLimiter::Clock::time_point now{};
  ConsoleProgress progress(true, [now] { return now; });
  int named = 0;
  const auto name = [&named](const char* text) {
    return [&named, text] {
      ++named;
      return std::string(text);
    };
  };
  testing::internal::CaptureStderr();
  progress.Show(10, name("first.db"));
  // Not drawn, not named.
  progress.Show(95, name("second.db"));
  progress.Show(100, name("last.db"));
  progress.EndLine();
  const std::string drawn = testing::internal::GetCapturedStderr();
  EXPECT_THAT(drawn, HasSubstr(" 10% first.db"));
  EXPECT_THAT(drawn, Not(HasSubstr("second.db")));
  EXPECT_THAT(drawn, HasSubstr("[####################] 100% last.db"));
  EXPECT_EQ(named, 2);
  EXPECT_EQ(drawn.back(), '\n');

  // Disabled (--quiet, or no terminal), it draws nothing.
  ConsoleProgress quiet(false);
  testing::internal::CaptureStderr();
  quiet.Show(100, name("x"));
  quiet.EndLine();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace cli
