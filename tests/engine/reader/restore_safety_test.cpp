// Restore of hostile and damaged archives: names that try to leave the target
// directory or reach drives that are not allowed, and archives cut short or
// damaged anywhere, end in an error or an exception and write nothing
// outside the target.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "platform/errors.h"
#include "tests/engine/reader/lzrw_test_encoder.h"
#include "tests/engine/reader/restore_fixture.h"
#include "tests/support/status_assertions.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

class RestoreSafetyTest : public RestoreFixture {
 protected:
  // Every regular file under the drives' host folders, as host paths
  // relative to the test root.
  std::set<std::string> HostFiles() const {
    std::set<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(drives_.Root())) {
      if (!item.is_regular_file()) continue;
      const std::string path = fs::relative(item.path(), drives_.Root()).generic_string();
      if (path.rfind("drive_", 0) == 0) files.insert(path);
    }
    return files;
  }
  // Files outside the archive and the given host folder.
  std::set<std::string> StrayFiles(const std::string& allowed_folder) const {
    std::set<std::string> stray;
    for (const std::string& file : HostFiles()) {
      if (file.rfind(allowed_folder + "/", 0) != 0 && file != "drive_c/a.bck") stray.insert(file);
    }
    return stray;
  }
};

Bytes ArchiveOf(const std::string& name) {
  return Cat({Header("", 4, 2), Entry("c:\\first.db", kDate1), CurrentBlockOf(TextBytes("1")),
              Entry(name, kDate1), CurrentBlockOf(TextBytes("evil")), Entry("c:\\after.db", kDate1),
              CurrentBlockOf(TextBytes("2")), EndMarker()});
}

struct HostileName {
  const char* name;
  const char* stored;
  bool full_path;
};

class RestoreHostileNameTest : public RestoreSafetyTest,
                               public testing::WithParamInterface<HostileName> {};

TEST_P(RestoreHostileNameTest, IsRefusedWithError1) {
  bf_.SetRestoreFullPath(GetParam().full_path);
  Put("C:\\a.bck", ArchiveOf(GetParam().stored));
  EXPECT_FALSE(bf_.Restore("C:\\a.bck", "C:\\R\\S"));
  EXPECT_EQ(bf_.Error(), engine::BackupError::kCannotReadFile);
  EXPECT_EQ(errors_,
            (std::vector<std::pair<int32_t, std::string>>{
                {engine::ToCode(engine::BackupError::kCannotReadFile), "Cannot read file"}}));
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].notice, engine::rnNameRefused);
  EXPECT_EQ(notices_[0].stored_name, GetParam().stored);
  EXPECT_EQ(Read("C:\\R\\S\\first.db"), "1");
  EXPECT_FALSE(Exists("C:\\R\\S\\after.db"));
  EXPECT_EQ(HostFiles().size(), 2u) << "only the archive and first.db";
  EXPECT_TRUE(StrayFiles("drive_c/R/S").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, RestoreHostileNameTest,
    testing::Values(HostileName{"DotDotAlone", "..", false},
                    HostileName{"FullPathClimbs", "c:\\data\\..\\..\\evil.db", true},
                    HostileName{"FullPathClimbsAtOnce", "c:\\..\\evil.db", true},
                    HostileName{"FullPathWindowsDots", "c:\\data\\. .\\..\\evil.db", true},
                    HostileName{"FullPathTripleDots", "c:\\...\\evil.db", true},
                    HostileName{"FullPathTurnsAbsolute", "c:\\\\evil.db", true},
                    HostileName{"FullPathNamesADrive", "c:\\a:\\evil.db", true},
                    HostileName{"FullPathSlashes", "c:\\data/../../evil.db", true}),
    [](const testing::TestParamInfo<HostileName>& info) { return info.param.name; });

TEST_F(RestoreSafetyTest, DotsInTheDroppedDirectoryPartDoNotMatter) {
  // "/" separates as a backslash does, so only the last part of the name remains.
  for (const char* stored :
       {"c:\\data\\..\\..\\fine.db", "c:\\d\\x/../../../fine.db", "../../fine.db"}) {
    SCOPED_TRACE(stored);
    Put("C:\\a.bck", ArchiveOf(stored));
    EXPECT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
    EXPECT_EQ(Read("C:\\R\\fine.db"), "evil");
    EXPECT_TRUE(StrayFiles("drive_c/R").empty());
  }
}

TEST_F(RestoreSafetyTest, WithoutATargetDotsStopAtTheDrivesRoot) {
  Put("C:\\a.bck", ArchiveOf("c:\\..\\..\\..\\top.db"));
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", ""));
  EXPECT_EQ(HostFiles(), (std::set<std::string>{"drive_c/a.bck", "drive_c/first.db",
                                                "drive_c/top.db", "drive_c/after.db"}));
}

