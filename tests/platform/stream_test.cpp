#include "platform/stream.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/fat_time.h"
#include "platform/file_system.h"
#include "tests/platform/host_files.h"
#include "tests/support/test_drives.h"

namespace {

using namespace platform;
using namespace platform_test;

TEST(MemoryStreamTest, ReadsWritesAndSeeks) {
  MemoryStream stream;
  EXPECT_EQ(stream.Write("abcdef", 6), 6);
  EXPECT_EQ(stream.Position(), 6);
  EXPECT_EQ(stream.Seek(-2, SeekOrigin::kEnd), 4);
  char buffer[8] = {};
  EXPECT_EQ(stream.Read(buffer, 8), 2);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  EXPECT_EQ(stream.Read(buffer, 8), 0);
  EXPECT_EQ(stream.Seek(-1, SeekOrigin::kBegin), -1);
  EXPECT_EQ(stream.Seek(8, SeekOrigin::kBegin),
            8);  // past the end, as files allow
  EXPECT_EQ(stream.Write("z", 1), 1);
  EXPECT_EQ(stream.Size(), 9);
  EXPECT_EQ(stream.Bytes()[6], 0);
}

TEST(MemoryStreamTest, ReadBufferRaisesWhenTheStreamEndsEarly) {
  MemoryStream stream(std::vector<uint8_t>{1, 2, 3});
  uint8_t buffer[4];
  stream.ReadBuffer(buffer, 2);
  EXPECT_EQ(buffer[1], 2);
  EXPECT_THROW(stream.ReadBuffer(buffer, 2), EReadError);
}

// A stream that takes at most a given number of bytes in all.
class FullStream final : public Stream {
 public:
  explicit FullStream(int64_t room) : room_(room) {}
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t count) override {
    const int64_t n = std::min(count, room_);
    room_ -= n;
    return n;
  }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }

 private:
  int64_t room_;
};

TEST(StreamTest, WriteBufferRaisesWhenTheStreamTakesLess) {
  FullStream stream(5);
  stream.WriteBuffer("abc", 3);
  EXPECT_THROW(stream.WriteBuffer("abc", 3), EWriteError);
}

class FileStreamTest : public ::testing::Test {
 protected:
  FileSystem& fs() { return drives_.fs(); }
  test_support::TestDrives drives_;
};

TEST_F(FileStreamTest, ReadReturnsWhatThereIs) {
  drives_.WriteFile("C:\\ten.bin", "0123456789");
  auto stream = fs().Open("C:\\ten.bin", OpenMode::kRead);
  EXPECT_TRUE(stream->IsFileStream());
  EXPECT_EQ(stream->FileName(), "C:\\ten.bin");
  EXPECT_EQ(stream->Size(), 10);
  char buffer[32];
  EXPECT_EQ(stream->Read(buffer, 4), 4);
  EXPECT_EQ(stream->Read(buffer, 32), 6);
  EXPECT_EQ(std::string(buffer, 6), "456789");
  EXPECT_EQ(stream->Read(buffer, 32), 0);
  EXPECT_EQ(stream->Seek(-3, SeekOrigin::kEnd), 7);
  EXPECT_THROW(stream->ReadBuffer(buffer, 4), EReadError);
  EXPECT_EQ(stream->Seek(-1, SeekOrigin::kBegin), -1);
  EXPECT_EQ(stream->Write("x", 1), 0);  // opened for reading only
}

// A stream opened to read gathers small reads into larger ones; what each
// call gives must be what a plain reader gives: the same counts, bytes and
// positions, whatever mix of reads and seeks comes.
TEST_F(FileStreamTest, ReadingAheadIsInvisible) {
  std::string bytes(200000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  drives_.WriteFile("C:\\long.bin", bytes);
  auto file = fs().Open("C:\\long.bin", OpenMode::kRead);
  MemoryStream model(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  std::mt19937 random(11);
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    const int what = static_cast<int>(random() % 10);
    if (what < 6) {
      // Mostly small reads, as of an archive's records, some large ones.
      const int64_t count = what < 5 ? random() % 5000 : random() % 70000;
      std::vector<char> got(static_cast<size_t>(count)), wanted(static_cast<size_t>(count));
      int64_t n = 0;
      int64_t m = 0;
      // A Read may give fewer bytes than asked; compare what reading to the
      // count gives, as ReadBuffer does.
      for (int64_t k; n < count && (k = file->Read(got.data() + n, count - n)) > 0;) n += k;
      for (int64_t k; m < count && (k = model.Read(wanted.data() + m, count - m)) > 0;) m += k;
      ASSERT_EQ(n, m);
      ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, wanted.begin()));
    } else {
      const SeekOrigin origin = what == 6   ? SeekOrigin::kBegin
                                : what == 7 ? SeekOrigin::kEnd
                                            : SeekOrigin::kCurrent;
      const int64_t offset = origin == SeekOrigin::kBegin ? random() % 210000
                             : origin == SeekOrigin::kEnd
                                 ? -static_cast<int64_t>(random() % 200000)
                                 : static_cast<int64_t>(random() % 140000) - 70000;
      const int64_t expected = model.Seek(offset, origin);
      if (expected < 0) continue;  // before the start: the model refuses it differently
      ASSERT_EQ(file->Seek(offset, origin), expected);
      ASSERT_EQ(file->Position(), model.Position());
    }
  }
}

