// What becomes of the archive attributes and of the files that change while
// Backup reads them: a file changed between its open and its last read is
// stored as read, told and keeps its attribute; an attribute that cannot be
// cleared is told; with DeferArchiveFlag nothing is cleared until
// ClearArchiveFlags.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "backup_fixture.h"
#include "tests/support/incompressible.h"
#include "tests/support/status_assertions.h"

namespace engine {
namespace {

using platform::kFaArchive;
using platform::testing::FaultRule;
using platform::testing::FsOp;
using test_support::Incompressible;
using testing::ElementsAre;
using testing::IsEmpty;

// A notice, or a stored file ("stored" in place of the notice's number).
struct Told {
  std::string file;
  std::string what;
  bool operator==(const Told&) const = default;
};

void PrintTo(const Told& t, std::ostream* os) { *os << "{" << t.file << ", " << t.what << "}"; }

std::string NoticeName(TBackupNotice notice) {
  switch (notice) {
    case bnChangedWhileRead:
      return "changed";
    case bnNotMarked:
      return "not marked";
    default:
      return "notice " + std::to_string(static_cast<int>(notice));
  }
}

class MarksTest : public BackupTest {
 protected:
  void SetUp() override {
    if (!drives_.KeepsArchiveAttribute()) GTEST_SKIP() << "the host keeps no archive attribute";
    drives_.WriteFile("C:\\Data\\a.db", "abc");
    drives_.WriteFile("C:\\Data\\b.db", Incompressible(40000, 7));
    for (const char* name : {"C:\\Data\\a.db", "C:\\Data\\b.db"}) {
      ASSERT_OK(drives_.fs().SetAttributes(name, kFaArchive));
    }
    ASSERT_OK(drives_.fs().CreateDir("C:\\out"));
  }

  // Call after UseFaultyFileSystem, which builds a new component.
  void Prepare() {
    backup_->SetSetArchiveFlag(true);
    backup_->SetOnBackupNotice(
        [this](TObject*, const std::string& file, TBackupNotice notice, const std::string& detail) {
          told_.push_back({file, NoticeName(notice)});
          details_.push_back(detail);
        });
    backup_->SetOnFileStored([this](TObject*, const std::string& file, int64_t) {
      told_.push_back({file, "stored"});
      details_.emplace_back();
    });
  }

  bool Marked(const std::string& path) {
    return (drives_.fs().GetAttributes(path) & kFaArchive) != 0;
  }

  // Rewrites bytes of a file in place on the host, its size kept, and puts
  // its time an hour back, so that the change shows whatever the
  // resolution of the host's clock.
  void RewriteInPlace(const std::string& path) {
    const std::filesystem::path host = drives_.HostPath(path);
    std::fstream(host, std::ios::binary | std::ios::in | std::ios::out) << "REWRITTEN";
    std::filesystem::last_write_time(
        host, std::filesystem::last_write_time(host) - std::chrono::hours(1));
  }
  void Grow(const std::string& path) {
    std::ofstream(drives_.HostPath(path), std::ios::binary | std::ios::app) << "more";
  }

