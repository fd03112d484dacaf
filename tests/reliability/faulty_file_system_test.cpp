// The fault double itself: what it counts, which calls its rules select,
// that each failure looks like the host's, and what the byte budgets let
// through.
#include "platform/testing/faulty_file_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/fat_time.h"
#include "tests/support/status_assertions.h"
#include "tests/support/test_drives.h"

namespace {

using platform::OpenMode;
using platform::testing::FaultRule;
using platform::testing::FaultyFileSystem;
using platform::testing::FsCall;
using platform::testing::FsOp;

// Faults strike only calls made through fs_. The tests prepare and inspect files through drives_,
// which the rules do not touch, so a check can read a file whose opening fs_ refuses.
class FaultyFileSystemTest : public testing::Test {
 protected:
  void SetUp() override { drives_.WriteFile("C:\\a.txt", "abcdef"); }

  // drives_ has to stay declared before fs_: members are initialised in order of declaration, and
  // fs_ is built from drives_.fs().
  test_support::TestDrives drives_;
  FaultyFileSystem fs_{drives_.fs()};
};

TEST_F(FaultyFileSystemTest, FailsTheNthCallOfTheChosenKindsOnce) {
  // Both kinds share one counter, so read, seek, read makes the second read the third call. The
  // opening is of neither kind and does not advance it.
  fs_.AddRule(FaultRule::Fail({FsOp::kRead, FsOp::kSeek}).From(3));
  auto file = fs_.Open("C:\\a.txt", OpenMode::kRead);
  char byte;
  EXPECT_EQ(file->Read(&byte, 1), 1);                         // 1st
  EXPECT_EQ(file->Seek(2, platform::SeekOrigin::kBegin), 2);  // 2nd
  EXPECT_EQ(file->Read(&byte, 1), 0);                         // 3rd fails
  EXPECT_EQ(file->Read(&byte, 1), 1);                         // 4th
  // The failed read left the position at 2, where the seek had put it, so the next read delivers
  // index 2 of "abcdef".
  EXPECT_EQ(byte, 'c');

  const std::vector<FsCall> failed = fs_.Failures();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].op, FsOp::kRead);
  EXPECT_EQ(failed[0].path, "C:\\a.txt");
  EXPECT_EQ(failed[0].position, 2);
  // The log keeps the streams open at the moment of the failure with their modes, here the very
  // file being read.
  EXPECT_EQ(failed[0].open_files,
            (std::vector<std::pair<std::string, OpenMode>>{{"C:\\a.txt", OpenMode::kRead}}));
  EXPECT_EQ(fs_.Count(FsOp::kOpen), 1);
  // A failed call is counted like any other: two reads succeeded and one failed. The sweeps number
  // their calls by these counts.
  EXPECT_EQ(fs_.Count(FsOp::kRead), 3);
  EXPECT_EQ(fs_.Count(FsOp::kSeek), 1);
}

TEST_F(FaultyFileSystemTest, RuleForGoodFailsEveryLaterCallUntilTheRulesAreCleared) {
  fs_.AddRule(FaultRule::Fail({FsOp::kOpen}).From(2).ForGood());
  EXPECT_NO_THROW(fs_.Open("C:\\a.txt", OpenMode::kRead));
  EXPECT_THROW(fs_.Open("C:\\a.txt", OpenMode::kRead), platform::EFOpenError);
  EXPECT_THROW(fs_.Open("C:\\a.txt", OpenMode::kWrite), platform::EFOpenError);
  // Opening with kCreate counts as kCreate, not kOpen, so the lasting rule lets it pass.
  EXPECT_NO_THROW(fs_.Open("C:\\b.txt", OpenMode::kCreate));  // another kind
  EXPECT_EQ(fs_.Failures().size(), 2u);
  fs_.ClearRules();
  EXPECT_NO_THROW(fs_.Open("C:\\a.txt", OpenMode::kRead));
}

