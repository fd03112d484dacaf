// The alias directories of the test drives' settings, the restore job's
// message of failure, and bytes to fill table files with.
#ifndef VASTOR_TESTS_APP_TEST_TABLES_H_
#define VASTOR_TESTS_APP_TEST_TABLES_H_

#include "tests/support/incompressible.h"

namespace app_test {

using test_support::Incompressible;

inline constexpr char kDataDir[] = "C:\\Program Files\\Vastor\\Data";
inline constexpr char kCodeListDir[] = "C:\\Program Files\\Vastor\\Ciselniky";
inline constexpr char kStagingDir[] = "C:\\Program Files\\Vastor\\Data\\Restore";
inline constexpr char kRestoreFailed[] =
    "Obnovovanie súborov zo zálohy neprebehlo korektne - vyskytli sa nejaké problémy.";

}  // namespace app_test

#endif  // VASTOR_TESTS_APP_TEST_TABLES_H_
