// Moving restored files over the live tables: a file is renamed into place
// when it can be, else copied beside its table and put in its place only
// when the copy is complete; the tables change together or not at all.
#include "platform/errors.h"
#include "platform/fat_time.h"
#include "platform/testing/faulty_file_system.h"
#include "tests/app/jobs_fixture.h"

namespace app_test {
namespace {

using platform::testing::FaultRule;

class MoveStagedFilesTest : public JobsTest {
 protected:
  const std::string staging_ = kStagingDir;
  const std::string data_ = kDataDir;
  const int32_t archived_ = platform::MakeFatTime(2001, 3, 15, 10, 30, 0);

  void Move() { program().restore.MoveStagedFiles(staging_, data_); }
  // Files of the alias directory that are neither tables nor leftovers.
  std::vector<std::string> Temporaries() {
    std::vector<std::string> names;
    for (const auto& found : fs().FindFiles(data_ + "\\~VB*", platform::kFaAnyFile)) {
      names.push_back(found.Name);
    }
    return names;
  }
};

TEST_F(MoveStagedFilesTest, NewTableIsRenamedIntoPlaceWithItsDate) {
  drives_.WriteFile(staging_ + "\\NEW.DB", "new table", archived_);
  Move();
  EXPECT_EQ(drives_.ReadFile(data_ + "\\NEW.DB"), "new table");
  EXPECT_EQ(fs().FileAge(data_ + "\\NEW.DB"), archived_);
  EXPECT_FALSE(drives_.Exists(staging_ + "\\NEW.DB"));
}

TEST_F(MoveStagedFilesTest, ExistingTableIsReplacedByACopyWithTheStagedDate) {
  drives_.WriteFile(data_ + "\\A.DB", "live contents that are longer");
  drives_.WriteFile(data_ + "\\OTHER.DB", "not in the archive");
  drives_.WriteFile(staging_ + "\\A.DB", Incompressible(20000, 1), archived_);
  drives_.WriteFile(staging_ + "\\RO.DB", "read-only in staging", archived_);
  ASSERT_OK(fs().SetAttributes(staging_ + "\\RO.DB", platform::kFaReadOnly));
  drives_.WriteFile(data_ + "\\RO.DB", "live");
  drives_.WriteFile(staging_ + "\\SUB\\S.DB", "stays");
  Move();
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), Incompressible(20000, 1));
  EXPECT_EQ(fs().FileAge(data_ + "\\A.DB"), archived_);
  EXPECT_EQ(drives_.ReadFile(data_ + "\\RO.DB"), "read-only in staging");
  EXPECT_EQ(drives_.ReadFile(data_ + "\\OTHER.DB"), "not in the archive");
  EXPECT_FALSE(drives_.Exists(staging_ + "\\A.DB"));
  EXPECT_FALSE(drives_.Exists(staging_ + "\\RO.DB"));
  EXPECT_TRUE(drives_.Exists(staging_ + "\\SUB\\S.DB"));
  EXPECT_FALSE(drives_.Exists(data_ + "\\SUB"));
  EXPECT_TRUE(Temporaries().empty());
}

TEST_F(MoveStagedFilesTest, HiddenStagedFileIsMovedToo) {
  drives_.WriteFile(staging_ + "\\H.DB", "hidden");
  ASSERT_OK(fs().SetAttributes(staging_ + "\\H.DB", platform::kFaHidden));
  Move();
  EXPECT_EQ(drives_.ReadFile(data_ + "\\H.DB"), "hidden");
}

TEST_F(MoveStagedFilesTest, ReadOnlyLiveTableCannotBeCreated) {
  drives_.WriteFile(data_ + "\\A.DB", "live");
  ASSERT_OK(fs().SetAttributes(data_ + "\\A.DB", platform::kFaReadOnly));
  drives_.WriteFile(staging_ + "\\A.DB", "restored");
  try {
    Move();
    FAIL() << "no error";
  } catch (const platform::EFCreateError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot create file " + data_ + "\\A.DB");
  }
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "live");
  EXPECT_TRUE(drives_.Exists(staging_ + "\\A.DB"));
  EXPECT_TRUE(Temporaries().empty());
}