TEST_F(FaultyFileSystemTest, EachKindFailsAsTheHostWould) {
  drives_.WriteFile("C:\\dated.txt", "x", platform::MakeFatTime(2001, 3, 15, 10, 30, 0));
  const int32_t date = drives_.fs().FileAge("C:\\dated.txt");

  // A rule without From or ForGood fails the first matching call made after it was added and is
  // then spent. That lets the steps of this test follow each other on one file system without
  // clearing rules.
  fs_.AddRule(FaultRule::Fail({FsOp::kOpen}));
  try {
    fs_.Open("C:\\a.txt", OpenMode::kRead);
    // Without this line a call that does not throw would skip the handler and pass unnoticed.
    ADD_FAILURE() << "no exception";
  } catch (const platform::EFOpenError& e) {
    EXPECT_STREQ(e.what(), "Cannot open file C:\\a.txt");
    EXPECT_EQ(e.Reason(), "Permission denied (injected)");
  }

  fs_.AddRule(FaultRule::Fail({FsOp::kCreate}));
  try {
    fs_.Open("C:\\new.txt", OpenMode::kCreate);
    ADD_FAILURE() << "no exception";
  } catch (const platform::EFCreateError& e) {
    EXPECT_STREQ(e.what(), "Cannot create file C:\\new.txt");
    EXPECT_EQ(e.Reason(), "Permission denied (injected)");
  }
  EXPECT_FALSE(drives_.Exists("C:\\new.txt"));
  fs_.AddRule(FaultRule::Fail({FsOp::kCreate}));
  // A temporary file also counts as a create, but its failure shows in the return value and not as
  // an exception.
  EXPECT_EQ(fs_.CreateTempFile("C:\\Temp\\", "FID"), "");

  fs_.AddRule(FaultRule::Fail({FsOp::kRead}));
  {
    auto file = fs_.Open("C:\\a.txt", OpenMode::kRead);
    char buffer[8];
    EXPECT_EQ(file->Read(buffer, 8), 0);
    EXPECT_EQ(file->FailureReason(), "Input/output error (injected)");
  }

  fs_.AddRule(FaultRule::Fail({FsOp::kWrite}));
  {
    auto file = fs_.Open("C:\\w.txt", OpenMode::kCreate);
    // The failing write takes half of its bytes, 4 of 8, as a disk does that fills up midway. The
    // caller sees a short count, not an exception.
    EXPECT_EQ(file->Write("abcdefgh", 8), 4);
    EXPECT_EQ(file->FailureReason(), "No space left on device (injected)");
    // The disk stays full for this file, also once the failure is spent.
    EXPECT_EQ(file->Write("ijkl", 4), 0);
    // WriteBuffer demands that all bytes are taken, so the same full disk makes it throw where
    // Write returns 0.
    EXPECT_THROW(file->WriteBuffer("mn", 2), platform::EWriteError);
  }
  // Only the half that was taken reached the file; the stream was closed at the end of the block
  // before this reads it.
  EXPECT_EQ(drives_.ReadFile("C:\\w.txt"), "abcd");

  fs_.AddRule(FaultRule::Fail({FsOp::kSeek}));
  EXPECT_EQ(fs_.Open("C:\\a.txt", OpenMode::kRead)->Seek(0, platform::SeekOrigin::kEnd), -1);

  fs_.AddRule(FaultRule::Fail({FsOp::kSetDate}));
  {
    auto file = fs_.Open("C:\\dated.txt", OpenMode::kWrite);
    EXPECT_FALSE(file->SetDate(platform::MakeFatTime(2010, 1, 1, 0, 0, 0)));
  }
  // The date is compared with the one read back before the fault, which shows that the refused
  // SetDate changed nothing.
  EXPECT_EQ(drives_.fs().FileAge("C:\\dated.txt"), date);

  fs_.AddRule(FaultRule::Fail({FsOp::kFlush}));
  EXPECT_EQ(fs_.FlushFile("C:\\a.txt").code(), platform::kErrorGenFailure);
  // The rule was spent on the flush before, so the same call now goes through.
  EXPECT_OK(fs_.FlushFile("C:\\a.txt"));

  // The calls are wrapped in lambdas because each may run only after the rule for its row has been
  // added. ReplaceFile counts as a rename and ForceDirectories as making a directory.
  const struct {
    FsOp op;
    std::function<platform::Status()> call;
  } statuses[] = {
      {FsOp::kRename, [&] { return fs_.RenameFile("C:\\a.txt", "C:\\r.txt"); }},
      {FsOp::kRename, [&] { return fs_.ReplaceFile("C:\\a.txt", "C:\\dated.txt"); }},
      {FsOp::kDelete, [&] { return fs_.DeleteFile("C:\\a.txt"); }},
      {FsOp::kSetAttributes, [&] { return fs_.SetAttributes("C:\\a.txt", platform::kFaReadOnly); }},
      {FsOp::kCreateDir, [&] { return fs_.CreateDir("C:\\D1"); }},
      {FsOp::kCreateDir, [&] { return fs_.ForceDirectories("C:\\D2\\E"); }},
  };
  for (const auto& row : statuses) {
    SCOPED_TRACE(platform::testing::FsOpName(row.op));
    fs_.AddRule(FaultRule::Fail({row.op}));
    const platform::Status status = row.call();
    EXPECT_EQ(status.code(), platform::kErrorAccessDenied);
  }
  // A refused call must leave the disk as it was. The file outlived a rename, a replacement and a
  // deletion, and below not even the outer directory of D2\E was made.
  EXPECT_EQ(drives_.ReadFile("C:\\a.txt"), "abcdef");
  EXPECT_FALSE(drives_.Exists("C:\\r.txt"));
  EXPECT_EQ(drives_.ReadFile("C:\\dated.txt"), "x");
  EXPECT_EQ(drives_.fs().GetAttributes("C:\\a.txt") & platform::kFaReadOnly, 0);
  EXPECT_FALSE(drives_.Exists("C:\\D1"));
  EXPECT_FALSE(drives_.Exists("C:\\D2"));
}

