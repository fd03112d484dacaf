// "Never a wrong file without a word": a file changed at a random point
// while Backup reads it, with random sizes and random changes (it grows, or
// is rewritten in place), is told exactly when the change fell between its
// open and its last read, and only a file left as it was read loses its
// archive attribute. Fixed seed.
#include <gtest/gtest.h>

#include <random>

#include "archive_marks_fixture.h"

namespace engine {
namespace {

using platform::kFaArchive;
using test_support::Incompressible;

using ChangesPropertyTest = MarksTest;

TEST_F(ChangesPropertyTest, ChangesAtRandomPointsAreToldExactlyWhenTheyFallWithinTheReading) {
  std::mt19937 random(20261218);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    told_.clear();
    details_.clear();
    events_.clear();
    Prepare();
    const int size = std::uniform_int_distribution<int>(0, 60000)(random);
    drives_.WriteFile("C:\\Data\\b.db",
                      Incompressible(static_cast<size_t>(size), static_cast<uint32_t>(round)));
    for (const char* name : {"C:\\Data\\a.db", "C:\\Data\\b.db"}) {
      ASSERT_OK(drives_.fs().SetAttributes(name, kFaArchive));
    }
    const int chunks = (size + 16383) / 16384;
    // The per-chunk event after which b.db changes (0: never).
    const int change_after = std::uniform_int_distribution<int>(0, chunks)(random);
    const bool grows = std::uniform_int_distribution<int>(0, 1)(random) == 1;
    int b_events = 0;
    on_progress_ = [&](const ProgressEvent& e, bool&) {
      if (e.file != "c:\\data\\b.db" || ++b_events != change_after) return;
      if (grows) {
        Grow("C:\\Data\\b.db");
      } else {
        RewriteInPlace("C:\\Data\\b.db");
      }
    };
    ASSERT_TRUE(Run({"c:\\data\\*.db"}, "C:\\out\\x.bck"));
    const bool changed = change_after != 0;
    const bool within_reading = changed && change_after < chunks;
    std::vector<Told> expected = {{"c:\\data\\a.db", "stored"}};
    if (within_reading) expected.push_back({"c:\\data\\b.db", "changed"});
    expected.push_back({"c:\\data\\b.db", "stored"});
    EXPECT_EQ(told_, expected) << size << " bytes, changed after event " << change_after;
    EXPECT_EQ(Marked("C:\\Data\\b.db"), changed);
    EXPECT_FALSE(Marked("C:\\Data\\a.db"));
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace engine
