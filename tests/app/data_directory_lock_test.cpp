// One program at a time per data directory.
#include "app/data_directory_lock.h"

#include "tests/app/jobs_fixture.h"

namespace app_test {
namespace {

class DataDirectoryLockTest : public JobsTest {
 protected:
  bool Lock(std::unique_ptr<platform::FileLock>& lock) {
    return app::LockDataDirectory(fs(), boxes(), program().locator, lock);
  }
};

TEST_F(DataDirectoryLockTest, SecondProgramIsToldAndEnds) {
  ASSERT_OK(fs().ForceDirectories(kDataDir));
  std::unique_ptr<platform::FileLock> first;
  ASSERT_TRUE(Lock(first));
  EXPECT_NE(first, nullptr);
  EXPECT_TRUE(BoxTexts().empty());

  std::unique_ptr<platform::FileLock> second;
  boxes().SetHandler([](const platform::ShownBox&) { return platform::BoxResult::kOk; });
  EXPECT_FALSE(Lock(second));
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"Program Vastor Backup už beží nad adresárom dát " +
                                     std::string(kDataDir) + ". Zatvorte ho a skúste to znova."});

  // The first one has ended.
  first.reset();
  EXPECT_TRUE(Lock(second));
  EXPECT_NE(second, nullptr);
}

// A data directory that is not there holds no restore to protect: the
// program starts, and a job that needs the directory says what is wrong.
TEST_F(DataDirectoryLockTest, MissingDataDirectoryDoesNotStopTheProgram) {
  std::unique_ptr<platform::FileLock> lock;
  EXPECT_TRUE(Lock(lock));
  EXPECT_EQ(lock, nullptr);
  EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
}  // namespace app_test