// Which paths a rule's path selects, shown by deletions that it refuses.
TEST_F(FaultyFileSystemTest, RulePathSelectsFilesHoweverTheyAreSpelled) {
  // C:\Database begins with the same letters as C:\Data, so it shows whether a folder rule stops
  // at the separator. The two stuck.txt files lie on different drives for the rule that goes by
  // name alone.
  for (const char* file : {"C:\\Data\\A.DB", "C:\\Data\\B.DB", "C:\\Database\\c.db",
                           "A:\\Dir\\Stuck.Txt", "C:\\stuck.txt"}) {
    drives_.WriteFile(file, "x");
  }
  // The relative paths in the cases resolve against this directory: a.db and ..\DATA\a.Db both
  // mean C:\Data\A.DB.
  ASSERT_OK(drives_.fs().SetCurrentDir("C:\\Data"));
  const struct {
    const char* name;
    FaultRule rule;
    std::vector<std::pair<std::string, bool>> deletions;  // path, refused
  } kCases[] = {
      {"one file",
       FaultRule::Fail({FsOp::kDelete}).On("C:\\Data\\A.DB").ForGood(),
       {{"c:\\data\\a.db", true}, {"..\\DATA\\a.Db", true}, {"a.db", true}, {"b.db", false}}},
      {"a folder given with its separator",
       FaultRule::Fail({FsOp::kDelete}).Under("c:\\data\\").ForGood(),
       {{"C:\\Data\\A.DB", true}, {"b.db", true}, {"C:\\Database\\c.db", false}}},
      {"names that begin alike",
       FaultRule::Fail({FsOp::kDelete}).Under("C:\\Data\\a").ForGood(),
       {{"a.db", true}, {"b.db", false}}},
      {"a name in any folder",
       FaultRule::Fail({FsOp::kDelete}).Named("STUCK.TXT").ForGood(),
       {{"A:\\DIR\\STUCK.TXT", true}, {"C:\\stuck.txt", true}, {"a.db", false}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own file system, since a lasting rule from one case would otherwise
    // refuse deletions in the next.
    FaultyFileSystem fs(drives_.fs());
    fs.AddRule(c.rule);
    for (const auto& [path, refused] : c.deletions) {
      const platform::Status status = fs.DeleteFile(path);
      if (refused) {
        EXPECT_EQ(status.code(), platform::kErrorAccessDenied) << path;
        EXPECT_TRUE(drives_.Exists(path)) << path;
      } else {
        EXPECT_OK(status);
        drives_.WriteFile(path, "x");  // for the rows after it
      }
    }
  }
}

TEST_F(FaultyFileSystemTest, RulesCountTheCallsOnTheirPathAlone) {
  drives_.WriteFile("C:\\b.txt", "b");
  // The two openings of b.txt do not advance the count. The first of a.txt passes, the second
  // fails as number 2, and the create after it fails as number 3, because both kinds share the
  // counter.
  fs_.AddRule(FaultRule::Fail({FsOp::kOpen, FsOp::kCreate}).On("C:\\A.TXT").From(2).ForGood());
  EXPECT_NO_THROW(fs_.Open("C:\\b.txt", OpenMode::kRead));
  EXPECT_NO_THROW(fs_.Open("c:\\a.txt", OpenMode::kRead));
  EXPECT_NO_THROW(fs_.Open("C:\\b.txt", OpenMode::kRead));
  EXPECT_THROW(fs_.Open("C:\\a.txt", OpenMode::kRead), platform::EFOpenError);
  EXPECT_THROW(fs_.Open("C:\\a.txt", OpenMode::kCreate), platform::EFCreateError);
  // A create that went through would have emptied the file, so its old content shows that the
  // refusal came first.
  EXPECT_EQ(drives_.ReadFile("C:\\a.txt"), "abcdef");
  // Creating a temporary file is creating the name it begins with.
  fs_.AddRule(FaultRule::Fail({FsOp::kCreate}).Under("C:\\Temp\\FID").ForGood());
  EXPECT_EQ(fs_.CreateTempFile("C:\\Temp\\", "FID"), "");
  EXPECT_NE(fs_.CreateTempFile("C:\\Temp\\", "TMP"), "");
}

TEST_F(FaultyFileSystemTest, WriteBudgetsForEachFileOrForAllTogether) {
  const struct {
    const char* name;
    FaultRule rule;
    // What three files each take of 30 bytes written in two calls.
    std::vector<int64_t> taken;
    // The reason a file that came up short gives.
    std::string reason;
    // Together, the first file takes 30 of the 50, the second the remaining 20 and the third
    // nothing; the expected 4 are both writes of the last two files. Per file, each stops at 20,
    // which makes two short writes for each of three files, 6 in all.
    size_t short_writes;
  } kCases[] = {
      {"together",
       FaultRule::DiskWriteBudget(50),
       {30, 20, 0},
       "No space left on device (injected)",
       4},
      {"per file", FaultRule::FileWriteBudget(20), {20, 20, 20}, "", 6},
  };
  const std::string bytes(30, 'x');
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FaultyFileSystem fs(drives_.fs());
    fs.AddRule(c.rule);
    std::vector<std::unique_ptr<platform::FileStream>> files;
    // All three are opened before anything is written, so a shared budget has to hold across
    // streams open at the same time.
    for (int i = 0; i < 3; ++i) {
      files.push_back(fs.Open("C:\\" + std::to_string(i) + ".txt", OpenMode::kCreate));
    }
    for (size_t i = 0; i < files.size(); ++i) {
      // Two writes: a file that came up short takes nothing more.
      EXPECT_EQ(files[i]->Write(bytes.data(), 25) + files[i]->Write(bytes.data(), 5), c.taken[i])
          << i;
      if (c.taken[i] < 30) {
        EXPECT_EQ(files[i]->FailureReason(), c.reason) << i;
      }
    }
    // Closes the streams before the sizes on disk are read.
    files.clear();
    for (size_t i = 0; i < c.taken.size(); ++i) {
      EXPECT_EQ(drives_.ReadFile("C:\\" + std::to_string(i) + ".txt").size(),
                static_cast<size_t>(c.taken[i]))
          << i;
    }
    // Each write that came up short counts as failed.
    EXPECT_EQ(fs.Failures().size(), c.short_writes);
    for (const FsCall& call : fs.Failures()) EXPECT_EQ(call.op, FsOp::kWrite);
  }
}

TEST_F(FaultyFileSystemTest, ReadBudgetDeliversItsBytesAtEachOpening) {
  drives_.WriteFile("C:\\b.txt", "abcdef");
  // The file holds 6 bytes and the budget is 4, so the read that returns 0 was stopped by the rule
  // and not by the end of the file.
  fs_.AddRule(FaultRule::ReadBudget(4).On("c:\\A.TXT"));
  char buffer[8];
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    auto file = fs_.Open("C:\\a.txt", OpenMode::kRead);
    EXPECT_EQ(file->Read(buffer, 3), 3);
    // One byte of the budget is left after the first 3, so this read is short but does not fail;
    // only the next one, which gets nothing, does.
    EXPECT_EQ(file->Read(buffer, 3), 1);
    EXPECT_EQ(file->FailureReason(), "");
    EXPECT_EQ(file->Read(buffer, 3), 0);
    EXPECT_EQ(file->FailureReason(), "Input/output error (injected)");
  }
  EXPECT_EQ(fs_.Open("C:\\b.txt", OpenMode::kRead)->Read(buffer, 8), 6);
  // One failure for each opening. A short read is not logged as failed, whereas a short write
  // under a write budget is.
  EXPECT_EQ(fs_.Failures().size(), 2u);
}

