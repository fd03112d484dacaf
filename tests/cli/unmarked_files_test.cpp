// The lines that name the files whose archive attributes stayed set: one
// each while they are few, one for all with the first named beyond that.
#include "cli/unmarked_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace cli {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(UnmarkedFilesTest, NothingAddedSaysNothing) {
  const UnmarkedFiles none;
  EXPECT_THAT(none.Lines(), IsEmpty());
  EXPECT_EQ(none.Count(), 0u);
}

TEST(UnmarkedFilesTest, FewAreNamedEachWithTheHostsReason) {
  UnmarkedFiles files;
  files.Add("/srv/a.db", "Read-only file system");
  files.Add("/srv/b.db", "");
  EXPECT_THAT(files.Lines(),
              ElementsAre("/srv/a.db: archive attribute not cleared (Read-only file system); the "
                          "next incremental backup takes it again",
                          "/srv/b.db: archive attribute not cleared; the next incremental backup "
                          "takes it again"));
}

// Up to the limit each file has its line; one more and a single line gives
// the count and the first file.
TEST(UnmarkedFilesTest, BeyondTheLimitOneLineCountsThem) {
  for (const size_t count :
       {UnmarkedFiles::kNamedEach, UnmarkedFiles::kNamedEach + 1, size_t{1000}}) {
    SCOPED_TRACE(count);
    UnmarkedFiles files;
    for (size_t i = 0; i < count; ++i) files.Add("/srv/" + std::to_string(i) + ".db", "denied");
    EXPECT_EQ(files.Count(), count);
    if (count <= UnmarkedFiles::kNamedEach) {
      EXPECT_EQ(files.Lines().size(), count);
      EXPECT_EQ(files.Lines().back(), "/srv/" + std::to_string(count - 1) +
                                          ".db: archive attribute not cleared (denied); the next "
                                          "incremental backup takes it again");
    } else {
      EXPECT_THAT(files.Lines(),
                  ElementsAre(std::to_string(count) +
                              " files' archive attributes not cleared, the first /srv/0.db "
                              "(denied); the next incremental backup takes them again"));
    }
  }
}

}  // namespace
}  // namespace cli
