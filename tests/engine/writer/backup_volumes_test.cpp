// Archives split over volumes of bounded size.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup_fixture.h"
#include "engine/error_code.h"
#include "platform/scripted_message_boxes.h"
#include "tests/support/incompressible.h"

namespace engine {
namespace {

using platform::BoxButtons;
using platform::BoxIcon;
using platform::BoxResult;
using test_support::Incompressible;
using testing::ElementsAre;

// At clFastest the Incompressible data does not shrink, so a full chunk of 16384 bytes is stored
// as it is and takes 16388 with its length field. The volume and chunk counts expected below rest
// on that size.
class VolumeTest : public BackupTest {
 protected:
  void SetUp() override { backup_->SetCompressionLevel(clFastest); }
};

// A chunk is started only while the position is below the limit less 16484, here 1423516. So the
// first two volumes take 87 chunks each, and the remaining 10 of the 184 go onto the third.
TEST_F(VolumeTest, DisketteSizedVolumesChainWithQuestions) {
  const std::string data = Incompressible(3000000, 7);
  drives_.WriteFile("C:\\Data\\big.db", data);
  backup_->SetMaxSize(1440000);
  // One answer for each change of volume: three volumes ask twice.
  drives_.boxes().Answer({BoxResult::kOk, BoxResult::kOk});
  ASSERT_TRUE(Run({"c:\\data\\big.db"}, "A:\\Vastor.bck"));

  const std::vector<std::string> volumes = Volumes("A:\\Vastor.bck");
  ASSERT_EQ(volumes.size(), 3u);
  EXPECT_TRUE(drives_.Exists("A:\\Vastor.002"));
  EXPECT_TRUE(drives_.Exists("A:\\Vastor.003"));
  for (const std::string& volume : volumes) EXPECT_LE(volume.size(), 1440000u);
  // The block's terminator of four zero bytes comes first, then the record's length, 12 in
  // little-endian order, then its text. The explicit 20 keeps the string from ending at its first
  // zero byte.
  EXPECT_EQ(volumes[0].substr(volumes[0].size() - 20),
            std::string("\0\0\0\0\x0C\0\0\0NEXT:DISK002", 20));
  // A further volume starts with a block's magic at once, without the archive header or a repeated
  // entry. That is why one entry gathers three blocks below.
  EXPECT_EQ(volumes[1].substr(0, 4), std::string("EC2\0", 4));
  EXPECT_EQ(volumes[1].substr(volumes[1].size() - 16), std::string("\x0C\0\0\0NEXT:DISK003", 16));

  const testing_archive::Image image = testing_archive::Parse(volumes);
  EXPECT_THAT(image.continuations, ElementsAre("NEXT:DISK002", "NEXT:DISK003"));
  EXPECT_TRUE(image.end_marker);
  ASSERT_EQ(image.entries.size(), 1u);
  EXPECT_EQ(image.entries[0].blocks.size(), 3u);
  EXPECT_EQ(image.entries[0].Content(), data);

  const auto& shown = drives_.boxes().Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Please insert disk 2 and click OK to continue.");
  EXPECT_EQ(shown[1].text, "Please insert disk 3 and click OK to continue.");
  EXPECT_EQ(shown[0].icon, BoxIcon::kInformation);
  EXPECT_EQ(shown[0].buttons, BoxButtons::kOkCancel);
  EXPECT_EQ(backup_->FilesDone(), 1);
}

// With a limit of 40000 a chunk may start below 23516, which lets two onto each volume. The 100000
// bytes make seven chunks, so four volumes and three questions.
TEST_F(VolumeTest, NeedDiskHandlerGetsEachVolumeNumber) {
  drives_.WriteFile("C:\\Data\\big.db", Incompressible(100000, 7));
  backup_->SetMaxSize(40000);
  std::vector<int> disks;
  // Continue comes in as true, so a handler that leaves it alone lets the run go on. With a
  // handler set, no message box is shown.
  backup_->SetOnNeedDisk([&](TObject*, uint16_t disk, bool& Continue) {
    EXPECT_TRUE(Continue);
    disks.push_back(disk);
  });
  ASSERT_TRUE(Run({"c:\\data\\big.db"}, "A:\\set"));
  EXPECT_THAT(disks, ElementsAre(2, 3, 4));
  // A name without an extension gets one appended.
  EXPECT_TRUE(drives_.Exists("A:\\set.004"));
  EXPECT_TRUE(drives_.boxes().Shown().empty());
  EXPECT_EQ(ParseVolumes("A:\\set").entries[0].Content().size(), 100000u);
}

// Header (18), entry "c:\f" (4 + 4 + 4) and magic (4) leave the first chunk
// test at position 34: a limit of 34 + 16484 keeps the chunk off volume 1.
struct LimitCase {
  int32_t max_size;
  size_t chunks_on_first_volume;
};

class VolumeLimitTest : public VolumeTest, public testing::WithParamInterface<LimitCase> {};

// The 20000 bytes make two chunks. With a limit of 16518 position 34 is already at the bound, and
// volume 1 closes with a terminated block that holds no chunk; one byte more lets the first chunk
// on.
TEST_P(VolumeLimitTest, PositionAtTheLimitGetsNoChunk) {
  drives_.WriteFile("C:\\f", Incompressible(20000, 7));
  backup_->SetMaxSize(GetParam().max_size);
  backup_->SetOnNeedDisk([](TObject*, uint16_t, bool&) {});
  ASSERT_TRUE(Run({"c:\\f"}, "A:\\v.bck"));
  const auto image = ParseVolumes("A:\\v.bck");
  ASSERT_EQ(image.entries.size(), 1u);
  EXPECT_EQ(image.entries[0].blocks[0].lengths.size(), GetParam().chunks_on_first_volume);
  EXPECT_TRUE(image.entries[0].blocks[0].terminated);
  EXPECT_EQ(image.entries[0].Content().size(), 20000u);
  for (const std::string& volume : Volumes("A:\\v.bck")) {
    EXPECT_LE(volume.size(), static_cast<size_t>(GetParam().max_size));
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, VolumeLimitTest,
                         testing::Values(LimitCase{34 + 16484, 0}, LimitCase{34 + 16485, 1}));

// The question is asked when the record naming disk 2 is already written, so volume 1 ends with
// that record and has no end marker. The one entry is big.db; later.db is not begun. The last
// progress event still reports 100 percent, with no file name.
TEST_F(VolumeTest, CancelEndsTheRunAfterTheContinuationRecordWithoutReport) {
  drives_.WriteFile("C:\\Data\\big.db", Incompressible(100000, 7));
  drives_.WriteFile("C:\\Data\\later.db", "later");
  backup_->SetMaxSize(40000);
  drives_.boxes().Answer(BoxResult::kCancel);
  EXPECT_FALSE(Run({"c:\\data\\big.db", "c:\\data\\later.db"}, "A:\\Vastor.bck"));
  EXPECT_FALSE(drives_.Exists("A:\\Vastor.002"));
  const std::string first = drives_.ReadFile("A:\\Vastor.bck");
  EXPECT_EQ(first.substr(first.size() - 12), "NEXT:DISK002");
  const auto image = testing_archive::Parse(first);
  EXPECT_FALSE(image.end_marker);
  EXPECT_EQ(image.entries.size(), 1u);
  EXPECT_EQ(backup_->Error(), BackupError::kNone);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(drives_.boxes().Shown().size(), 1u);
  EXPECT_EQ(events_.back().percent, 100);
  EXPECT_EQ(events_.back().file, "");
}

TEST_F(VolumeTest, HandlerDecliningTheDiskStopsLikeCancel) {
  drives_.WriteFile("C:\\Data\\big.db", Incompressible(100000, 7));
  backup_->SetMaxSize(40000);
  backup_->SetOnNeedDisk([](TObject*, uint16_t, bool& Continue) { Continue = false; });
  EXPECT_FALSE(Run({"c:\\data\\big.db"}, "A:\\Vastor.bck"));
  EXPECT_FALSE(drives_.Exists("A:\\Vastor.002"));
  EXPECT_EQ(backup_->Error(), BackupError::kNone);
  EXPECT_TRUE(errors_.empty());
}

// The first file is exactly one chunk long, which leaves volume 1 room for the second file's entry
// but not for its data. That file then has two blocks, an empty one on volume 1 and one with its
// six bytes on volume 2.
TEST_F(VolumeTest, VolumeFullBeforeAFilesFirstChunkHoldsAnEmptyBlock) {
  // Header (18), entry of c:\d\1 (14), magic (4), its stored chunk (16388)
  // and terminator (4), then the entry of c:\d\2 (14) and magic (4): the
  // second file's first chunk test is at 16446, just at the limit.
  drives_.WriteFile("C:\\d\\1", Incompressible(16384, 7));
  drives_.WriteFile("C:\\d\\2", "second");
  backup_->SetMaxSize(16446 + 16484);
  backup_->SetOnNeedDisk([](TObject*, uint16_t, bool&) {});
  ASSERT_TRUE(Run({"c:\\d\\1", "c:\\d\\2"}, "A:\\v.bck"));
  const auto image = ParseVolumes("A:\\v.bck");
  ASSERT_EQ(image.entries.size(), 2u);
  ASSERT_EQ(image.entries[1].blocks.size(), 2u);
  EXPECT_TRUE(image.entries[1].blocks[0].lengths.empty());
  EXPECT_EQ(image.entries[1].blocks[1].volume, 2);
  EXPECT_EQ(image.entries[1].Content(), "second");
}

}  // namespace
}  // namespace engine
