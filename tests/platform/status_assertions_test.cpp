// ASSERT_OK and EXPECT_OK pass an ok status and, for any other, name the
// expression with the status's code and message.
#include "tests/support/status_assertions.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

platform::Status Denied() {
  return platform::Status::Error(platform::kErrorAccessDenied, "C:\\a.db: access denied");
}

TEST(StatusAssertionsTest, OkStatusPasses) {
  EXPECT_OK(platform::Status::Ok());
  ASSERT_OK(platform::Status::Ok());
}

TEST(StatusAssertionsTest, FailureNamesTheCallWithTheStatusCodeAndMessage) {
  EXPECT_NONFATAL_FAILURE(EXPECT_OK(Denied()),
                          "Denied() failed with error 5: C:\\a.db: access denied");
  EXPECT_FATAL_FAILURE(ASSERT_OK(Denied()),
                       "Denied() failed with error 5: C:\\a.db: access denied");
}

}  // namespace
