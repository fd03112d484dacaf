// A run that would need a thousandth volume (the volume digits would
// repeat) stops at the 999th. Writes 999 volume files: labelled slow.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup_fixture.h"
#include "engine/error_code.h"

namespace engine {
namespace {

using testing::ElementsAre;
using testing::Pair;

TEST_F(BackupTest, ThousandthVolumeIsRefusedWithoutEndMarker) {
  backup_->SetCompressionLevel(clFastest);
  // 16489 lets exactly one chunk onto each further volume.
  drives_.WriteFile("C:\\zeros", "");
  ResizeFile("C:\\zeros", int64_t{1000} * 16384);
  backup_->SetMaxSize(16489);
  std::vector<int> disks;
  backup_->SetOnNeedDisk([&](TObject*, uint16_t disk, bool&) { disks.push_back(disk); });
  EXPECT_FALSE(Run({"c:\\zeros"}, "A:\\many.bck"));
  ASSERT_EQ(disks.size(), 998u);
  EXPECT_EQ(disks.back(), 999);
  EXPECT_TRUE(drives_.Exists("A:\\many.999"));
  EXPECT_FALSE(drives_.Exists("A:\\many.000"));
  // The tenth and the hundredth volume, and the records announcing them.
  EXPECT_TRUE(drives_.Exists("A:\\many.010"));
  EXPECT_TRUE(drives_.Exists("A:\\many.100"));
  const std::string ninth = drives_.ReadFile("A:\\many.009");
  EXPECT_EQ(ninth.substr(ninth.size() - 12), "NEXT:DISK010");
  const std::string ninety_ninth = drives_.ReadFile("A:\\many.099");
  EXPECT_EQ(ninety_ninth.substr(ninety_ninth.size() - 12), "NEXT:DISK100");
  const std::string last = drives_.ReadFile("A:\\many.999");
  EXPECT_EQ(last.substr(last.size() - 4), std::string(4, '\0'));  // the block's terminator
  EXPECT_EQ(last.find("NEXT:DISK"), std::string::npos);
  EXPECT_EQ(backup_->Error(), BackupError::kCannotWriteArchive);
  EXPECT_THAT(errors_, ElementsAre(Pair(ToCode(BackupError::kCannotWriteArchive),
                                        "Cannot write to archive")));
}

}  // namespace
}  // namespace engine