TEST_F(RestoreSafetyTest, WithoutATargetZIsRefusedByDefault) {
  Put("C:\\a.bck", ArchiveOf("z:\\tmp\\evil.db"));
  EXPECT_FALSE(bf_.Restore("C:\\a.bck", ""));
  EXPECT_EQ(bf_.Error(), engine::BackupError::kCannotReadFile);
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].notice, engine::rnDriveRefused);
  EXPECT_FALSE(Exists("C:\\after.db"));
}

TEST_F(RestoreSafetyTest, WithoutATargetOnlyTheAllowedDrivesAreReached) {
  Put("C:\\a.bck", ArchiveOf("a:\\disk.db"));
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", ""));
  EXPECT_EQ(Read("A:\\disk.db"), "evil");

  ASSERT_OK(drives_.fs().DeleteFile("A:\\disk.db"));
  bf_.SetRestoreDrives("C");
  EXPECT_FALSE(bf_.Restore("C:\\a.bck", ""));
  EXPECT_FALSE(Exists("A:\\disk.db"));
  EXPECT_EQ(notices_.back().notice, engine::rnDriveRefused);
}

TEST_F(RestoreSafetyTest, TargetDirectoryTheCallerNamesIsAlwaysUsed) {
  bf_.SetRestoreDrives("");
  Put("C:\\a.bck", ArchiveOf("z:\\x\\fine.db"));
  EXPECT_TRUE(bf_.Restore("C:\\a.bck", "A:\\"));
  EXPECT_EQ(Read("A:\\fine.db"), "evil");
}

// A small archive holding every kind of record: the file-ID list, a current
// block with stored and compressed chunks, a legacy block and the end marker.
Bytes SmallArchive() {
  return Cat({Header("Vastor", 30, 2), Entry("FILE:LIST", kDate1),
              CurrentBlockOf(TextBytes("c:\\d\\a.db\t1=3\r\n")), Entry("c:\\d\\a.db", kDate1),
              CurrentBlock({StoredChunk(TextBytes("abc")), CompressedChunk(TextBytes("def"))}),
              Entry("c:\\d\\b.db", kDate2),
              LegacyBlock({LzrwEncodeChunk(TextBytes("legacy legacy legacy")),
                           LzrwStoredChunk(TextBytes("!"))}),
              EndMarker()});
}

// Every prefix of the archive ends as the failure table says: before the
// header is whole "Cannot read archive"; inside a record a read failure;
// inside a restored entry's block error 1; never a success.
TEST_F(RestoreSafetyTest, ArchiveCutAtEveryOffset) {
  const Bytes archive = SmallArchive();
  Put("C:\\a.bck", archive);
  ASSERT_TRUE(bf_.Restore("C:\\a.bck", "C:\\R"));
  const size_t header_size = Header("Vastor", 0, 0).size();
  for (size_t size = 0; size < archive.size(); ++size) {
    SCOPED_TRACE(size);
    Put("C:\\a.bck", Prefix(archive, size));
    errors_.clear();
    try {
      const bool result = bf_.Restore("C:\\a.bck", "C:\\R");
      EXPECT_FALSE(result);
      EXPECT_EQ(bf_.Error(), engine::BackupError::kCannotReadFile);
      EXPECT_EQ(errors_.size(), 1u);
    } catch (const platform::Exception& e) {
      const std::string what = e.what();
      if (size < header_size) {
        EXPECT_EQ(what, "Cannot read archive");
      } else {
        EXPECT_EQ(what, "Stream read error");
      }
      EXPECT_TRUE(errors_.empty());
    }
    EXPECT_FALSE(bf_.Busy());
  }
  EXPECT_TRUE(StrayFiles("drive_c/R").empty());
}

// Damage anywhere (random bytes overwritten) ends in a result or one of the
// component's exceptions, and never writes outside the target.
TEST_F(RestoreSafetyTest, DamagedArchivesStayInsideTheTarget) {
  const Bytes archive = SmallArchive();
  std::mt19937 rng(99);
  bf_.SetRestoreFullPath(true);
  drives_.boxes().SetHandler(
      [](const platform::ShownBox&) { return platform::BoxResult::kCancel; });
  for (int round = 0; round < 200; ++round) {
    Bytes damaged = archive;
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < flips; ++i) {
      damaged[rng() % damaged.size()] = static_cast<uint8_t>(rng());
    }
    Put("C:\\a.bck", damaged);
    try {
      bf_.Restore("C:\\a.bck", "C:\\R");
    } catch (const platform::Exception&) {
    }
    EXPECT_FALSE(bf_.Busy());
  }
  EXPECT_TRUE(StrayFiles("drive_c/R").empty());
}

}  // namespace