TEST_F(FileStreamTest, AFileThatGrowsIsReadOnAfterItsOldEnd) {
  drives_.WriteFile("C:\\grows.bin", "abc");
  auto reader = fs().Open("C:\\grows.bin", OpenMode::kRead);
  char buffer[16];
  EXPECT_EQ(reader->Read(buffer, 16), 3);
  EXPECT_EQ(reader->Read(buffer, 16), 0);
  {
    auto writer = fs().Open("C:\\grows.bin", OpenMode::kWrite);
    writer->Seek(0, SeekOrigin::kEnd);
    writer->WriteBuffer("def", 3);
  }
  EXPECT_EQ(reader->Read(buffer, 16), 3);
  EXPECT_EQ(std::string(buffer, 3), "def");
}

TEST_F(FileStreamTest, OpenModes) {
  drives_.WriteFile("C:\\f.bin", "0123456789");
  {
    auto stream = fs().Open("C:\\f.bin", OpenMode::kWrite);
    EXPECT_EQ(stream->Position(), 0);
    EXPECT_EQ(stream->Seek(0, SeekOrigin::kEnd), 10);
    stream->WriteBuffer("ab", 2);
  }
  EXPECT_EQ(drives_.ReadFile("C:\\f.bin"), "0123456789ab");
  {
    auto stream = fs().Open("C:\\f.bin", OpenMode::kCreate);
    EXPECT_EQ(stream->Size(), 0);
    stream->WriteBuffer("new", 3);
    EXPECT_EQ(stream->Seek(0, SeekOrigin::kBegin), 0);
    char buffer[3];
    stream->ReadBuffer(buffer, 3);  // a created file can be read back
    EXPECT_EQ(std::string(buffer, 3), "new");
  }
  EXPECT_EQ(drives_.ReadFile("C:\\f.bin"), "new");
  EXPECT_THROW(fs().Open("C:\\missing.bin", OpenMode::kWrite), EFOpenError);
  EXPECT_THROW(fs().Open("C:\\missing.bin", OpenMode::kRead), EFOpenError);
  EXPECT_THROW(fs().Open("C:\\Temp", OpenMode::kRead), EFOpenError);
  EXPECT_THROW(fs().Open("C:\\Temp", OpenMode::kCreate), EFCreateError);
  try {
    fs().Open("C:\\No\\x.bin", OpenMode::kCreate);
    ADD_FAILURE() << "created";
  } catch (const EFCreateError& e) {
    EXPECT_STREQ(e.what(), "Cannot create file C:\\No\\x.bin");
  }
}

TEST_F(FileStreamTest, SetDateSticksAfterLaterWritesAndClose) {
  const int32_t date = MakeFatTime(2003, 4, 5, 6, 7, 9);
  {
    auto stream = fs().Open("C:\\dated.bin", OpenMode::kCreate);
    stream->WriteBuffer("part one", 8);
    EXPECT_TRUE(stream->SetDate(date));
    EXPECT_EQ(stream->GetDate(), MakeFatTime(2003, 4, 5, 6, 7, 8));
    stream->WriteBuffer(" and two", 8);
    EXPECT_FALSE(stream->SetDate(-1));
  }
  EXPECT_EQ(fs().FileAge("C:\\dated.bin"), MakeFatTime(2003, 4, 5, 6, 7, 8));
  auto reader = fs().Open("C:\\dated.bin", OpenMode::kRead);
  EXPECT_EQ(reader->GetDate(), MakeFatTime(2003, 4, 5, 6, 7, 8));
}

#ifndef _WIN32
// Host times to the nanosecond and file-size limits of a POSIX host.

// The stamp tells a file's change apart even when its size and its time to
// the second stay, and tells two files apart by identity.
TEST_F(FileStreamTest, StampChangesWithTheFileAndNamesItsIdentity) {
  drives_.WriteFile("C:\\s.bin", "abc");
  drives_.WriteFile("C:\\t.bin", "abc");
  const std::string host = drives_.HostPath("C:\\s.bin");
  const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
  const FileStamp first = fs().Open("C:\\s.bin", OpenMode::kRead)->Stamp();
  EXPECT_TRUE(first.known);
  EXPECT_EQ(first.size, 3);
  EXPECT_EQ(fs().Open("C:\\S.BIN", OpenMode::kRead)->Stamp(), first);
  const FileStamp other = fs().Open("C:\\t.bin", OpenMode::kRead)->Stamp();
  EXPECT_FALSE(other.SameFile(first));
  EXPECT_FALSE(other == first);

  // The same bytes count and the same modification time, but written
  // anew: the change time differs once the host's clock has moved on.
  FileStamp later = first;
  for (int i = 0; i < 2000 && later == first; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto file = fs().Open("C:\\s.bin", OpenMode::kWrite);
    file->WriteBuffer("xyz", 3);
    file.reset();
    ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
    later = fs().Open("C:\\s.bin", OpenMode::kRead)->Stamp();
  }
  EXPECT_FALSE(later == first);
  EXPECT_TRUE(later.SameFile(first));
  EXPECT_FALSE(FileStamp{} == FileStamp{}) << "stamps not taken are never equal";
}

// A write that the file takes only in part reports the part: here a
// file-size limit stands in for a full disk.
TEST_F(FileStreamTest, AShortWriteReportsTheCountTaken) {
  auto stream = fs().Open("C:\\limited.bin", OpenMode::kCreate);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  limited.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const std::string bytes(4096, 'x');
  const int64_t first = stream->Write(bytes.data(), 4096);
  const int64_t second = stream->Write(bytes.data(), 10);
  bool raised = false;
  try {
    stream->WriteBuffer(bytes.data(), 10);
  } catch (const EWriteError&) {
    raised = true;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(first, 1000);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(raised);
  EXPECT_EQ(stream->Size(), 1000);
}
#endif  // _WIN32

}  // namespace