// A table that cannot be replaced, found before or after others were put in
// place: every table keeps its old bytes, and no restored one stays.
TEST_F(MoveStagedFilesTest, FailureOnALaterTableLeavesEveryTableAsItWas) {
  platform::Services services = services_;
  platform::testing::FaultyFileSystem faulty(fs());
  services.fs = &faulty;
  MakeProgram(services);
  const struct {
    const char* name;
    bool read_only_c;
    int64_t failing_replace;  // 0: none
  } kCases[] = {
      {"read-only last table", true, 0},
      // A.DB is replaced, AA.DB renamed into place, then B.DB and C.DB.
      {"replacing the second table refused", false, 3},
      {"replacing the last table refused", false, 4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"A.DB", "B.DB", "C.DB"}) {
      const std::string live = data_ + "\\" + name;
      if (fs().FileExists(live)) {
        ASSERT_OK(fs().SetAttributes(live, 0));
      }
      drives_.WriteFile(live, std::string("live ") + name);
      drives_.WriteFile(staging_ + "\\" + name, std::string("restored ") + name, archived_);
    }
    drives_.WriteFile(staging_ + "\\AA.DB", "restored new table", archived_);
    if (c.read_only_c) {
      ASSERT_OK(fs().SetAttributes(data_ + "\\C.DB", platform::kFaReadOnly));
    }
    faulty.ClearCalls();
    if (c.failing_replace > 0) {
      faulty.AddRule(platform::testing::FaultRule::Fail({platform::testing::FsOp::kRename})
                         .From(c.failing_replace));
    }
    EXPECT_THROW(Move(), platform::Exception);
    faulty.ClearRules();
    for (const char* name : {"A.DB", "B.DB", "C.DB"}) {
      EXPECT_EQ(drives_.ReadFile(data_ + "\\" + name), std::string("live ") + name);
    }
    EXPECT_FALSE(drives_.Exists(data_ + "\\AA.DB"));
    EXPECT_TRUE(Temporaries().empty());
  }
}

TEST_F(MoveStagedFilesTest, FullDiskLeavesTheLiveTableAsItWas) {
  platform::Services services = services_;
  platform::testing::FaultyFileSystem faulty(fs());
  services.fs = &faulty;
  MakeProgram(services);
  drives_.WriteFile(data_ + "\\A.DB", "live");
  drives_.WriteFile(staging_ + "\\A.DB", Incompressible(30000, 2));
  faulty.AddRule(FaultRule::DiskWriteBudget(10000));
  EXPECT_THROW(Move(), platform::EWriteError);
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "live");
  EXPECT_TRUE(Temporaries().empty());
}

TEST_F(MoveStagedFilesTest, ReadErrorLeavesTheLiveTableAsItWas) {
  platform::Services services = services_;
  platform::testing::FaultyFileSystem faulty(fs());
  services.fs = &faulty;
  MakeProgram(services);
  drives_.WriteFile(data_ + "\\A.DB", "live");
  drives_.WriteFile(staging_ + "\\A.DB", Incompressible(30000, 3));
  faulty.AddRule(FaultRule::ReadBudget(9000).On(staging_ + "\\A.DB"));
  EXPECT_THROW(Move(), platform::EReadError);
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "live");
  EXPECT_TRUE(drives_.Exists(staging_ + "\\A.DB"));
  EXPECT_TRUE(Temporaries().empty());
}

TEST_F(MoveStagedFilesTest, EmptyStagingDirectoryMovesNothing) {
  ASSERT_OK(fs().ForceDirectories(staging_));
  drives_.WriteFile(data_ + "\\A.DB", "live");
  Move();
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "live");
}

}  // namespace
}  // namespace app_test
