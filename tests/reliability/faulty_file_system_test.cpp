// The fault double itself: what it counts, which call it fails, and that
// each failure looks like the host's.
#include "platform/testing/faulty_file_system.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/errors.h"
#include "platform/fat_time.h"
#include "tests/support/test_drives.h"

namespace {

using platform::OpenMode;
using platform::testing::FaultyFileSystem;
using platform::testing::FsCall;
using platform::testing::FsOp;

class FaultyFileSystemTest : public testing::Test {
 protected:
  void SetUp() override { drives_.WriteFile("C:\\a.txt", "abcdef"); }

  test_support::TestDrives drives_;
  FaultyFileSystem fs_{drives_.fs()};
};

TEST_F(FaultyFileSystemTest, FailsTheNthOperationOfTheChosenKindsOnce) {
  fs_.FailNth({FsOp::kRead, FsOp::kSeek}, 3, false);
  auto file = fs_.Open("C:\\a.txt", OpenMode::kRead);
  char byte;
  EXPECT_EQ(file->Read(&byte, 1), 1);                         // 1st
  EXPECT_EQ(file->Seek(2, platform::SeekOrigin::kBegin), 2);  // 2nd
  EXPECT_EQ(file->Read(&byte, 1), 0);                         // 3rd fails
  EXPECT_EQ(file->Read(&byte, 1), 1);                         // 4th
  EXPECT_EQ(byte, 'c');

  const std::vector<FsCall> failed = fs_.Failures();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].op, FsOp::kRead);
  EXPECT_EQ(failed[0].path, "C:\\a.txt");
  EXPECT_EQ(failed[0].position, 2);
  EXPECT_EQ(fs_.Count(FsOp::kOpen), 1);
  EXPECT_EQ(fs_.Count(FsOp::kRead), 3);
  EXPECT_EQ(fs_.Count(FsOp::kSeek), 1);
}

TEST_F(FaultyFileSystemTest, PersistingFailureHitsEveryLaterOperationOfTheKind) {
  fs_.FailNth(FsOp::kOpen, 2, true);
  EXPECT_NO_THROW(fs_.Open("C:\\a.txt", OpenMode::kRead));
  EXPECT_THROW(fs_.Open("C:\\a.txt", OpenMode::kRead), platform::EFOpenError);
  EXPECT_THROW(fs_.Open("C:\\a.txt", OpenMode::kWrite), platform::EFOpenError);
  EXPECT_NO_THROW(fs_.Open("C:\\b.txt", OpenMode::kCreate));  // another kind
  EXPECT_EQ(fs_.Failures().size(), 2u);
  fs_.Disarm();
  EXPECT_NO_THROW(fs_.Open("C:\\a.txt", OpenMode::kRead));
}

TEST_F(FaultyFileSystemTest, EachKindFailsAsTheHostWould) {
  drives_.WriteFile("C:\\dated.txt", "x", platform::MakeFatTime(2001, 3, 15, 10, 30, 0));
  const int32_t date = drives_.fs().FileAge("C:\\dated.txt");

  fs_.FailNth(FsOp::kOpen, 1, false);
  try {
    fs_.Open("C:\\a.txt", OpenMode::kRead);
    ADD_FAILURE() << "no exception";
  } catch (const platform::EFOpenError& e) {
    EXPECT_STREQ(e.what(), "Cannot open file C:\\a.txt");
  }

  fs_.FailNth(FsOp::kCreate, 1, false);
  try {
    fs_.Open("C:\\new.txt", OpenMode::kCreate);
    ADD_FAILURE() << "no exception";
  } catch (const platform::EFCreateError& e) {
    EXPECT_STREQ(e.what(), "Cannot create file C:\\new.txt");
  }
  EXPECT_FALSE(drives_.Exists("C:\\new.txt"));
  fs_.FailNth(FsOp::kCreate, 1, false);
  EXPECT_EQ(fs_.CreateTempFile("C:\\Temp\\", "FID"), "");

  fs_.FailNth(FsOp::kWrite, 1, false);
  {
    auto file = fs_.Open("C:\\w.txt", OpenMode::kCreate);
    EXPECT_EQ(file->Write("abcdefgh", 8), 4);
    // The disk stays full for this file, also once the failure is spent.
    EXPECT_EQ(file->Write("ijkl", 4), 0);
    EXPECT_THROW(file->WriteBuffer("mn", 2), platform::EWriteError);
  }
  EXPECT_EQ(drives_.ReadFile("C:\\w.txt"), "abcd");

  fs_.FailNth(FsOp::kSeek, 1, false);
  EXPECT_EQ(fs_.Open("C:\\a.txt", OpenMode::kRead)->Seek(0, platform::SeekOrigin::kEnd), -1);

  fs_.FailNth(FsOp::kSetDate, 1, false);
  {
    auto file = fs_.Open("C:\\dated.txt", OpenMode::kWrite);
    EXPECT_FALSE(file->SetDate(platform::MakeFatTime(2010, 1, 1, 0, 0, 0)));
  }
  EXPECT_EQ(drives_.fs().FileAge("C:\\dated.txt"), date);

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
    fs_.FailNth(row.op, 1, false);
    const platform::Status status = row.call();
    EXPECT_EQ(status.code(), platform::kErrorAccessDenied);
  }
  EXPECT_EQ(drives_.ReadFile("C:\\a.txt"), "abcdef");
  EXPECT_FALSE(drives_.Exists("C:\\r.txt"));
  EXPECT_EQ(drives_.ReadFile("C:\\dated.txt"), "x");
  EXPECT_EQ(drives_.fs().GetAttributes("C:\\a.txt") & platform::kFaReadOnly, 0);
  EXPECT_FALSE(drives_.Exists("C:\\D1"));
  EXPECT_FALSE(drives_.Exists("C:\\D2"));
}

TEST_F(FaultyFileSystemTest, CountsTheStreamsItHandsOut) {
  EXPECT_EQ(fs_.OpenStreams(), 0);
  {
    auto a = fs_.Open("C:\\a.txt", OpenMode::kRead);
    auto b = fs_.Open("C:\\b.txt", OpenMode::kCreate);
    EXPECT_EQ(fs_.OpenStreams(), 2);
  }
  EXPECT_EQ(fs_.OpenStreams(), 0);
}

}  // namespace
