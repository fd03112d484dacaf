// The caller's part in a backup: OnSelectFile leaves files and whole trees
// out by their path below the specification's folder, OnFileStored tells
// what was stored, and MeasureOnly selects and measures without writing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <utility>

#include "backup_fixture.h"
#include "tests/support/status_assertions.h"

namespace engine {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

std::vector<std::string> EntryNames(const testing_archive::Image& image) {
  std::vector<std::string> names;
  for (const auto& entry : image.entries) names.push_back(entry.name);
  return names;
}

class SelectAndMeasureTest : public BackupTest {
 protected:
  void SetUp() override {
    drives_.WriteFile("C:\\Data\\a.db", "abc");
    drives_.WriteFile("C:\\Data\\b.db", "hello");
    drives_.WriteFile("C:\\Data\\sub\\deep.db", "deep");
    drives_.WriteFile("C:\\Data\\sub\\deeper\\x.db", "x");
    drives_.WriteFile("C:\\Data\\keep\\k.db", "");
    backup_->SetOnBackupNotice([this](TObject*, const std::string& file, TBackupNotice,
                                      const std::string&) { notices_.push_back(file); });
    backup_->SetOnFileStored([this](TObject* sender, const std::string& file, int64_t size) {
      EXPECT_EQ(sender, backup_.get());
      stored_.emplace_back(file, size);
    });
  }
  // Two files whose names differ only in case (the drives' own writes
  // would take them for one).
  void WriteCaseClash() {
    const std::string data = drives_.HostPath("C:\\Data");
    std::ofstream(data + "/README") << "upper";
    std::ofstream(data + "/readme") << "lower";
  }
  // Leaves out what has a relative path in left_out, and records every
  // question as "relative" or "relative/" for a directory.
  void Exclude(std::set<std::string> left_out) {
    backup_->SetOnSelectFile([this, left_out](TObject*, const std::string& file,
                                              const std::string& relative, bool directory,
                                              bool& select) {
      EXPECT_TRUE(file.ends_with(relative)) << file << " " << relative;
      asked_.push_back(relative + (directory ? "/" : ""));
      select = !left_out.contains(relative);
    });
  }

  std::vector<std::string> notices_;
  std::vector<std::pair<std::string, int64_t>> stored_;
  std::vector<std::string> asked_;
};

TEST_F(SelectAndMeasureTest, DirectoryLeftOutByTheFilterTakesItsTreeWithoutANotice) {
  Exclude({"sub", "b.db"});
  ASSERT_TRUE(Run({"c:\\data\\*.* /s"}, "A:\\x.bck"));
  EXPECT_THAT(EntryNames(ParseVolumes("A:\\x.bck")),
              UnorderedElementsAre("c:\\data\\a.db", "c:\\data\\keep\\k.db"));
  // Nothing below the left-out directory is asked for.
  EXPECT_THAT(asked_, UnorderedElementsAre("a.db", "b.db", "sub/", "keep/", "keep\\k.db"));
  EXPECT_THAT(notices_, IsEmpty());
  EXPECT_EQ(backup_->FilesLeftOut(), 0);
  EXPECT_EQ(backup_->FileCount(), 2);
}

TEST_F(SelectAndMeasureTest, RelativePathsStartBelowEachSpecificationsFolder) {
  Exclude({});
  ASSERT_TRUE(Run({"c:\\data\\sub\\*.* /s", "C:\\Data\\a.db", "c:\\data\\keep\\*.*"}, "A:\\x.bck"));
  EXPECT_THAT(asked_, UnorderedElementsAre("deep.db", "deeper/", "deeper\\x.db", "a.db", "k.db"));
}

// The caller's choice is not a file the archive cannot hold: a clash or an
// unspellable name that it leaves out is not told, and a specification
// whose every file it leaves out did select something.
TEST_F(SelectAndMeasureTest, WhatTheFilterLeavesOutIsNeverTold) {
  WriteCaseClash();
  Exclude({"README", "readme", "a.db", "b.db"});
  ASSERT_TRUE(Run({"c:\\data\\*.*", "c:\\data\\*.db"}, "A:\\x.bck"));
  EXPECT_THAT(notices_, IsEmpty());
  EXPECT_EQ(backup_->FilesLeftOut(), 0);
  EXPECT_THAT(ParseVolumes("A:\\x.bck").entries, IsEmpty());
}

TEST_F(SelectAndMeasureTest, EachStoredFileIsToldWithItsBytesButNotTheFileIdList) {
  backup_->SetSaveFileID(true);
  ASSERT_TRUE(Run({"c:\\data\\*.db", "c:\\data\\keep\\*.*"}, "A:\\x.bck"));
  EXPECT_THAT(stored_,
              UnorderedElementsAre(std::pair<std::string, int64_t>{"c:\\data\\a.db", 3},
                                   std::pair<std::string, int64_t>{"c:\\data\\b.db", 5},
                                   std::pair<std::string, int64_t>{"c:\\data\\keep\\k.db", 0}));
}

TEST_F(SelectAndMeasureTest, MeasureOnlyRefusesWhatWouldPassTheFormatsLimit) {
  drives_.WriteFile("C:\\Data\\huge.db", "");
  ResizeFile("C:\\Data\\huge.db", int64_t{1} << 31);
  backup_->SetMeasureOnly(true);
  EXPECT_FALSE(Run({"c:\\data\\huge.db"}, "A:\\x.bck"));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].first, ToCode(BackupError::kCannotWriteArchive));
  EXPECT_EQ(stored_.size(), 1u);
  EXPECT_THAT(Names("A:\\*.*"), IsEmpty());
}

}  // namespace
#ifndef _WIN32
// Two names that differ only in case, which a Windows file system cannot
// hold.

TEST_F(SelectAndMeasureTest, MeasureOnlyTellsAndCountsButWritesNothing) {
  drives_.WriteFile("A:\\x.bck", "previous");
  WriteCaseClash();
  ASSERT_OK(drives_.fs().SetAttributes("C:\\Data\\a.db", platform::kFaArchive));
  backup_->SetMeasureOnly(true);
  backup_->SetSaveFileID(true);
  backup_->SetSetArchiveFlag(true);
  for (const int32_t max_size : {0, 1440000}) {
    SCOPED_TRACE(max_size);
    backup_->SetMaxSize(max_size);
    stored_.clear();
    notices_.clear();
    events_.clear();
    ASSERT_TRUE(Run({"c:\\data\\*.*"}, "A:\\x.bck"));
    EXPECT_EQ(stored_.size(), 3u);
    EXPECT_EQ(notices_.size(), 1u);  // one of README and readme
    EXPECT_EQ(backup_->FileCount(), 3);
    EXPECT_EQ(backup_->TotalSize(), 3 + 5 + 5);
    EXPECT_EQ(backup_->FilesDone(), 0);
    EXPECT_TRUE(errors_.empty());
    EXPECT_THAT(ChunkEvents(), IsEmpty());
    EXPECT_EQ(events_.size(), 2u);
    // No archive, volume or temporary file; attributes as they were.
    EXPECT_THAT(Names("A:\\*.*"), ElementsAre("x.bck"));
    EXPECT_EQ(drives_.ReadFile("A:\\x.bck"), "previous");
    EXPECT_THAT(Names("C:\\Temp\\*.*"), IsEmpty());
    EXPECT_EQ(drives_.fs().GetAttributes("C:\\Data\\a.db"), platform::kFaArchive);
  }
}
#endif  // _WIN32

}  // namespace engine
