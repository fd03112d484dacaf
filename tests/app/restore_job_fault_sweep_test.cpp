// The whole restore job, data and code lists, under every file-system
// failure it can meet. An unharmed run counts the job's operations of each
// kind; then each of them fails in turn, once and from then on, and last
// every operation of every kind fails from any point on, as when the disk
// goes away or the power is cut. Whatever fails, once the program has
// started afresh the live tables of an alias hold all their old bytes or all
// the restored ones, nothing else is left beside the tables, the user is
// told of the failure and never told of a success that did not happen, and
// no exception gets past the start button's handler.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>

#include "platform/code_page.h"
#include "platform/fat_time.h"
#include "platform/testing/faulty_file_system.h"
#include "tests/app/jobs_fixture.h"
#include "tests/reliability/fault_sweep.h"

namespace app_test {
namespace {

using platform::testing::FaultRule;
using platform::testing::FaultyFileSystem;
using platform::testing::FsCall;
using platform::testing::FsOp;

constexpr char kRestored[] = "Súbory zo zálohy boli obnovené.";
constexpr char kCodeListsRestored[] = "Číselníky boli obnovené zo zálohy.";
// The start of the message about files that clearing a staging directory
// left behind.
constexpr char kLeftoverStart[] = "Z adresára ";

// A file of an alias directory: its bytes in the archive and before the
// restore; nullopt where it is not there.
struct TableFile {
  std::string dir;
  std::string name;
  std::optional<std::string> archived;
  std::optional<std::string> live;

  std::string Path() const { return dir + "\\" + name; }
};

// Tables of both aliases: replaced ones of several copy blocks, of one and of
// none; one the restore adds back; one it must leave alone.
std::vector<TableFile> DataSet() {
  return {
      {kDataDir, "A.DB", Incompressible(20000, 1), "a, edited since the backup"},
      {kDataDir, "A.PX", "index of a", "index of a, edited since the backup"},
      {kDataDir, "B.DB", "", "b, filled since the backup"},
      {kDataDir, "C.DB", Incompressible(9000, 2), std::nullopt},
      {kDataDir, "D.DB", std::nullopt, "created since the backup"},
      {kCodeListDir, "K.DB", Incompressible(10000, 3), "code list, edited since the backup"},
      {kCodeListDir, "K.PX", "index of k", "index of k, edited since the backup"},
  };
}

// What one run of the job did.
struct JobRun {
  std::vector<platform::ShownBox> boxes;
  std::vector<FsCall> calls;
  std::string escaped;  // an exception that left the button's click
  bool closed = false;
  bool visible = false;
  bool progress_window_shown = false;
  int open_streams = 0;

  bool Shown(const char* text) const {
    return std::any_of(boxes.begin(), boxes.end(),
                       [text](const platform::ShownBox& box) { return box.text == text; });
  }
  bool FailureShown() const {
    return std::any_of(boxes.begin(), boxes.end(), [](const platform::ShownBox& box) {
      return box.icon == platform::BoxIcon::kError || box.text == kRestoreFailed ||
             box.text.starts_with(kLeftoverStart);
    });
  }
  bool Failed(FsOp op, const std::string& path = "") const {
    return std::any_of(calls.begin(), calls.end(), [&](const FsCall& call) {
      return call.failed && call.op == op && (path.empty() || call.path == path);
    });
  }
  std::string Failures() const {
    std::string failures;
    for (const FsCall& call : calls) {
      if (call.failed) failures += reliability::Describe(call) + "; ";
    }
    return failures;
  }
};

class RestoreJobFaultSweepTest : public JobsTest {
 protected:
  const int32_t archived_time_ = platform::MakeFatTime(2001, 3, 15, 10, 30, 0);
  const std::vector<TableFile> tables_ = DataSet();

