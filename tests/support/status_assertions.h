// ASSERT_OK and EXPECT_OK for a platform::Status: on failure they print the
// expression with the status's code and message, which a bare
// ASSERT_TRUE(status.ok()) hides.
#ifndef VASTOR_TESTS_SUPPORT_STATUS_ASSERTIONS_H_
#define VASTOR_TESTS_SUPPORT_STATUS_ASSERTIONS_H_

#include <gtest/gtest.h>

#include "platform/status.h"

namespace test_support {

testing::AssertionResult IsOk(const char* expression, const platform::Status& status);

}  // namespace test_support

#define EXPECT_OK(status) EXPECT_PRED_FORMAT1(::test_support::IsOk, status)
#define ASSERT_OK(status) ASSERT_PRED_FORMAT1(::test_support::IsOk, status)

#endif  // VASTOR_TESTS_SUPPORT_STATUS_ASSERTIONS_H_
