// A stop requested while the files are selected or measured ends the run at
// once, as a stop while writing does: no archive is left in place of the
// previous one, no attribute changes, no temporary file stays, and nothing
// is reported.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include "backup_fixture.h"
#include "engine/error_code.h"
#include "platform/testing/forwarding_file_system.h"

namespace engine {
namespace {

using platform::kFaArchive;
using testing::ElementsAre;

// Sets the stop flag at the nth directory search or the nth opening for
// reading, and counts those made after it.
class StoppingFileSystem final : public platform::testing::ForwardingFileSystem {
 public:
  StoppingFileSystem(platform::FileSystem& base, std::atomic<bool>& flag, int nth_search,
                     int nth_open)
      : ForwardingFileSystem(base), flag_(flag), nth_search_(nth_search), nth_open_(nth_open) {}

  std::vector<platform::SearchRec> FindFiles(const std::string& pattern, int mask) override {
    if (flag_) ++after_stop_;
    if (++searches_ == nth_search_) flag_ = true;
    return ForwardingFileSystem::FindFiles(pattern, mask);
  }
  std::unique_ptr<platform::FileStream> Open(const std::string& path,
                                             platform::OpenMode mode) override {
    if (mode == platform::OpenMode::kRead) {
      if (flag_) ++after_stop_;
      if (++opens_ == nth_open_) flag_ = true;
    }
    return ForwardingFileSystem::Open(path, mode);
  }

  int after_stop_ = 0;

 private:
  std::atomic<bool>& flag_;
  const int nth_search_;
  const int nth_open_;
  int searches_ = 0;
  int opens_ = 0;
};

struct StopCase {
  const char* name;
  int nth_search;  // 0: never
  int nth_open;
};

class StopWhileSelectingTest : public BackupTest, public testing::WithParamInterface<StopCase> {
 protected:
  void SetUp() override {
    for (const char* name : {"a", "b", "c"}) {
      drives_.WriteFile(std::string("C:\\Data\\") + name + ".db", name);
      drives_.WriteFile(std::string("C:\\Data\\sub") + name + "\\x.db", name);
    }
    drives_.WriteFile("C:\\Data\\x.bck", "previous archive");
  }
};

TEST_P(StopWhileSelectingTest, EndsTheRunAsAStopDoes) {
  std::atomic<bool> stop{false};
  StoppingFileSystem fs(drives_.fs(), stop, GetParam().nth_search, GetParam().nth_open);
  platform::Services services = drives_.services();
  services.fs = &fs;
  backup_ = std::make_unique<TBackupFile>(nullptr, &services);
  backup_->SetStopRequest(&stop);
  backup_->SetSetArchiveFlag(true);
  backup_->SetSaveFileID(true);

  EXPECT_FALSE(Run({"c:\\data\\*.* /s", "c:\\data\\a.db"}, "C:\\Data\\x.bck"));
  EXPECT_TRUE(stop);
  EXPECT_EQ(fs.after_stop_, 0) << "went on after the stop";
  EXPECT_EQ(backup_->Error(), BackupError::kNone);
  EXPECT_TRUE(errors_.empty());
  EXPECT_TRUE(ChunkEvents().empty());
  EXPECT_EQ(events_.back().percent, 100);
  EXPECT_EQ(drives_.ReadFile("C:\\Data\\x.bck"), "previous archive");
  EXPECT_THAT(Names("C:\\Data\\*.bck"), ElementsAre("x.bck"));
  EXPECT_THAT(Names("C:\\Data\\*.tmp"), testing::IsEmpty());
  EXPECT_THAT(Names("C:\\Temp\\*.*"), testing::IsEmpty());
  EXPECT_NE(drives_.fs().GetAttributes("C:\\Data\\a.db") & kFaArchive, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, StopWhileSelectingTest,
    testing::Values(StopCase{"FirstDirectorySearch", 1, 0}, StopCase{"SubdirectorySearch", 2, 0},
                    StopCase{"MeasuringTheFirstFile", 0, 1}, StopCase{"MeasuringALaterFile", 0, 3}),
    [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

}  // namespace
}  // namespace engine
