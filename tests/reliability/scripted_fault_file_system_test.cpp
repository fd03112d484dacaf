// The double with scripted faults: each fault hits the file however its
// path is spelled and nothing else, and the two write limits differ in
// whether the files share one budget.
#include "platform/testing/scripted_fault_file_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "tests/support/test_drives.h"

namespace {

using platform::OpenMode;
using platform::testing::ScriptedFaultFileSystem;

class ScriptedFaultFileSystemTest : public testing::Test {
 protected:
  test_support::TestDrives drives_;
  // Wraps the file system of drives_, so drives_ must stay declared above it. The tests plant and
  // inspect files through drives_, which the scripted faults do not touch.
  ScriptedFaultFileSystem fs_{drives_.fs()};
};

TEST_F(ScriptedFaultFileSystemTest, OpeningFailsFromTheNthTimeHoweverThePathIsSpelled) {
  drives_.WriteFile("C:\\Data\\A.DB", "a");
  drives_.WriteFile("C:\\Data\\B.DB", "b");
  // The count runs over openings of the file in whatever mode and spelling: the first one below
  // passes, the second, third and fourth fail.
  fs_.FailOpen("C:\\Data\\A.DB", 2);
  EXPECT_NO_THROW(fs_.Open("c:\\data\\a.db", OpenMode::kRead));
  EXPECT_THROW(fs_.Open("Data\\..\\DATA\\a.Db", OpenMode::kRead), platform::EFOpenError);
  EXPECT_THROW(fs_.Open("C:\\Data\\A.DB", OpenMode::kWrite), platform::EFOpenError);
  // The mode decides the exception type, kCreate giving EFCreateError where the others give
  // EFOpenError. The content check after it shows that the refused creation did not empty the
  // file.
  EXPECT_THROW(fs_.Open("C:\\Data\\A.DB", OpenMode::kCreate), platform::EFCreateError);
  EXPECT_EQ(drives_.ReadFile("C:\\Data\\A.DB"), "a");
  EXPECT_NO_THROW(fs_.Open("C:\\Data\\B.DB", OpenMode::kRead));
}

TEST_F(ScriptedFaultFileSystemTest, CreationFailsForNamesBeginningWithThePrefix) {
  drives_.WriteFile("A:\\X.002", "old");
  fs_.FailCreate("a:\\x.002");
  EXPECT_THROW(fs_.Open("A:\\X.002", OpenMode::kCreate), platform::EFCreateError);
  // Opening for writing is refused as well, though the file exists. CreateTempFile reports its
  // refusal by an empty name instead of an exception.
  EXPECT_THROW(fs_.Open("A:\\x.002", OpenMode::kWrite), platform::EFOpenError);
  EXPECT_EQ(fs_.CreateTempFile("A:\\", "X.002"), "");
  EXPECT_EQ(drives_.ReadFile("A:\\X.002"), "old");
  // Reading is not creating, and other names are left alone.
  EXPECT_NO_THROW(fs_.Open("A:\\X.002", OpenMode::kRead));
  EXPECT_NO_THROW(fs_.Open("A:\\X.001", OpenMode::kCreate));
  EXPECT_NE(fs_.CreateTempFile("A:\\", "X.003"), "");
}

TEST_F(ScriptedFaultFileSystemTest, WriteLimitsCutFilesOpenedAfterThem) {
  const struct {
    const char* name;
    // A pointer to member, so that one loop can run either limit through the same steps.
    void (ScriptedFaultFileSystem::*limit)(int64_t);
    int64_t bytes;
    // What a file opened before and two opened after each take of 30 bytes.
    std::vector<int64_t> taken;
  } kCases[] = {
      {"together", &ScriptedFaultFileSystem::LimitWritesTogether, 50, {30, 30, 20}},
      {"per file", &ScriptedFaultFileSystem::LimitWritesPerFile, 20, {30, 20, 20}},
  };
  const std::string bytes(30, 'x');
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new double for each case, so that the limit of one case does not carry over into the next.
    ScriptedFaultFileSystem fs(drives_.fs());
    std::vector<std::unique_ptr<platform::FileStream>> files;
    // Opened before the limit is set, which is why this file takes all 30 bytes in both cases.
    files.push_back(fs.Open("C:\\0.txt", OpenMode::kCreate));
    (fs.*c.limit)(c.bytes);
    files.push_back(fs.Open("C:\\1.txt", OpenMode::kCreate));
    files.push_back(fs.Open("C:\\2.txt", OpenMode::kCreate));
    for (size_t i = 0; i < files.size(); ++i) {
      // Two writes: a file that came up short takes nothing more.
      EXPECT_EQ(files[i]->Write(bytes.data(), 25) + files[i]->Write(bytes.data(), 5), c.taken[i])
          << i;
    }
    // Destroys the streams, so that the files are closed before their sizes are read back.
    files.clear();
    for (size_t i = 0; i < c.taken.size(); ++i) {
      EXPECT_EQ(drives_.ReadFile("C:\\" + std::to_string(i) + ".txt").size(),
                static_cast<size_t>(c.taken[i]))
          << i;
    }
  }
}

TEST_F(ScriptedFaultFileSystemTest, ReadsDeliverNothingAfterTheLimitAtEachOpening) {
  drives_.WriteFile("C:\\a.txt", "abcdef");
  drives_.WriteFile("C:\\b.txt", "abcdef");
  fs_.FailReadsAfter("c:\\A.TXT", 4);
  char buffer[8];
  // The second pass shows that the allowance of 4 belongs to an opening, not to the file: it again
  // delivers 3 bytes, then 1, then 0.
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    auto file = fs_.Open("C:\\a.txt", OpenMode::kRead);
    EXPECT_EQ(file->Read(buffer, 3), 3);
    EXPECT_EQ(file->Read(buffer, 3), 1);
    EXPECT_EQ(file->Read(buffer, 3), 0);
  }
  EXPECT_EQ(fs_.Open("C:\\b.txt", OpenMode::kRead)->Read(buffer, 8), 6);
}

TEST_F(ScriptedFaultFileSystemTest, DeletingTheNameAndReplacingAreRefused) {
  drives_.WriteFile("C:\\stuck.txt", "s");
  drives_.WriteFile("A:\\Dir\\Stuck.Txt", "s");
  drives_.WriteFile("C:\\other.txt", "o");
  drives_.WriteFile("C:\\new.txt", "n");
  // A bare name matches in every directory and on either drive, whatever its case. Both faults
  // answer with a status code and do not throw.
  fs_.FailDelete("STUCK.TXT");
  fs_.FailReplace();
  EXPECT_EQ(fs_.DeleteFile("C:\\stuck.txt").code(), platform::kErrorAccessDenied);
  EXPECT_EQ(fs_.DeleteFile("A:\\DIR\\STUCK.TXT").code(), platform::kErrorAccessDenied);
  EXPECT_EQ(fs_.ReplaceFile("C:\\new.txt", "C:\\other.txt").code(), platform::kErrorAccessDenied);
  EXPECT_TRUE(drives_.Exists("C:\\stuck.txt"));
  EXPECT_TRUE(drives_.Exists("A:\\Dir\\Stuck.Txt"));
  EXPECT_EQ(drives_.ReadFile("C:\\other.txt"), "o");
  // Has to come last, since it removes the file whose content was just checked. It also shows that
  // FailReplace leaves deletion alone.
  EXPECT_TRUE(fs_.DeleteFile("C:\\other.txt").ok());
}

}  // namespace
