// Backup with chunks compressed ahead on worker threads writes the same
// bytes, raises the same events in the same order and ends the same way as
// the single-threaded writer: across volumes, with stored chunks, on a stop
// request, a declined disk and a source that fails to read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backup_fixture.h"
#include "engine/error_code.h"
#include "tests/support/incompressible.h"

namespace engine {
namespace {

using platform::testing::FaultRule;
using platform::testing::FsOp;
using test_support::Incompressible;
struct Outcome {
  bool result = false;
  BackupError error = BackupError::kNone;
  int32_t bytes_done = 0;
  int32_t files_done = 0;
  std::vector<std::string> events;  // progress and disk requests, in order
  std::vector<std::string> volumes;
};

struct Scenario {
  const char* name;
  int32_t max_size;
  TCompressionLevel level;
  // Asked after each recorded progress event: false clears Continue.
  std::function<bool(const ProgressEvent&)> go_on;
  // Disk ids whose request is declined.
  std::vector<uint16_t> declined_disks;
  bool failing_read;
  // A later file cannot be opened for its entry (measuring it could).
  bool failing_open = false;
};

class ParallelBackupTest : public BackupTest, public testing::WithParamInterface<Scenario> {
 protected:
  Outcome Backup(int threads) {
    for (const std::string& name : Names("A:\\set.*")) {
      (void)drives_.fs().DeleteFile("A:\\" + name);
    }
    const Scenario& s = GetParam();
    if (s.failing_read) {
      UseFaultyFileSystem();
      faulty_.AddRule(FaultRule::ReadBudget(50000).On("C:\\Data\\d text.db"));
    }
    if (s.failing_open) {
      UseFaultyFileSystem();
      faulty_.AddRule(FaultRule::Fail({FsOp::kOpen}).On("C:\\Data\\d text.db").From(2));
    }
    backup_->SetThreads(threads);
    backup_->SetCompressionLevel(s.level);
    backup_->SetMaxSize(s.max_size);
    Outcome outcome;
    events_.clear();
    errors_.clear();
    on_progress_ = [&](const ProgressEvent& e, bool& go_on) {
      outcome.events.push_back(e.file + " " + std::to_string(e.percent));
      if (s.go_on && !s.go_on(e)) go_on = false;
    };
    backup_->SetOnNeedDisk([&](platform::TObject*, uint16_t disk, bool& go_on) {
      outcome.events.push_back("disk " + std::to_string(disk));
      for (uint16_t declined : s.declined_disks) go_on = go_on && disk != declined;
    });
    outcome.result = Run({"C:\\Data\\*.*"}, "A:\\set.bck");
    outcome.error = backup_->Error();
    outcome.bytes_done = backup_->BytesDone();
    outcome.files_done = backup_->FilesDone();
    outcome.volumes = Volumes("A:\\set.bck");
    return outcome;
  }

