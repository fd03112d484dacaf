#include "platform/posix/file_stream_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "platform/fat_time.h"

namespace platform::posix {
namespace {

// The most one system call is asked to move.
constexpr int64_t kMaxTransfer = int64_t{1} << 30;

// Reads and writes go straight to the descriptor: nothing is buffered, so
// the count a call reports is what the file took.
class PosixFileStream final : public FileStream {
 public:
  PosixFileStream(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

  ~PosixFileStream() override {
    // A date set earlier stays, even when writes followed it.
    if (date_) {
      const timespec times[2] = {{0, UTIME_OMIT}, *date_};
      futimens(fd_, times);
    }
    close(fd_);
  }

  int64_t Read(void* buffer, int64_t count) override {
    if (count <= 0) return 0;
    for (;;) {
      const ssize_t n =
          read(fd_, buffer, static_cast<size_t>(std::min(count, kMaxTransfer)));
      if (n >= 0) return n;
      if (errno != EINTR) return 0;
    }
  }

  int64_t Write(const void* buffer, int64_t count) override {
    const auto* bytes = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < count) {
      const ssize_t n =
          write(fd_, bytes + done,
                static_cast<size_t>(std::min(count - done, kMaxTransfer)));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += n;
    }
    return done;
  }

  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    const int whence = origin == SeekOrigin::kBegin     ? SEEK_SET
                       : origin == SeekOrigin::kCurrent ? SEEK_CUR
                                                        : SEEK_END;
    const off_t position = lseek(fd_, static_cast<off_t>(offset), whence);
    return position < 0 ? -1 : static_cast<int64_t>(position);
  }

  int64_t Size() override {
    struct stat st;
    return fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
  }

  int32_t GetDate() override {
    struct stat st;
    if (fstat(fd_, &st) != 0) return -1;
    return UnixToFatTime(st.st_mtim.tv_sec);
  }

  bool SetDate(int32_t fat_date) override {
    const std::time_t t = FatTimeToUnix(fat_date);
    if (t == -1) return false;
    const timespec date{t, 0};
    const timespec times[2] = {{0, UTIME_OMIT}, date};
    if (futimens(fd_, times) != 0) return false;
    date_ = date;
    return true;
  }

  const std::string& FileName() const override { return name_; }

 private:
  const int fd_;
  const std::string name_;
  std::optional<timespec> date_;
};

}  // namespace

std::unique_ptr<FileStream> NewPosixFileStream(int fd, std::string name) {
  return std::make_unique<PosixFileStream>(fd, std::move(name));
}

}  // namespace platform::posix