  RestoreJobFaultSweepTest() {
    for (const TableFile& table : tables_) {
      if (table.archived) drives_.WriteFile(table.Path(), *table.archived, archived_time_);
    }
    EXPECT_OK(fs().CreateDir("C:\\Zaloha"));
    WriteArchive(kDataDir, "C:\\Zaloha\\Vastor.bck");
    WriteArchive(kCodeListDir, "C:\\Zaloha\\VastorC.bck");
    for (const char* archive : {"C:\\Zaloha\\Vastor.bck", "C:\\Zaloha\\VastorC.bck"}) {
      archives_.emplace_back(archive, drives_.ReadFile(archive));
    }
    platform::Services faulty = services_;
    faulty.fs = &faulty_;
    services_ = faulty;
    boxes().SetHandler([](const platform::ShownBox& box) {
      return box.buttons == platform::BoxButtons::kYesNo ? platform::BoxResult::kYes
                                                         : platform::BoxResult::kOk;
    });
  }
  ~RestoreJobFaultSweepTest() override {
    // The jobs use the faulty file system, which goes first.
    program_.reset();
  }

  void WriteArchive(const std::string& dir, const std::string& archive) {
    engine::TBackupFile writer(nullptr, &drives_.services());
    writer.SetCompressionLevel(engine::clMax);
    ASSERT_TRUE(writer.Backup({dir + "\\*.*"}, archive));
  }

  // The alias directories as they were before the restore, each staging
  // directory holding a file from an earlier run.
  void ResetLiveTables() {
    for (const char* dir : {kDataDir, kCodeListDir}) {
      std::filesystem::remove_all(drives_.HostPath(dir));
      drives_.WriteFile(std::string(dir) + "\\Restore\\STALE.DB", "from an earlier restore");
    }
    for (const TableFile& table : tables_) {
      if (table.live) drives_.WriteFile(table.Path(), *table.live);
    }
  }

  // The job from C:\Zaloha, answering Yes to every question, with the nth
  // operation of kinds failing (none when kinds is empty).
  JobRun RunJob(const std::vector<FsOp>& kinds, int64_t nth, bool persist) {
    ResetLiveTables();
    MakeProgram(services_);
    faulty_.ClearCalls();
    if (!kinds.empty()) faulty_.AddRule(FaultRule::Fail(kinds).From(nth).ForGood(persist));
    const size_t first_box = boxes().Shown().size();
    JobRun run;
    try {
      program().ClickRestore({false, "C:\\Zaloha"});
    } catch (const std::exception& error) {
      run.escaped = error.what();
    } catch (...) {
      run.escaped = "an exception that is no std::exception";
    }
    faulty_.ClearRules();
    run.boxes.assign(boxes().Shown().begin() + static_cast<std::ptrdiff_t>(first_box),
                     boxes().Shown().end());
    run.calls = faulty_.Calls();
    run.closed = Closed();
    run.visible = !windows().hidden;
    run.progress_window_shown = windows().AnyShown();
    run.open_streams = faulty_.OpenStreams();
    // The next start, on a disk that works again.
    MakeProgram(services_);
    program().restore.FinishInterruptedMoves();
    run.boxes.insert(run.boxes.end(),
                     boxes().Shown().begin() + static_cast<std::ptrdiff_t>(first_box) +
                         static_cast<std::ptrdiff_t>(run.boxes.size()),
                     boxes().Shown().end());
    return run;
  }

  // Checks what the user must be able to rely on after a run.
  void CheckRun(const JobRun& run) {
    EXPECT_EQ(run.escaped, "") << "an exception left the job";
    EXPECT_EQ(run.open_streams, 0) << "a file was left open";
    EXPECT_FALSE(run.progress_window_shown);
    // Either the program ends, or the main window is back for another try.
    EXPECT_TRUE(run.closed || run.visible);

    const bool data_restored = CheckAlias(run, kDataDir);
    const bool codes_restored = CheckAlias(run, kCodeListDir);
    if (run.Shown(kRestored)) {
      EXPECT_TRUE(data_restored) << "success shown for the data";
    }
    if (run.Shown(kCodeListsRestored)) {
      EXPECT_TRUE(codes_restored) << "success shown for the code lists";
    }
    if (!data_restored || !codes_restored) {
      EXPECT_TRUE(run.FailureShown()) << "tables left as they were without a word";
    }
    if (!run.FailureShown()) {
      EXPECT_TRUE(run.Shown(kRestored) && run.Shown(kCodeListsRestored))
          << "the job ended with neither success nor failure";
    }
    // The user knows the tables, not the temporaries copied beside them.
    for (const platform::ShownBox& box : run.boxes) {
      EXPECT_EQ(box.text.find("\\~VB"), std::string::npos) << box.text;
    }
    for (const auto& [archive, bytes] : archives_) {
      EXPECT_TRUE(Contents(archive) == bytes) << archive << " changed";
    }
  }