  void SetUp() override {
    std::string text;
    for (int i = 0; text.size() < 300000; ++i) {
      text += "Záznam " + std::to_string(i * 7919 % 100003) + " Košice, Žilina; ";
    }
    drives_.WriteFile("C:\\Data\\a table.db", text.substr(0, 120000));
    drives_.WriteFile("C:\\Data\\b noise.db", Incompressible(70000, 7));
    drives_.WriteFile("C:\\Data\\c small.px", "index");
    drives_.WriteFile("C:\\Data\\d text.db", text);
    drives_.WriteFile("C:\\Data\\e empty.mb", "");
    drives_.WriteFile("C:\\Data\\f tail.db", Incompressible(20000, 3) + text.substr(0, 30000));
  }
};

TEST_P(ParallelBackupTest, SameArchiveAndEventsOnEveryThreadCount) {
  const Outcome classic = Backup(1);
  ASSERT_FALSE(classic.events.empty());
  for (int threads : {2, 3, 8}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    const Outcome parallel = Backup(threads);
    EXPECT_EQ(parallel.result, classic.result);
    EXPECT_EQ(parallel.error, classic.error);
    EXPECT_EQ(parallel.bytes_done, classic.bytes_done);
    EXPECT_EQ(parallel.files_done, classic.files_done);
    EXPECT_EQ(parallel.events, classic.events);
    ASSERT_EQ(parallel.volumes.size(), classic.volumes.size());
    for (size_t i = 0; i < classic.volumes.size(); ++i) {
      EXPECT_TRUE(parallel.volumes[i] == classic.volumes[i]) << "volume " << i + 1;
    }
  }
}

// Each scenario's premise holds on the single-threaded writer.
TEST_P(ParallelBackupTest, ScenarioDoesWhatItSays) {
  const Scenario& s = GetParam();
  const Outcome classic = Backup(1);
  if (s.max_size != 0) {
    EXPECT_GT(classic.volumes.size(), 2u);
  }
  if (s.failing_read || s.failing_open) {
    EXPECT_EQ(classic.error, BackupError::kCannotReadFile);
  }
  if (s.go_on || !s.declined_disks.empty()) {
    EXPECT_FALSE(classic.result);
    EXPECT_EQ(classic.error, BackupError::kNone);
  }
  if (!s.go_on && s.declined_disks.empty() && !s.failing_read && !s.failing_open) {
    EXPECT_TRUE(classic.result);
  }
  const testing_archive::Image image = ParseVolumes("A:\\set.bck");
  bool stored = false;
  for (const auto& entry : image.entries) {
    for (const auto& block : entry.blocks) {
      for (int32_t length : block.lengths) stored = stored || length < 0;
    }
  }
  EXPECT_TRUE(stored);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, ParallelBackupTest,
    testing::Values(Scenario{"MaxInVolumes", 40000, clMax, nullptr, {}, false},
                    Scenario{"FastestOneFile", 0, clFastest, nullptr, {}, false},
                    Scenario{"NoneInVolumes", 50000, clNone, nullptr, {}, false},
                    Scenario{"StopMidFile",
                             40000,
                             clMax,
                             [](const ProgressEvent& e) {
                               return e.file.find("d text") == std::string::npos || e.percent < 60;
                             },
                             {},
                             false},
                    Scenario{"DeclinedDisk", 40000, clDefault, nullptr, {5}, false},
                    Scenario{"ReadFailsMidFile", 40000, clMax, nullptr, {}, true},
                    Scenario{"LaterFileCannotBeOpened", 40000, clMax, nullptr, {}, false, true}),
    [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

// Files read ahead are closed once read whole, and empty files take no room
// among the chunks: however far reading runs ahead, no source stays open
// but the one being read.
class BackupReadAheadTest : public BackupTest {};

TEST_F(BackupReadAheadTest, FilesReadAheadHoldNoHandles) {
  drives_.WriteFile("C:\\Data\\a big.db", Incompressible(200000, 5));
  for (int i = 100; i < 200; ++i) {
    drives_.WriteFile("C:\\Data\\e" + std::to_string(i) + ".db", i % 10 == 0 ? "" : "x");
  }
  UseFaultyFileSystem();
  // Measuring opens each file once; the second open is for its entry.
  faulty_.AddRule(FaultRule::Fail({FsOp::kOpen}).On("C:\\Data\\e199.db").From(2));
  backup_->SetThreads(2);
  EXPECT_FALSE(Run({"C:\\Data\\*.*"}, "A:\\set.bck"));
  EXPECT_EQ(backup_->Error(), BackupError::kCannotReadFile);
  const std::vector<platform::testing::FsCall> failures = faulty_.Failures();
  ASSERT_EQ(failures.size(), 1u);
  for (const auto& [name, mode] : failures[0].open_files) {
    EXPECT_EQ(name.rfind("C:\\Data\\", 0), std::string::npos) << name << " is open";
  }
}

}  // namespace
}  // namespace engine
