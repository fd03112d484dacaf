// Moving restored files over the live tables: each is copied beside its
// table and put in its place only when every copy is complete and a journal
// of them is on the disk; the tables change together or not at all, also
// when the move is cut short and finished at the next start.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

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
  // The host's last-write time of a file, to its finest step.
  std::filesystem::file_time_type HostTime(const std::string& path) {
    return std::filesystem::last_write_time(drives_.HostPath(path));
  }
  // A time between two FAT steps (an odd second and a fraction), which no
  // copy with a FAT date keeps.
  std::filesystem::file_time_type OddTime(int seconds) {
    return std::filesystem::file_time_type::clock::now() - std::chrono::hours(24) +
           std::chrono::seconds(2 * seconds + 1) + std::chrono::microseconds(30001);
  }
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

// Archives keep names in lower case; a restored table keeps the spelling of
// the table it replaces.
TEST_F(MoveStagedFilesTest, ReplacedTableKeepsTheSpellingOfItsName) {
  drives_.WriteFile(data_ + "\\Mzdy.DB", "live");
  drives_.WriteFile(staging_ + "\\mzdy.db", "restored");
  Move();
  const std::vector<platform::SearchRec> found =
      fs().FindFiles(data_ + "\\*.db", platform::kFaAnyFile);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Name, "Mzdy.DB");
  EXPECT_EQ(drives_.ReadFile(data_ + "\\Mzdy.DB"), "restored");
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

// A table put back after a failure is the same file as before: its bytes
// and its last-write time to the nanosecond, not a copy with a FAT date.
TEST_F(MoveStagedFilesTest, TablePutBackKeepsItsExactTime) {
  platform::Services services = services_;
  platform::testing::FaultyFileSystem faulty(fs());
  services.fs = &faulty;
  MakeProgram(services);
  const std::filesystem::file_time_type time = OddTime(1);
  for (const char* name : {"A.DB", "B.DB"}) {
    drives_.WriteFile(data_ + "\\" + name, std::string("live ") + name);
    std::filesystem::last_write_time(drives_.HostPath(data_ + "\\" + name), time);
    drives_.WriteFile(staging_ + "\\" + name, std::string("restored ") + name, archived_);
  }
  // A.DB is moved aside and replaced; moving B.DB aside is refused.
  faulty.AddRule(FaultRule::Fail({platform::testing::FsOp::kRename}).On(data_ + "\\B.DB").From(1));
  EXPECT_THROW(Move(), platform::EFCreateError);
  for (const char* name : {"A.DB", "B.DB"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(drives_.ReadFile(data_ + "\\" + name), std::string("live ") + name);
    EXPECT_TRUE(HostTime(data_ + "\\" + name) == time);
  }
  EXPECT_TRUE(Temporaries().empty());
}

// The power cut at any step of a move: every operation from the nth on
// fails for good, as when nothing more reaches the disk. At the next start
// the tables are all old (with their exact times) or all restored, and no
// temporary and no journal is left.
TEST_F(MoveStagedFilesTest, MoveCutShortAtAnyStepIsUndoneOrFinishedAtTheNextStart) {
  platform::Services services = services_;
  CachedDrives cached(fs());
  platform::testing::FaultyFileSystem faulty(cached);
  services.fs = &faulty;
  const std::filesystem::file_time_type live_time = OddTime(2);
  const auto reset = [&] {
    std::filesystem::remove_all(drives_.HostPath(data_));
    for (const char* name : {"A.DB", "A.PX", "B.DB"}) {
      drives_.WriteFile(data_ + "\\" + name, std::string("live ") + name);
      std::filesystem::last_write_time(drives_.HostPath(data_ + "\\" + name), live_time);
      drives_.WriteFile(staging_ + "\\" + name, Incompressible(9000, name[0]), archived_);
    }
    drives_.WriteFile(staging_ + "\\NEW.DB", "a table the backup had", archived_);
    drives_.WriteFile(data_ + "\\OTHER.DB", "not in the archive");
  };
  reset();
  MakeProgram(services);
  faulty.ClearCalls();
  Move();
  const int64_t steps = static_cast<int64_t>(faulty.Calls().size());
  ASSERT_GT(steps, 20);
  int finished = 0;
  int undone = 0;
  for (int64_t n = 1; n <= steps; ++n) {
    SCOPED_TRACE("cut at operation " + std::to_string(n));
    reset();
    MakeProgram(services);
    faulty.AddRule(FaultRule::Fail(std::vector<platform::testing::FsOp>(
                                       std::begin(platform::testing::kAllFsOps),
                                       std::end(platform::testing::kAllFsOps)))
                       .From(n)
                       .ForGood());
    try {
      Move();
    } catch (const platform::Exception&) {
      // What the user is told then is the job's; here the disk is gone.
    }
    faulty.ClearRules();
    MakeProgram(services_);
    program().restore.FinishInterruptedMove(data_);

    const bool restored = drives_.ReadFile(data_ + "\\A.DB") == Incompressible(9000, 'A');
    restored ? ++finished : ++undone;
    for (const char* name : {"A.DB", "A.PX", "B.DB"}) {
      SCOPED_TRACE(name);
      const std::string table = data_ + "\\" + name;
      if (restored) {
        EXPECT_EQ(drives_.ReadFile(table), Incompressible(9000, name[0]));
        EXPECT_EQ(fs().FileAge(table), archived_);
      } else {
        EXPECT_EQ(drives_.ReadFile(table), std::string("live ") + name);
        EXPECT_TRUE(HostTime(table) == live_time);
      }
    }
    EXPECT_EQ(drives_.Exists(data_ + "\\NEW.DB"), restored);
    EXPECT_EQ(drives_.ReadFile(data_ + "\\OTHER.DB"), "not in the archive");
    EXPECT_TRUE(Temporaries().empty()) << Temporaries()[0];
    if (HasFailure()) return;
  }
  EXPECT_GT(finished, 0);
  EXPECT_GT(undone, 0);
}

// What the next start tells: a move cut short after its journal was written
// is finished, one whose journal was cut short is undone; a start after a
// whole move says nothing.
TEST_F(MoveStagedFilesTest, NextStartTellsWhatItDidWithAnInterruptedMove) {
  using platform::testing::FsCall;
  using platform::testing::FsOp;
  const std::string finished = "Predchádzajúca obnova bola prerušená. Obnova bola dokončená.";
  const std::string undone =
      "Predchádzajúca obnova bola prerušená. Tabuľky boli vrátené do stavu pred obnovou.";
  platform::Services services = services_;
  platform::testing::FaultyFileSystem faulty(fs());
  services.fs = &faulty;
  boxes().SetHandler([](const platform::ShownBox&) { return platform::BoxResult::kOk; });
  const struct {
    const char* name;
    // From the first call it selects on, every operation fails; none: the
    // move is whole.
    std::function<bool(const FsCall&)> cut;
    std::string told;  // empty: nothing
    bool restored;
  } kCases[] = {
      {"cut at the first rename", [](const FsCall& call) { return call.op == FsOp::kRename; },
       finished, true},
      {"cut while the journal is written",
       [](const FsCall& call) {
         return call.op == FsOp::kWrite && call.path.ends_with("~VBMOVE.JNL");
       },
       undone, false},
      {"a whole move", [](const FsCall&) { return false; }, "", true},
  };
  const auto reset = [&] {
    drives_.WriteFile(data_ + "\\A.DB", "live");
    drives_.WriteFile(staging_ + "\\A.DB", "restored");
    MakeProgram(services);
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    reset();
    faulty.ClearCalls();
    Move();
    const std::vector<FsCall> calls = faulty.Calls();
    const auto at = std::find_if(calls.begin(), calls.end(), c.cut);
    reset();
    if (at != calls.end()) {
      faulty.AddRule(FaultRule::Fail({std::begin(platform::testing::kAllFsOps),
                                      std::end(platform::testing::kAllFsOps)})
                         .From(at - calls.begin() + 1)
                         .ForGood());
      EXPECT_THROW(Move(), platform::Exception);
      faulty.ClearRules();
    } else {
      Move();
    }
    MakeProgram(services_);
    const size_t before = BoxTexts().size();
    EXPECT_TRUE(program().restore.FinishInterruptedMoves());
    const std::vector<std::string> texts = BoxTexts();
    if (c.told.empty()) {
      EXPECT_EQ(texts.size(), before);
    } else {
      ASSERT_EQ(texts.size(), before + 1);
      EXPECT_EQ(texts.back(), c.told);
    }
    EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), c.restored ? "restored" : "live");
    EXPECT_TRUE(Temporaries().empty());
  }
}