  // Checks the files of one alias directory; true when every archived
  // table holds its restored bytes.
  bool CheckAlias(const JobRun& run, const std::string& dir) {
    bool restored = true;
    bool untouched = true;
    std::vector<std::string> expected_names = {"Restore"};
    for (const TableFile& table : tables_) {
      if (table.dir != dir) continue;
      expected_names.push_back(table.name);
      const std::optional<std::string> now = Contents(table.Path());
      if (now != table.live) untouched = false;
      if (table.archived && now == table.archived) {
        // A failed date leaves the bytes right; only then may the date differ.
        if (!run.Failed(FsOp::kSetDate)) {
          EXPECT_EQ(fs().FileAge(table.Path()), archived_time_) << table.Path();
        }
        continue;
      }
      if (table.archived) restored = false;
      EXPECT_TRUE(now == table.live)
          << table.Path() << " holds neither its old bytes nor the restored ones: "
          << (now ? std::to_string(now->size()) + " bytes" : std::string("missing"));
    }
    const platform::CodePage& ansi = platform::CodePage::Current();
    for (const platform::SearchRec& found : fs().FindFiles(dir + "\\*.*", platform::kFaAnyFile)) {
      const bool expected =
          std::any_of(expected_names.begin(), expected_names.end(),
                      [&](const std::string& name) { return ansi.SameText(name, found.Name); });
      EXPECT_TRUE(expected) << "left in " << dir << ": " << found.Name;
    }
    EXPECT_TRUE(restored || untouched) << dir << ": some tables restored, others not";
    return restored;
  }

  std::optional<std::string> Contents(const std::string& path) {
    if (!fs().FileExists(path)) return std::nullopt;
    return drives_.ReadFile(path);
  }

  // Runs the job failing as given and checks it.
  void SweepRun(const std::vector<FsOp>& kinds, int64_t nth, bool persist) {
    const JobRun run = RunJob(kinds, nth, persist);
    SCOPED_TRACE("failed: " + run.Failures());
    EXPECT_NE(run.Failures(), "") << "nothing was failed";
    CheckRun(run);
    tally_.Add(persist, run.calls);
  }

  // The unharmed run: both archives restored and said so, nothing else.
  void CountOperations() {
    const JobRun run = RunJob({}, 0, false);
    CheckRun(run);
    std::vector<std::string> texts;
    for (const platform::ShownBox& box : run.boxes) texts.push_back(box.text);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1], kRestored);
    EXPECT_EQ(texts[3], kCodeListsRestored);
    EXPECT_TRUE(run.closed);
    counts_ = reliability::CountOperations(faulty_);
    ASSERT_GT(counts_[static_cast<size_t>(FsOp::kRename)], 0) << "nothing was moved";
    ASSERT_FALSE(HasFailure()) << "the unharmed run failed";
  }

  CachedDrives cached_{drives_.fs()};
  FaultyFileSystem faulty_{cached_};
  // The archives and their bytes, which a restore must leave as they are.
  std::vector<std::pair<std::string, std::string>> archives_;
  reliability::OpCounts counts_{};
  reliability::SweepTally tally_;
};

TEST_F(RestoreJobFaultSweepTest, EachOperationFailingOnceOrForGood) {
  ASSERT_NO_FATAL_FAILURE(CountOperations());
  reliability::SweepEachOperation(counts_, [this](const std::vector<FsOp>& kinds, int64_t n,
                                                  bool persist) { SweepRun(kinds, n, persist); });
  std::cout << tally_.Summary("Restore job, each operation failing");
}

// From the nth operation on, every operation of every kind fails: the
// clean-up after the first failure meets failures of its own.
TEST_F(RestoreJobFaultSweepTest, DiskThatFailsForGoodFromAnyOperation) {
  ASSERT_NO_FATAL_FAILURE(CountOperations());
  reliability::SweepDiskFailingForGood(
      counts_, [this](const std::vector<FsOp>& kinds, int64_t n, bool persist) {
        SweepRun(kinds, n, persist);
      });
  std::cout << tally_.Summary("Restore job, the disk failing for good");
}

}  // namespace
}  // namespace app_test