  std::vector<Told> told_;
  std::vector<std::string> details_;  // of each told_, empty for a stored file
};

enum class Change { kGrows, kRewrittenInPlace };

class ChangedWhileReadTest : public MarksTest, public testing::WithParamInterface<Change> {};

TEST_P(ChangedWhileReadTest, IsStoredAsReadToldAndKeepsItsAttribute) {
  Prepare();
  // After b.db's first chunk, with two still to read.
  on_progress_ = [this](const ProgressEvent& e, bool&) {
    if (e.file != "c:\\data\\b.db" || ChunkEvents().size() != 2) return;
    if (GetParam() == Change::kGrows) {
      Grow("C:\\Data\\b.db");
    } else {
      RewriteInPlace("C:\\Data\\b.db");
    }
  };
  ASSERT_TRUE(Run({"c:\\data\\*.db"}, "C:\\out\\x.bck"));
  EXPECT_THAT(told_,
              ElementsAre(Told{"c:\\data\\a.db", "stored"}, Told{"c:\\data\\b.db", "changed"},
                          Told{"c:\\data\\b.db", "stored"}));
  EXPECT_EQ(backup_->FilesLeftOut(), 0) << "it is in the archive";
  EXPECT_TRUE(Marked("C:\\Data\\b.db"));
  EXPECT_FALSE(Marked("C:\\Data\\a.db"));
  const auto image = ParseVolumes("C:\\out\\x.bck");
  ASSERT_EQ(image.entries.size(), 2u);
  EXPECT_EQ(image.entries[1].Content().size(), 40000u) << "stored at the length it was opened with";
  EXPECT_TRUE(image.end_marker);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedWhileReadTest,
                         testing::Values(Change::kGrows, Change::kRewrittenInPlace));

TEST_F(MarksTest, FileChangedAfterItsLastReadIsNotToldButKeepsItsAttribute) {
  Prepare();
  // b.db's last chunk is read before its last progress event.
  on_progress_ = [this](const ProgressEvent& e, bool&) {
    if (e.file == "c:\\data\\b.db" && ChunkEvents().size() == 4) Grow("C:\\Data\\b.db");
  };
  ASSERT_TRUE(Run({"c:\\data\\*.db"}, "C:\\out\\x.bck"));
  EXPECT_THAT(told_,
              ElementsAre(Told{"c:\\data\\a.db", "stored"}, Told{"c:\\data\\b.db", "stored"}));
  EXPECT_TRUE(Marked("C:\\Data\\b.db"));
}

// A file changed while it is read is never stored without a word, and only
// a file that stayed as it was read loses its attribute: random sizes, a
// random change at a random chunk, or none.
TEST_F(MarksTest, ChangesAtRandomPointsAreToldExactlyWhenTheyFallWithinTheReading) {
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

struct RefusalCase {
  const char* name;
  const char* refused;  // the file whose attribute cannot be set; "" for all
  std::vector<std::string> unmarked;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class AttributeRefusedTest : public MarksTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(AttributeRefusedTest, EachFileLeftMarkedIsTold) {
  UseFaultyFileSystem();
  Prepare();
  drives_.WriteFile("C:\\Data\\c.db", "ccc");
  for (const char* name : {"C:\\Data\\a.db", "C:\\Data\\b.db", "C:\\Data\\c.db"}) {
    ASSERT_OK(drives_.fs().SetAttributes(name, kFaArchive));
  }
  FaultRule rule = FaultRule::Fail({FsOp::kSetAttributes}).ForGood();
  if (*GetParam().refused != '\0') rule.On(GetParam().refused);
  faulty_.AddRule(rule);
  ASSERT_TRUE(Run({"c:\\data\\*.db"}, "C:\\out\\x.bck"));
  std::vector<std::string> unmarked;
  for (size_t i = 0; i < told_.size(); ++i) {
    if (told_[i].what != "not marked") continue;
    unmarked.push_back(told_[i].file);
    EXPECT_THAT(details_[i], testing::HasSubstr("denied")) << "the host's reason";
  }
  EXPECT_EQ(unmarked, GetParam().unmarked);
  EXPECT_EQ(backup_->FilesLeftOut(), 0);
  EXPECT_TRUE(errors_.empty());
  for (const char* name : {"a.db", "b.db", "c.db"}) {
    const bool refused = std::find(unmarked.begin(), unmarked.end(),
                                   std::string("c:\\data\\") + name) != unmarked.end();
    EXPECT_EQ(Marked(std::string("C:\\Data\\") + name), refused) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, AttributeRefusedTest,
    testing::Values(RefusalCase{"OneFile", "C:\\Data\\b.db", {"c:\\data\\b.db"}},
                    // A read-only source: every attribute stays.
                    RefusalCase{
                        "EveryFile", "", {"c:\\data\\a.db", "c:\\data\\b.db", "c:\\data\\c.db"}}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(MarksTest, DeferredAttributesAreClearedOnlyByClearArchiveFlags) {
  Prepare();
  backup_->SetDeferArchiveFlag(true);
  ASSERT_TRUE(Run({"c:\\data\\*.db"}, "C:\\out\\x.bck"));
  EXPECT_TRUE(Marked("C:\\Data\\a.db"));
  EXPECT_TRUE(Marked("C:\\Data\\b.db"));
  // Changed since it was read: its present content is in no archive.
  drives_.WriteFile("C:\\Data\\a.db", "changed");
  EXPECT_TRUE(backup_->ClearArchiveFlags());
  EXPECT_TRUE(Marked("C:\\Data\\a.db"));
  EXPECT_FALSE(Marked("C:\\Data\\b.db"));
  // Nothing is left to clear a second time.
  ASSERT_OK(drives_.fs().SetAttributes("C:\\Data\\b.db", kFaArchive));
  EXPECT_TRUE(backup_->ClearArchiveFlags());
  EXPECT_TRUE(Marked("C:\\Data\\b.db"));
  EXPECT_THAT(told_,
              ElementsAre(Told{"c:\\data\\a.db", "stored"}, Told{"c:\\data\\b.db", "stored"}));
}

TEST_F(MarksTest, DeferredRunThatDidNotSucceedLeavesNothingToClear) {
  Prepare();
  backup_->SetDeferArchiveFlag(true);
  ASSERT_TRUE(Run({"c:\\data\\a.db"}, "C:\\out\\x.bck"));
  // The next run stops: what the first left to clear is gone with it.
  on_progress_ = [](const ProgressEvent& e, bool& Continue) {
    if (!e.file.empty()) Continue = false;
  };
  EXPECT_FALSE(Run({"c:\\data\\*.db"}, "C:\\out\\y.bck"));
  EXPECT_TRUE(backup_->ClearArchiveFlags());
  EXPECT_TRUE(Marked("C:\\Data\\a.db"));
  EXPECT_TRUE(Marked("C:\\Data\\b.db"));
}

TEST_F(MarksTest, DeferredClearingTellsWhatItCannotClear) {
  UseFaultyFileSystem();
  Prepare();
  backup_->SetDeferArchiveFlag(true);
  ASSERT_TRUE(Run({"c:\\data\\*.db"}, "C:\\out\\x.bck"));
  faulty_.AddRule(FaultRule::Fail({FsOp::kSetAttributes}).On("C:\\Data\\a.db"));
  EXPECT_FALSE(backup_->ClearArchiveFlags());
  EXPECT_THAT(told_, ElementsAre(Told{"c:\\data\\a.db", "stored"}, Told{"c:\\data\\b.db", "stored"},
                                 Told{"c:\\data\\a.db", "not marked"}));
  EXPECT_TRUE(Marked("C:\\Data\\a.db"));
  EXPECT_FALSE(Marked("C:\\Data\\b.db"));
}

TEST_F(MarksTest, WithoutDeferringTheRunClearsAtItsEndAndLeavesNothingPending) {
  Prepare();
  ASSERT_TRUE(Run({"c:\\data\\*.db"}, "C:\\out\\x.bck"));
  EXPECT_FALSE(Marked("C:\\Data\\a.db"));
  ASSERT_OK(drives_.fs().SetAttributes("C:\\Data\\a.db", kFaArchive));
  EXPECT_TRUE(backup_->ClearArchiveFlags());
  EXPECT_TRUE(Marked("C:\\Data\\a.db"));
}

}  // namespace
}  // namespace engine
