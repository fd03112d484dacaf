// What Backup does at the edges the format cannot hold: volume limits too
// small for a chunk, a first volume named like a further one, sizes at
// 2^31, sources that deliver less than their size, and a stream given a
// volume limit. Each failure also says which file it concerns and why.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "backup_fixture.h"
#include "engine/error_code.h"
#include "platform/stream.h"
#include "tests/support/incompressible.h"

namespace engine {
namespace {

using platform::testing::FaultRule;
using test_support::Incompressible;
using testing::ElementsAre;
using testing::Pair;

// One more than the largest signed 32-bit value. The shift is done in 64 bits because it would not
// fit in an int.
constexpr int64_t k2Pow31 = int64_t{1} << 31;
constexpr char kBeyondFormat[] = "the archive would pass the format's limit of 2 GiB";

class LimitTest : public BackupTest {
 protected:
  // For runs refused before any output: the archive must not have existed beforehand, and drive A:
  // must hold no file at all, so a leftover under another name is found too.
  void ExpectRefusedWithoutArchive(const std::string& archive, const std::string& reason) {
    EXPECT_EQ(backup_->Error(), BackupError::kCannotWriteArchive);
    EXPECT_EQ(backup_->ErrorFile(), archive);
    EXPECT_EQ(backup_->ErrorReason(), reason);
    EXPECT_THAT(errors_, ElementsAre(Pair(ToCode(BackupError::kCannotWriteArchive),
                                          "Cannot write to archive")));
    EXPECT_FALSE(drives_.Exists(archive));
    EXPECT_TRUE(Names("A:\\*.*").empty());
    EXPECT_TRUE(ChunkEvents().empty());
    // Even a refused run reports progress up to 100, without a file name. The assertion guards
    // back(), which must not be called on an empty vector.
    ASSERT_FALSE(events_.empty());
    EXPECT_EQ(events_.back().percent, 100);
  }
};

class SmallMaxSizeTest : public LimitTest, public testing::WithParamInterface<int32_t> {};

TEST_P(SmallMaxSizeTest, IsRefusedBeforeAnythingIsWritten) {
  drives_.WriteFile("C:\\Data\\a.db", "abc");
  backup_->SetMaxSize(GetParam());
  EXPECT_FALSE(Run({"c:\\data\\a.db"}, "A:\\x.bck"));
  ExpectRefusedWithoutArchive("A:\\x.bck", "the volume limit is too small to hold a chunk of data");
}

// 16488 is one byte below the smallest limit that works, 16489, which has its own test below.
// Negative limits are refused as well; they do not mean "no limit", as 0 does.
INSTANTIATE_TEST_SUITE_P(Sizes, SmallMaxSizeTest,
                         testing::Values(1, 16488, -1, std::numeric_limits<int32_t>::min()));

// One archive name with a volume limit, where 0 means none, and whether Backup must refuse the
// pair.
struct ArchiveNameCase {
  const char* archive;
  int32_t max_size;
  bool refused;
};

class VolumeLikeNameTest : public LimitTest, public testing::WithParamInterface<ArchiveNameCase> {};

// Volume 2 of an archive named x.002 would be written over volume 1.
TEST_P(VolumeLikeNameTest, FirstVolumeNamedLikeAFurtherOneIsRefusedUntouched) {
  const ArchiveNameCase& c = GetParam();
  // 40000 bytes that do not compress cannot fit in two volumes of 20000 once headers are added, so
  // an accepted run with that limit does write .002 and .003.
  drives_.WriteFile("C:\\Data\\a.db", Incompressible(40000, 7));
  drives_.WriteFile(c.archive, "an earlier volume");
  backup_->SetMaxSize(c.max_size);
  backup_->SetCompressionLevel(clNone);
  // The handler leaves its flag as it was passed, and the run goes on to the next volume without
  // asking through a box.
  backup_->SetOnNeedDisk([](TObject*, uint16_t, bool&) {});
  const bool result = Run({"c:\\data\\a.db"}, c.archive);
  if (c.refused) {
    EXPECT_FALSE(result);
    EXPECT_EQ(backup_->Error(), BackupError::kCannotWriteArchive);
    EXPECT_THAT(errors_, ElementsAre(Pair(ToCode(BackupError::kCannotWriteArchive),
                                          "Cannot write to archive")));
    EXPECT_EQ(backup_->ErrorFile(), c.archive);
    EXPECT_EQ(backup_->ErrorReason(),
              "the archive's name is that of a further volume (.002 to .999)");
    // The name has to be checked before the archive is opened for writing, or the earlier volume
    // would already be lost.
    EXPECT_EQ(drives_.ReadFile(c.archive), "an earlier volume");
    EXPECT_TRUE(ChunkEvents().empty());
  } else {
    EXPECT_TRUE(result);
    // x.002 read as a chain would find itself again as its volume 2.
    const auto image = c.max_size == 0 ? testing_archive::Parse(drives_.ReadFile(c.archive))
                                       : ParseVolumes(c.archive);
    EXPECT_EQ(image.entries.at(0).Content().size(), 40000u);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, VolumeLikeNameTest,
                         testing::Values(ArchiveNameCase{"A:\\x.002", 20000, true},
                                         ArchiveNameCase{"A:\\x.999", 20000, true},
                                         ArchiveNameCase{"A:/v.d/x.010", 20000, true},
                                         ArchiveNameCase{"A:\\x.001", 20000, false},
                                         ArchiveNameCase{"A:\\x.000", 20000, false},
                                         ArchiveNameCase{"A:\\x.0002", 20000, false},
                                         ArchiveNameCase{"A:\\x.02", 20000, false},
                                         ArchiveNameCase{"A:\\x.00a", 20000, false},
                                         // Without a volume limit there is only the one file.
                                         ArchiveNameCase{"A:\\x.002", 0, false}));

TEST_F(LimitTest, SmallestUsableMaxSizeTakesOneChunkPerFurtherVolume) {
  const std::string data = Incompressible(40000, 7);
  drives_.WriteFile("C:\\Data\\a.db", data);
  backup_->SetMaxSize(16489);
  backup_->SetOnNeedDisk([](TObject*, uint16_t, bool&) {});
  ASSERT_TRUE(Run({"c:\\data\\a.db"}, "A:\\x.bck"));
  const auto image = ParseVolumes("A:\\x.bck");
  ASSERT_EQ(image.entries.size(), 1u);
  EXPECT_EQ(image.entries[0].Content(), data);
  // The data is cut into chunks of 16384, 16384 and 7232 bytes, and there are as many
  // continuations as chunks.
  EXPECT_EQ(image.continuations.size(), 3u);
  for (const std::string& volume : Volumes("A:\\x.bck")) EXPECT_LE(volume.size(), 16489u);
}

TEST_F(LimitTest, FileOf2Pow31BytesIsRefused) {
  drives_.WriteFile("C:\\Data\\huge.db", "");
  // Extending an empty file gives it the size without writing 2 GiB of data.
  ResizeFile("C:\\Data\\huge.db", k2Pow31);
  EXPECT_FALSE(Run({"c:\\data\\huge.db"}, "A:\\x.bck"));
  ExpectRefusedWithoutArchive("A:\\x.bck", kBeyondFormat);
  // 2^31 squeezed into a signed 32-bit number would come out negative.
  EXPECT_GE(backup_->TotalSize(), 0);
}

TEST_F(LimitTest, TotalSizeReaching2Pow31IsRefused) {
  drives_.WriteFile("C:\\Data\\a.db", "");
  // Each file alone stays within the limit; only the sum, 2147483647 + 1, reaches 2^31. The volume
  // limit set below does not help, because the total size counts for the whole archive and not for
  // a volume.
  ResizeFile("C:\\Data\\a.db", k2Pow31 - 1);
  drives_.WriteFile("C:\\Data\\b.db", "b");
  backup_->SetMaxSize(1440000);
  EXPECT_FALSE(Run({"c:\\data\\*.db"}, "A:\\x.bck"));
  ExpectRefusedWithoutArchive("A:\\x.bck", kBeyondFormat);
  EXPECT_GE(backup_->TotalSize(), 0);
}

TEST_F(LimitTest, FileGrowingPast2Pow31DuringTheRunIsRefusedAtItsEntry) {
  drives_.WriteFile("C:\\Data\\a.db", "abc");
  drives_.WriteFile("C:\\Data\\b.db", "b");
  on_progress_ = [this](const ProgressEvent& e, bool&) {
    // At the start the sizes add up to 4 bytes, so the run is let through. b.db grows once a.db
    // has been read, which only a second check at its own entry can notice.
    if (e.file == "c:\\data\\a.db") ResizeFile("C:\\Data\\b.db", k2Pow31);
  };
  platform::MemoryStream stream;
  backup_->SetBackupStream(&stream);
  EXPECT_FALSE(Run({"c:\\data\\*.db"}, ":STREAM"));
  EXPECT_THAT(errors_, ElementsAre(Pair(ToCode(BackupError::kCannotWriteArchive),
                                        "Cannot write to archive")));
  const std::string bytes(stream.Bytes().begin(), stream.Bytes().end());
  EXPECT_EQ(bytes.substr(bytes.size() - 12), "c:\\data\\b.db");  // its name, nothing after
  EXPECT_GE(backup_->BytesDone(), 0);
  // The failure is one of writing the archive, so the file named is the archive and not the source
  // that grew.
  EXPECT_EQ(backup_->ErrorFile(), ":STREAM");
  EXPECT_EQ(backup_->ErrorReason(), kBeyondFormat);
}

TEST_F(LimitTest, SourceThatShrinksEndsItsBlockWithReadError) {
  drives_.WriteFile("C:\\Data\\a.db", Incompressible(40000, 7));
  drives_.WriteFile("C:\\Data\\b.db", "b");
  on_progress_ = [this](const ProgressEvent& e, bool&) {
    // The event comes after the first chunk was read, which leaves 20000 - 16384 = 3616 bytes. The
    // event for the second chunk sets the same size again and changes nothing.
    if (e.file == "c:\\data\\a.db") ResizeFile("C:\\Data\\a.db", 20000);
  };
  platform::MemoryStream stream;
  backup_->SetBackupStream(&stream);
  EXPECT_FALSE(Run({"c:\\data\\*.db"}, ":STREAM"));
  EXPECT_THAT(errors_, ElementsAre(Pair(ToCode(BackupError::kCannotReadFile), "Cannot read file")));
  const auto image =
      testing_archive::Parse(std::string(stream.Bytes().begin(), stream.Bytes().end()));
  // The run ends at the failing file, so b.db gets no entry.
  ASSERT_EQ(image.entries.size(), 1u);
  // The first chunk, then the 3616 bytes left of the second, then nothing.
  EXPECT_THAT(image.entries[0].Sizes(), ElementsAre(16384u, 3616u));
  EXPECT_TRUE(image.entries[0].blocks[0].terminated);
  EXPECT_EQ(backup_->ErrorFile(), "c:\\data\\a.db");
  EXPECT_EQ(backup_->ErrorReason(), "the file became shorter while it was read");
  EXPECT_FALSE(image.end_marker);
  // The block was closed properly, so the image can be parsed to its end although the end marker
  // is missing.
  EXPECT_FALSE(image.truncated);
}

TEST_F(LimitTest, SourceWhoseReadsFailEndsItsBlockWithReadError) {
  // This has to come before SetBackupStream, since it replaces the component and the stream would
  // be forgotten.
  UseFaultyFileSystem();
  drives_.WriteFile("C:\\Data\\a.db", Incompressible(40000, 7));
  // The budget covers exactly the first chunk, so the read for the second one fails. Unlike a file
  // that became shorter, this gives the file system's own message as the reason.
  faulty_.AddRule(FaultRule::ReadBudget(16384).On("C:\\Data\\a.db"));
  platform::MemoryStream stream;
  backup_->SetBackupStream(&stream);
  EXPECT_FALSE(Run({"c:\\data\\a.db"}, ":STREAM"));
  EXPECT_THAT(errors_, ElementsAre(Pair(ToCode(BackupError::kCannotReadFile), "Cannot read file")));
  const auto image =
      testing_archive::Parse(std::string(stream.Bytes().begin(), stream.Bytes().end()));
  ASSERT_EQ(image.entries.size(), 1u);
  EXPECT_THAT(image.entries[0].Sizes(), ElementsAre(16384u));
  EXPECT_TRUE(image.entries[0].blocks[0].terminated);
  EXPECT_EQ(backup_->ErrorFile(), "c:\\data\\a.db");
  EXPECT_EQ(backup_->ErrorReason(), "Input/output error (injected)");
}

// With a limit of 20000, these 100000 bytes would need more than five volumes in files. A stream
// has no next volume to go to, so the limit is not applied.
TEST_F(LimitTest, StreamIgnoresMaxSizeAndStaysOneVolume) {
  const std::string data = Incompressible(100000, 7);
  drives_.WriteFile("C:\\Data\\a.db", data);
  backup_->SetMaxSize(20000);
  platform::MemoryStream stream;
  backup_->SetBackupStream(&stream);
  ASSERT_TRUE(Run({"c:\\data\\a.db"}, ":STREAM"));
  const auto image =
      testing_archive::Parse(std::string(stream.Bytes().begin(), stream.Bytes().end()));
  EXPECT_TRUE(image.continuations.empty());
  EXPECT_TRUE(image.end_marker);
  EXPECT_EQ(image.entries[0].Content(), data);
  // No handler for the next disk is set, so a change of volume would have shown a box.
  EXPECT_TRUE(drives_.boxes().Shown().empty());
  // The stream is the caller's and still usable.
  EXPECT_EQ(stream.Seek(0, platform::SeekOrigin::kBegin), 0);
}

}  // namespace
}  // namespace engine
