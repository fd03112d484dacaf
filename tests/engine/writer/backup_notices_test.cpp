// What the archive cannot hold is found while selecting: each file left out
// is told with its reason and counted, and the run goes on with the rest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>

#include "backup_fixture.h"
#include "platform/stream.h"

namespace engine {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct Notice {
  std::string file;
  TBackupNotice notice;
  std::string detail;
  bool operator==(const Notice&) const = default;
};

void PrintTo(const Notice& n, std::ostream* os) {
  *os << "{" << n.file << ", " << static_cast<int>(n.notice) << ", " << n.detail << "}";
}

std::vector<std::string> EntryNames(const testing_archive::Image& image) {
  std::vector<std::string> names;
  for (const auto& entry : image.entries) names.push_back(entry.name);
  return names;
}

class NoticeTest : public BackupTest {
 protected:
  void SetUp() override {
    drives_.WriteFile("C:\\Data\\a.db", "abc");
    drives_.WriteFile("C:\\Data\\b.db", "hello");
    backup_->SetOnBackupNotice(
        [this](TObject*, const std::string& file, TBackupNotice notice, const std::string& detail) {
          notices_.push_back({file, notice, detail});
        });
    backup_->SetBackupStream(&stream_);
  }
  // Creates a host entry whose name (UTF-8) the drive path cannot carry.
  void WriteHostFile(const std::string& host_relative, const std::string& bytes) {
    const std::filesystem::path path = std::filesystem::path(drives_.HostPath("C:\\")) /
                                       std::u8string(host_relative.begin(), host_relative.end());
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  testing_archive::Image Archive() const {
    return testing_archive::Parse(std::string(stream_.Bytes().begin(), stream_.Bytes().end()));
  }

  platform::MemoryStream stream_;
  std::vector<Notice> notices_;
};

struct UnspellableCase {
  const char* name;
  const char* host_name;  // UTF-8
  const char* shown;      // as the code page spells it
};

class UnspellableTest : public NoticeTest, public testing::WithParamInterface<UnspellableCase> {};

TEST_P(UnspellableTest, FileAndDirectoryAreLeftOutAndTold) {
  const std::string host = GetParam().host_name;
  const std::string shown = GetParam().shown;
  WriteHostFile("Data/" + host + ".db", "lost");
  WriteHostFile("Data/" + host + "/inner.db", "lost too");
  ASSERT_TRUE(Run({"c:\\data\\*.* /s"}, ":STREAM"));
  EXPECT_TRUE(errors_.empty());
  EXPECT_THAT(notices_,
              ElementsAre(Notice{"c:\\data\\" + shown, bnUnspellableName, host},
                          Notice{"c:\\data\\" + shown + ".db", bnUnspellableName, host + ".db"}));
  EXPECT_EQ(backup_->FilesLeftOut(), 2);
  const auto image = Archive();
  EXPECT_THAT(EntryNames(image), ElementsAre("c:\\data\\a.db", "c:\\data\\b.db"));
  EXPECT_TRUE(image.end_marker);
  EXPECT_EQ(image.file_count, 2);
  EXPECT_EQ(image.total_size, 8);
}

INSTANTIATE_TEST_SUITE_P(Scripts, UnspellableTest,
                         testing::Values(
                             UnspellableCase{"Kanji", "\xE6\x97\xA5", "?"},
                             UnspellableCase{"Cyrillic", "\xD0\x94\xD0\xB0", "??"},
                             UnspellableCase { "Emoji", "x\xF0\x9F\x98\x80", "x?" }
#ifndef _WIN32
                             // Spellable, but no drive path can carry a "|"
                             // (nor can a Windows name).
                             ,
                             UnspellableCase{"ReservedCharacter", "a|b", "a|b"}
#endif
                             ),
                         [](const testing::TestParamInfo<UnspellableCase>& info) {
                           return info.param.name;
                         });

TEST_F(NoticeTest, SpecificationThatSelectsNothingIsToldButNotCounted) {
  ASSERT_TRUE(Run({"c:\\data\\*.xyz", "c:\\data\\a.db", "c:\\missing\\*.* /s"}, ":STREAM"));
  EXPECT_THAT(notices_, ElementsAre(Notice{"c:\\data\\*.xyz", bnNothingSelected, ""},
                                    Notice{"c:\\missing\\*.* /s", bnNothingSelected, ""}));
  EXPECT_EQ(backup_->FilesLeftOut(), 0);
  EXPECT_THAT(EntryNames(Archive()), ElementsAre("c:\\data\\a.db"));
}

// In an incremental run nothing changed is no specification selecting
// nothing: only one that matches no file at all is told.
TEST_F(NoticeTest, UnchangedFilesAreMatchedInAnIncrementalRun) {
  for (const char* name : {"C:\\Data\\a.db", "C:\\Data\\b.db"}) {
    ASSERT_TRUE(drives_.fs().SetAttributes(name, 0).ok());
    // Under Wine on a folder without extended attributes the bit stays set.
    if (drives_.fs().GetAttributes(name) & platform::kFaArchive) {
      GTEST_SKIP() << "the test drive keeps no archive attribute";
    }
  }
  backup_->SetBackupMode(engine::bmIncremental);
  ASSERT_TRUE(Run({"c:\\data\\*.db", "c:\\data\\*.xyz"}, ":STREAM"));
  EXPECT_THAT(notices_, ElementsAre(Notice{"c:\\data\\*.xyz", bnNothingSelected, ""}));
  EXPECT_TRUE(EntryNames(Archive()).empty());
}

}  // namespace
#ifndef _WIN32
// Names that differ only in case, and symbolic links: what a POSIX host
// holds and a Windows file system does not.

TEST_F(NoticeTest, NamesDifferingInCaseKeepTheFirstAndTellTheOther) {
  WriteHostFile("Data/README", "upper");
  WriteHostFile("Data/readme", "lower");
  // The same file through two specifications is taken once, silently; the
  // one left out, met again through a further specification, is told once.
  ASSERT_TRUE(Run({"c:\\data\\*", "C:\\DATA\\A.DB", "c:\\data\\readme"}, ":STREAM"));
  // The search gives README first; it is the one stored.
  EXPECT_THAT(notices_, ElementsAre(Notice{"c:\\data\\readme", bnNameClash, "c:\\data\\README"}));
  EXPECT_EQ(backup_->FilesLeftOut(), 1);
  const auto image = Archive();
  ASSERT_THAT(EntryNames(image),
              ElementsAre("c:\\data\\a.db", "c:\\data\\b.db", "c:\\data\\readme"));
  EXPECT_EQ(image.entries[2].Content(), "upper");
  EXPECT_EQ(image.file_count, 3);
}

TEST_F(NoticeTest, LinksToDirectoriesAreNotEnteredAndLinksToFilesAreFollowed) {
  namespace fs = std::filesystem;
  const std::string data = drives_.HostPath("C:\\Data");
  drives_.WriteFile("C:\\Data\\sub\\c.db", "inner");
  fs::create_directory_symlink(data, data + "/sub/up");  // a loop
  fs::create_symlink(data + "/a.db", data + "/sub/linked.db");
  fs::create_directory_symlink(data, drives_.HostPath("C:\\") + "/Link");
  // The specification's own path goes through a link as the host resolves it.
  ASSERT_TRUE(Run({"c:\\data\\*.* /s", "c:\\link\\b.db"}, ":STREAM"));
  EXPECT_THAT(notices_, ElementsAre(Notice{"c:\\data\\sub\\up", bnLinkedDirectory, ""}));
  EXPECT_EQ(backup_->FilesLeftOut(), 1);
  const auto image = Archive();
  ASSERT_THAT(EntryNames(image),
              ElementsAre("c:\\data\\a.db", "c:\\data\\b.db", "c:\\data\\sub\\c.db",
                          "c:\\data\\sub\\linked.db", "c:\\link\\b.db"));
  EXPECT_EQ(image.entries[3].Content(), "abc");
  EXPECT_EQ(image.entries[4].Content(), "hello");
}

TEST_F(NoticeTest, WhatIsNoFileIsToldAndLeftOut) {
  const std::string data = drives_.HostPath("C:\\Data");
  std::filesystem::create_symlink(data + "/gone.db", data + "/dangling.db");
  ASSERT_EQ(mkfifo((data + "/pipe.db").c_str(), 0600), 0);
  // Named alone, the dangling link is told as left out, not as a
  // specification that selects nothing.
  ASSERT_TRUE(Run({"c:\\data\\*.db", "c:\\data\\dangling.db"}, ":STREAM"));
  EXPECT_THAT(notices_, ElementsAre(Notice{"c:\\data\\dangling.db", bnLinkLeadsNowhere, ""},
                                    Notice{"c:\\data\\pipe.db", bnNotAFile, ""}));
  EXPECT_EQ(backup_->FilesLeftOut(), 2);
  EXPECT_THAT(EntryNames(Archive()), ElementsAre("c:\\data\\a.db", "c:\\data\\b.db"));
}
#endif  // _WIN32

}  // namespace engine
