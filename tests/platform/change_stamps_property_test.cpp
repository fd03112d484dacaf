// Whatever a crash, a torn write or a stray byte does to the stamp log, a
// file changed since its stamp is never reported unchanged; a stamp written
// after the damage holds; and runs that stamp at the same time, compacting
// the log as they go, lose none of each other's stamps.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/services.h"
#include "tests/platform/host_files.h"
#include "tests/support/host_edits.h"
#include "tests/support/status_assertions.h"
#include "tests/support/test_drives.h"

namespace {

using namespace platform;
using namespace platform_test;

constexpr int kFiles = 24;
// The log's header line and each stamp's line, newline included.
constexpr size_t kHeaderBytes = 33;
constexpr size_t kLineBytes = 34;

std::string Name(int i) { return "C:\\f" + std::to_string(i) + ".db"; }

class ChangeStampPropertyTest : public testing::Test {
 protected:
  std::unique_ptr<FileSystem> Run() const {
    HostOptions options;
    options.state_dir = drives_.Root() + "/state";
    return NewHostFileSystem(drives_.settings(), options);
  }
  std::string Log() const { return drives_.Root() + "/state/stamps.log"; }

  test_support::TestDrives drives_;
};

TEST_F(ChangeStampPropertyTest, NoDamageToTheLogHidesAChange) {
  {
    const auto backup = Run();
    for (int i = 0; i < kFiles; ++i) {
      WriteHost(drives_.HostPath(Name(i)), "table " + std::to_string(i));
      ASSERT_OK(backup->SetAttributes(Name(i), 0));
    }
    WriteHost(drives_.HostPath("C:\\later.db"), "stamped after the damage");
  }
  const std::string intact = ReadHost(Log());
  ASSERT_EQ(intact.size(), kHeaderBytes + kLineBytes * kFiles);
  test_support::LetChangeTimeTick(drives_.Root() + "/probe");
  // Every third file rewritten with its size and time kept.
  for (int i = 0; i < kFiles; i += 3) {
    test_support::RewriteKeepingTimes(drives_.HostPath(Name(i)), "TABLE " + std::to_string(i));
  }
  std::mt19937 random(20261218);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string log = intact;
    const size_t at = random() % (log.size() + 1);
    const int kind = static_cast<int>(random() % 4);
    if (kind == 0) {
      log.resize(at);  // a crash while writing or compacting
    } else if (kind == 1) {
      for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips) {
        log[random() % log.size()] ^= static_cast<char>(1 << (random() % 8));
      }
    } else if (kind == 2) {
      std::string noise(1 + random() % 40, '\0');
      for (char& c : noise) c = "0123456789abcdef \n"[random() % 18];
      log.insert(at, noise);
    } else {
      const size_t from = random() % log.size();
      log.insert(at, log.substr(from, random() % (log.size() - from + 1)));
    }
    WriteHost(Log(), log);
    const auto next = Run();
    for (int i = 0; i < kFiles; ++i) {
      const int attributes = next->GetAttributes(Name(i));
      if (i % 3 == 0) {
        EXPECT_EQ(attributes, kFaArchive) << Name(i) << " changed, reported unchanged";
      } else if (kind == 0) {
        // A cut keeps the lines before it; the one it went through is lost.
        const size_t line_end = kHeaderBytes + kLineBytes * static_cast<size_t>(i + 1) - 1;
        if (line_end < at) {
          EXPECT_EQ(attributes, 0) << Name(i);
        }
      }
    }
    ASSERT_OK(next->SetAttributes("C:\\later.db", 0));
    EXPECT_EQ(Run()->GetAttributes("C:\\later.db"), 0) << "a stamp after the damage is lost";
  }
}

TEST_F(ChangeStampPropertyTest, RunsStampingAtOnceKeepEachOthersStamps) {
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 50; ++i) WriteHost(drives_.HostPath(Name(k * 100 + i)), "t");
    WriteHost(drives_.HostPath(Name(k * 100 + 99)), "flipped");
  }
  // Both runs stamp their files, then wait for each other before they flip
  // one file's stamp often enough to compact the log while the other writes.
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int k = 0; k < 2; ++k) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const auto run = Run();
      bool ok = true;
      for (int i = 0; i < 50; ++i) ok = ok && run->SetAttributes(Name(k * 100 + i), 0).ok();
      char byte = 'r';
      ok = ok && write(ready[1], &byte, 1) == 1 && read(go[0], &byte, 1) == 1;
      for (int j = 0; j < 1500; ++j) ok = ok && run->SetAttributes(Name(k * 100 + 99), 0).ok();
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  char bytes[2];
  ASSERT_EQ(read(ready[0], bytes, 1), 1);
  ASSERT_EQ(read(ready[0], bytes + 1, 1), 1);
  ASSERT_EQ(write(go[1], "gg", 2), 2);
  for (const int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto later = Run();
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 50; ++i) EXPECT_EQ(later->GetAttributes(Name(k * 100 + i)), 0) << i;
    EXPECT_EQ(later->GetAttributes(Name(k * 100 + 99)), 0);
  }
  const std::string log = ReadHost(Log());
  EXPECT_LT(std::count(log.begin(), log.end(), '\n'), 2000);  // of 3101 written
}

}  // namespace
