// A volume that the host cannot read (a failing disk: the read fails with
// the host's reason) is an I/O failure of the archive, never damage: Restore
// ends with "Cannot read archive" naming the volume and the host's words
// (an exception with them when it is the header), never blaming a target;
// the inspector (bck test, list, backup --verify) ends its walk without a
// finding. Only a read that comes up short without a reason is the end of
// the volume.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reader/archive_inspector.h"
#include "platform/errors.h"
#include "platform/testing/faulty_file_system.h"
#include "tests/engine/reader/restore_fixture.h"

namespace {

using namespace testing_support;
using platform::testing::FaultRule;
using platform::testing::FaultyFileSystem;

constexpr char kReason[] = "Input/output error (injected)";

// Header 13 bytes; a.db: entry 15, block 4 + three chunks + 4; b.db.
const Bytes kNewA = Noise(40000, 7);
const Bytes kBlockA = CurrentBlockOf(kNewA);
const Bytes kArchive =
    Cat({Header("T", 40005, 2), Entry("c:\\a.db", kDate1), kBlockA, Entry("c:\\b.db", kDate1),
         CurrentBlockOf(TextBytes("hello")), EndMarker()});
constexpr int64_t kHeaderSize = 13;
const int64_t kBlockAAt = kHeaderSize + 15;
const int64_t kEntryBAt = kBlockAAt + static_cast<int64_t>(kBlockA.size());

struct ReadErrorCase {
  const char* name;
  int64_t readable;  // bytes of the archive that can be read
  // Restore: an exception (the header), else error 3; the files put in
  // place before the failure.
  bool in_header;
  int restored;
};

class ArchiveReadErrorTest : public RestoreFixture,
                             public testing::WithParamInterface<ReadErrorCase> {
 protected:
  void SetUp() override {
    drives_.WriteFile("C:\\R\\a.db", "previous", kDate2);
    Put("C:\\a.bck", kArchive);
    faulty_.AddRule(FaultRule::ReadBudget(GetParam().readable).On("C:\\a.bck"));
    services_ = drives_.services();
    services_.fs = &faulty_;
  }

  FaultyFileSystem faulty_{drives_.fs()};
  platform::Services services_;
};

TEST_P(ArchiveReadErrorTest, RestoreFailsWithTheArchiveAndTheHostsReason) {
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " thread(s)");
    errors_.clear();
    progress_.clear();
    engine::TBackupFile bf(nullptr, &services_);
    Record(bf);
    bf.SetThreads(threads);
    if (GetParam().in_header) {
      try {
        bf.Restore("C:\\a.bck", "C:\\R");
        ADD_FAILURE() << "no exception";
      } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot read archive");
        EXPECT_EQ(e.Reason(), kReason);
      }
      EXPECT_TRUE(errors_.empty());
    } else {
      EXPECT_FALSE(bf.Restore("C:\\a.bck", "C:\\R"));
      EXPECT_EQ(bf.Error(), engine::BackupError::kCannotReadArchive);
      EXPECT_EQ(
          errors_,
          (std::vector<std::pair<int32_t, std::string>>{
              {engine::ToCode(engine::BackupError::kCannotReadArchive), "Cannot read archive"}}));
      EXPECT_EQ(bf.ErrorFile(), "C:\\a.bck");
      EXPECT_EQ(bf.ErrorReason(), kReason);
      EXPECT_EQ(progress_.back().percent, 100);
    }
    EXPECT_EQ(Read("C:\\R\\a.db"), GetParam().restored > 0 ? Str(kNewA) : "previous");
    EXPECT_EQ(Listing("C:\\R"), GetParam().restored > 1 ? (std::vector<std::string>{"a.db", "b.db"})
                                                        : std::vector<std::string>{"a.db"});
    EXPECT_EQ(bf.FilesDone(), GetParam().restored);
    EXPECT_FALSE(bf.Busy());
  }
}

// The desktop program's box names the archive and the host's words.
TEST_P(ArchiveReadErrorTest, ErrorBoxNamesTheArchive) {
  if (GetParam().in_header) return;
  engine::TBackupFile bf(nullptr, &services_);
  drives_.boxes().Answer(platform::BoxResult::kOk);
  EXPECT_FALSE(bf.Restore("C:\\a.bck", "C:\\R"));
  ASSERT_EQ(drives_.boxes().Shown().size(), 1u);
  EXPECT_EQ(drives_.boxes().Shown()[0].text,
            "Cannot read archive\nArchive: C:\\a.bck (" + std::string(kReason) + ")");
}