TEST_F(FaultyFileSystemTest, StreamsOnSeveralThreadsShareTheDiskBudget) {
  fs_.AddRule(FaultRule::DiskWriteBudget(1000));
  std::vector<std::unique_ptr<platform::FileStream>> files;
  for (int i = 0; i < 4; ++i) {
    files.push_back(fs_.Open("C:\\" + std::to_string(i) + ".txt", OpenMode::kCreate));
  }
  std::vector<int64_t> taken(files.size(), 0);
  std::vector<std::thread> writers;
  for (size_t i = 0; i < files.size(); ++i) {
    // The index is captured by value because the loop goes on changing it. Each thread adds only
    // to its own element of taken, so the sums need no lock.
    writers.emplace_back([&, i] {
      const std::string bytes(10, 'x');
      for (int n = 0; n < 100; ++n) taken[i] += files[i]->Write(bytes.data(), 10);
    });
  }
  for (std::thread& writer : writers) writer.join();
  int64_t total = 0;
  for (int64_t bytes : taken) total += bytes;
  // The threads offer 4 times 100 times 10, or 4000 bytes, for a budget of 1000. How the files
  // share it depends on scheduling, so only the total is checked; it would be off if two threads
  // could spend the same bytes.
  EXPECT_EQ(total, 1000);
}

TEST_F(FaultyFileSystemTest, CountsTheStreamsItHandsOut) {
  EXPECT_EQ(fs_.OpenStreams(), 0);
  {
    auto a = fs_.Open("C:\\a.txt", OpenMode::kRead);
    auto b = fs_.Open("C:\\b.txt", OpenMode::kCreate);
    EXPECT_EQ(fs_.OpenStreams(), 2);
  }
  // Destroying the streams at the end of the block has to bring the count back to 0. ExpectOutcome
  // relies on this to find a stream that a run did not release.
  EXPECT_EQ(fs_.OpenStreams(), 0);
}

}  // namespace
