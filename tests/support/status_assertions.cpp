/*
 * Turns a status into a GoogleTest result whose failure text joins the tested expression, the code
 * and the message.
 */
#include "tests/support/status_assertions.h"

namespace test_support {

testing::AssertionResult IsOk(const char* expression, const platform::Status& status) {
  if (status.ok()) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << expression << " failed with error " << status.code() << ": " << status.message();
}

}  // namespace test_support
