// Restore and the inspector read a continuation record alike: characters 10
// to 12 of its text name the next volume's file, leading zeros kept, also
// when they are fewer than three or text follows them. The inspector follows
// such a record where Restore does, and reports it as not the writer's;
// digits that are not decimal stop both.
#include <gtest/gtest.h>

#include "engine/reader/archive_inspector.h"
#include "platform/errors.h"
#include "tests/engine/reader/restore_fixture.h"

namespace {

using namespace testing_support;

struct DigitsCase {
  const char* name;
  const char* record;
  const char* next_volume;  // the file it names; empty: none, both stop
  bool exact;               // as the writer makes it: no problem to report
};

class ContinuationDigitsTest : public RestoreFixture,
                               public testing::WithParamInterface<DigitsCase> {
 protected:
  void SetUp() override {
    const std::string record = GetParam().record;
    Put("C:\\V\\a.bck",
        Cat({Header("", 16387, 1), Entry("c:\\a.db", kDate1), CurrentBlockOf(first_),
             Int32(static_cast<int32_t>(record.size())), TextBytes(record)}));
    if (*GetParam().next_volume != '\0') {
      Put(GetParam().next_volume, Cat({CurrentBlockOf(TextBytes("end")), EndMarker()}));
    }
  }

  const Bytes first_ = Noise(16384, 1);
};

TEST_P(ContinuationDigitsTest, RestoreAndTheInspectorFollowTheSameVolume) {
  const bool followed = *GetParam().next_volume != '\0';
  AcceptEveryDisk();
  if (followed) {
    EXPECT_TRUE(bf_.Restore("C:\\V\\a.bck", "C:\\R"));
    EXPECT_EQ(Read("C:\\R\\a.db"), Str(first_) + "end");
  } else {
    EXPECT_THROW(bf_.Restore("C:\\V\\a.bck", "C:\\R"), platform::Exception);
  }

  std::vector<engine::InspectedEntry> entries;
  std::vector<std::string> volumes;
  std::vector<std::string> problems;
  engine::InspectionCallbacks callbacks;
  callbacks.entry = [&](const engine::InspectedEntry& e) { entries.push_back(e); };
  callbacks.volume = [&](int, const std::string& name) { volumes.push_back(name); };
  callbacks.problem = [&](const engine::ArchiveProblem& p) { problems.push_back(p.what); };
  engine::ArchiveInspector inspector(drives_.fs());
  const engine::InspectionSummary summary = inspector.Inspect("C:\\V\\a.bck", callbacks);

  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].size, followed ? 16387 : 16384);
  EXPECT_EQ(summary.end_marker, followed);
  EXPECT_EQ(summary.intact(), GetParam().exact);
  if (followed) {
    EXPECT_EQ(volumes, (std::vector<std::string>{"C:\\V\\a.bck", GetParam().next_volume}));
    EXPECT_EQ(entries[0].last_volume, 2);
  }
  if (!GetParam().exact) {
    EXPECT_EQ(problems, std::vector<std::string>{"a malformed continuation record"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, ContinuationDigitsTest,
    testing::Values(DigitsCase{"ThreeDigits", "NEXT:DISK002", "C:\\V\\a.002", true},
                    DigitsCase{"OneDigit", "NEXT:DISK2", "C:\\V\\a.2", false},
                    DigitsCase{"TwoDigits", "NEXT:DISK02", "C:\\V\\a.02", false},
                    DigitsCase{"TextAfterTheDigits", "NEXT:DISK002;", "C:\\V\\a.002", false},
                    DigitsCase{"NotDecimal", "NEXT:DISK0x2", "", false}),
    [](const testing::TestParamInfo<DigitsCase>& info) { return info.param.name; });

}  // namespace