TEST_P(ArchiveReadErrorTest, InspectorEndsWithoutAFinding) {
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " thread(s)");
    std::vector<std::string> findings;
    engine::InspectionCallbacks callbacks;
    callbacks.problem = [&findings](const engine::ArchiveProblem& p) {
      findings.push_back(p.what);
    };
    callbacks.mismatch = callbacks.problem;
    engine::ArchiveInspector inspector(faulty_);
    inspector.SetThreads(threads);
    const engine::InspectionSummary summary = inspector.Inspect("C:\\a.bck", callbacks);
    EXPECT_TRUE(summary.opened);
    EXPECT_TRUE(summary.unreadable);
    EXPECT_EQ(summary.read_reason, kReason);
    EXPECT_EQ(summary.read_volume, 1);
    EXPECT_EQ(summary.read_volume_name, "C:\\a.bck");
    EXPECT_EQ(summary.header_read, !GetParam().in_header);
    EXPECT_FALSE(summary.end_marker);
    EXPECT_EQ(summary.problems, 0);
    EXPECT_EQ(summary.mismatches, 0);
    EXPECT_EQ(findings, std::vector<std::string>{});
    EXPECT_FALSE(summary.intact());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Places, ArchiveReadErrorTest,
    testing::Values(ReadErrorCase{"InTheHeader", 5, true, 0},
                    ReadErrorCase{"InARecordLength", kHeaderSize + 2, false, 0},
                    ReadErrorCase{"InAChunkBeingRestored", kBlockAAt + 4 + 4 + 100, false, 0},
                    ReadErrorCase{"InTheNextName", kEntryBAt + 6, false, 1},
                    ReadErrorCase{"BeforeTheEndMarker", static_cast<int64_t>(kArchive.size()) - 2,
                                  false, 2}),
    [](const testing::TestParamInfo<ReadErrorCase>& info) { return info.param.name; });

// On a further volume too: the volume read last is named.
TEST(ArchiveReadErrorVolumeTest, NamesTheVolumeThatCannotBeRead) {
  test_support::TestDrives drives;
  const Bytes data = Noise(3 * 16384, 2);
  drives.WriteFile("C:\\a.bck", AsString(Cat({Header("", 3 * 16384, 1), Entry("c:\\a.db", kDate1),
                                              CurrentBlock({StoredChunk(Prefix(data, 16384))}),
                                              Continuation(2)})));
  drives.WriteFile(
      "C:\\a.002",
      AsString(Cat({CurrentBlock({StoredChunk(Bytes(data.begin() + 16384, data.end() - 16384)),
                                  StoredChunk(Bytes(data.end() - 16384, data.end()))}),
                    EndMarker()})));
  FaultyFileSystem faulty(drives.fs());
  faulty.AddRule(FaultRule::ReadBudget(4 + 4 + 100).On("C:\\a.002"));
  platform::Services services = drives.services();
  services.fs = &faulty;
  engine::TBackupFile bf(nullptr, &services);
  bf.SetOnNeedDisk([](platform::TObject*, uint16_t, bool&) {});
  bf.SetOnError([](platform::TObject*, int32_t, const std::string&) {});
  EXPECT_FALSE(bf.Restore("C:\\a.bck", "C:\\R"));
  EXPECT_EQ(bf.Error(), engine::BackupError::kCannotReadArchive);
  EXPECT_EQ(bf.ErrorFile(), "C:\\a.002");
  EXPECT_EQ(bf.ErrorReason(), kReason);
  EXPECT_FALSE(drives.Exists("C:\\R\\a.db"));

  engine::ArchiveInspector inspector(faulty);
  const engine::InspectionSummary summary = inspector.Inspect("C:\\a.bck", {});
  EXPECT_TRUE(summary.unreadable);
  EXPECT_EQ(summary.read_volume, 2);
  EXPECT_EQ(summary.read_volume_name, "C:\\a.002");
  EXPECT_EQ(summary.problems, 0);
}

}  // namespace