// A journal whose move cannot be finished (here a table made read-only
// meanwhile) keeps every restore from starting, and stays for the next try.
TEST_F(MoveStagedFilesTest, MoveThatCannotBeFinishedKeepsTheRestoreFromStarting) {
  drives_.WriteFile(data_ + "\\A.DB", "live");
  ASSERT_OK(fs().SetAttributes(data_ + "\\A.DB", platform::kFaReadOnly));
  drives_.WriteFile(data_ + "\\~VBFRESH.TMP", "restored");
  drives_.WriteFile(data_ + "\\~VBMOVE.JNL", "A.DB\t~VBFRESH.TMP\t\n*\n");
  std::vector<platform::ShownBox> shown;
  boxes().SetHandler([&](const platform::ShownBox& box) {
    shown.push_back(box);
    return platform::BoxResult::kOk;
  });
  program().restore.Run({false, "C:\\Zaloha"});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].icon, platform::BoxIcon::kError);
  EXPECT_TRUE(shown[0].text.starts_with(
      "Predchádzajúca obnova bola prerušená a nepodarilo sa ju dokončiť: Cannot create file " +
      data_ + "\\A.DB"))
      << shown[0].text;
  EXPECT_TRUE(shown[0].text.ends_with(". Kým sa to nepodarí, obnova sa nespustí."))
      << shown[0].text;
  EXPECT_FALSE(drives_.Exists(staging_));
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "live");
  EXPECT_TRUE(drives_.Exists(data_ + "\\~VBMOVE.JNL"));
  EXPECT_TRUE(drives_.Exists(data_ + "\\~VBFRESH.TMP"));

  // Once the table can be written again, the move is finished.
  ASSERT_OK(fs().SetAttributes(data_ + "\\A.DB", 0));
  shown.clear();
  EXPECT_TRUE(program().restore.FinishInterruptedMoves());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Predchádzajúca obnova bola prerušená. Obnova bola dokončená.");
  EXPECT_EQ(drives_.ReadFile(data_ + "\\A.DB"), "restored");
  EXPECT_TRUE(Temporaries().empty());
}

}  // namespace
}  // namespace app_test
