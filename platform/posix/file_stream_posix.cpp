#include "platform/posix/file_stream_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/fat_time.h"
#include "platform/posix/errno_status.h"

namespace platform::posix {
namespace {

// The most one system call is asked to move.
constexpr int64_t kMaxTransfer = int64_t{1} << 30;

// Reads of a read-only stream smaller than this are served from one read of
// kReadAhead bytes: an archive is read a 4-byte length and a few kilobytes
// at a time, and each system call costs more than the bytes it moves.
constexpr int64_t kSmallRead = 16 * 1024;
constexpr int64_t kReadAhead = 64 * 1024;

// Writes go straight to the descriptor, so the count a call reports is what
// the file took. Only a stream that cannot write reads ahead.
class PosixFileStream final : public FileStream {
 public:
  PosixFileStream(int fd, std::string name, bool read_only)
      : fd_(fd), name_(std::move(name)), read_only_(read_only) {}

  ~PosixFileStream() override {
    // A date set earlier stays, even when writes followed it.
    if (date_ && written_since_date_) {
      const timespec times[2] = {{0, UTIME_OMIT}, *date_};
      futimens(fd_, times);
    }
    close(fd_);
  }

  int64_t Read(void* buffer, int64_t count) override {
    failure_ = 0;
    if (count <= 0) return 0;
    if (ahead_begin_ == ahead_end_ && read_only_ && count < kSmallRead) {
      if (ahead_ == nullptr) ahead_ = std::make_unique<char[]>(kReadAhead);
      ahead_begin_ = 0;
      ahead_end_ = ReadDirect(ahead_.get(), kReadAhead);
    }
    if (ahead_begin_ == ahead_end_) {
      // The descriptor moves past what was read ahead: a seek back can no
      // longer be served from it.
      ahead_begin_ = ahead_end_ = 0;
      return ReadDirect(buffer, count);
    }
    const int64_t n = std::min(count, ahead_end_ - ahead_begin_);
    std::memcpy(buffer, ahead_.get() + ahead_begin_, static_cast<size_t>(n));
    ahead_begin_ += n;
    return n;
  }

  int64_t Write(const void* buffer, int64_t count) override {
    const auto* bytes = static_cast<const char*>(buffer);
    int64_t done = 0;
    failure_ = 0;
    while (done < count) {
      const ssize_t n =
          write(fd_, bytes + done, static_cast<size_t>(std::min(count - done, kMaxTransfer)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failure_ = errno;
      if (n == 0) failure_ = ENOSPC;
      if (n <= 0) break;
      done += n;
      offset_ += n;
    }
    if (done > 0) written_since_date_ = true;
    return done;
  }

  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    const int whence = origin == SeekOrigin::kBegin     ? SEEK_SET
                       : origin == SeekOrigin::kCurrent ? SEEK_CUR
                                                        : SEEK_END;
    const int64_t unread = ahead_end_ - ahead_begin_;
    if (whence == SEEK_CUR && offset >= -ahead_begin_ && offset <= unread) {
      // The new position lies within what was read ahead (or is the
      // present one): the descriptor stays where it is.
      ahead_begin_ += offset;
      return offset_ - (ahead_end_ - ahead_begin_);
    }
    if (whence == SEEK_CUR) offset -= unread;
    const off_t position = lseek(fd_, static_cast<off_t>(offset), whence);
    // A seek that failed leaves the reader where it stood.
    if (position < 0) {
      failure_ = errno;
      return -1;
    }
    ahead_begin_ = ahead_end_ = 0;
    offset_ = static_cast<int64_t>(position);
    return offset_;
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

  FileStamp Stamp() override {
    struct stat st;
    FileStamp stamp;
    if (fstat(fd_, &st) != 0) return stamp;
    stamp.known = true;
    stamp.modified_sec = st.st_mtim.tv_sec;
    stamp.modified_nsec = st.st_mtim.tv_nsec;
    stamp.changed_sec = st.st_ctim.tv_sec;
    stamp.changed_nsec = st.st_ctim.tv_nsec;
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.file_id = static_cast<uint64_t>(st.st_ino);
    return stamp;
  }

  bool SetDate(int32_t fat_date) override {
    const std::time_t t = FatTimeToUnix(fat_date);
    if (t == -1) return false;
    const timespec date{t, 0};
    const timespec times[2] = {{0, UTIME_OMIT}, date};
    if (futimens(fd_, times) != 0) return false;
    date_ = date;
    written_since_date_ = false;
    return true;
  }

  const std::string& FileName() const override { return name_; }

  std::string FailureReason() const override {
    return failure_ != 0 ? std::strerror(failure_) : std::string();
  }
  FailureKind LastFailureKind() const override {
    return failure_ != 0 ? KindOfError(ErrnoToWinError(failure_)) : FailureKind::kOther;
  }

 private:
  int64_t ReadDirect(void* buffer, int64_t count) {
    for (;;) {
      const ssize_t n = read(fd_, buffer, static_cast<size_t>(std::min(count, kMaxTransfer)));
      if (n >= 0) {
        offset_ += n;
        return n;
      }
      if (errno != EINTR) {
        failure_ = errno;
        return 0;
      }
    }
  }

  const int fd_;
  const std::string name_;
  const bool read_only_;
  // Bytes read ahead: ahead_[ahead_begin_, ahead_end_) come next.
  std::unique_ptr<char[]> ahead_;
  int64_t ahead_begin_ = 0;
  int64_t ahead_end_ = 0;
  // The descriptor's offset: every stream opens at the file's start, and
  // only this stream moves it.
  int64_t offset_ = 0;
  std::optional<timespec> date_;
  bool written_since_date_ = false;  // the date must be set again on closing
  int failure_ = 0;                  // errno of the last call that failed
};

}  // namespace

std::unique_ptr<FileStream> NewPosixFileStream(int fd, std::string name, bool read_only) {
  return std::make_unique<PosixFileStream>(fd, std::move(name), read_only);
}

}  // namespace platform::posix
