// What becomes of the archive attributes and of the files that change while
// Backup reads them: a file changed between its open and its last read is
// stored as read, told and keeps its attribute; an attribute that cannot be
// cleared is told; with DeferArchiveFlag nothing is cleared until
// ClearArchiveFlags.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "archive_marks_fixture.h"

namespace engine {
namespace {

using platform::kFaArchive;
using platform::testing::FaultRule;
using platform::testing::FsOp;
using testing::ElementsAre;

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
