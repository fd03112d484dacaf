#include "platform/win32/file_stream_win32.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/win32/file_time.h"
#include "platform/win32/win_error.h"

namespace platform::win32 {
namespace {

// The most one call is asked to move.
constexpr int64_t kMaxTransfer = int64_t{1} << 30;

// Reads of a read-only stream smaller than this are served from one read of
// kReadAhead bytes: an archive is read a 4-byte length and a few kilobytes
// at a time, and each call into the system costs more than the bytes it
// moves.
constexpr int64_t kSmallRead = 16 * 1024;
constexpr int64_t kReadAhead = 64 * 1024;

int64_t Ticks(const FILETIME& time) {
  return static_cast<int64_t>(static_cast<uint64_t>(time.dwHighDateTime) << 32 |
                              time.dwLowDateTime);
}

// Writes go straight to the handle, so the count a call reports is what the
// file took. Only a stream that cannot write reads ahead.
class Win32FileStream final : public FileStream {
 public:
  Win32FileStream(HANDLE handle, std::string name, bool read_only)
      : handle_(handle), name_(std::move(name)), read_only_(read_only) {}

  ~Win32FileStream() override {
    // A date set earlier stays, even when writes followed it.
    if (date_) SetFileTime(handle_, nullptr, nullptr, &*date_);
    CloseHandle(handle_);
  }

  int64_t Read(void* buffer, int64_t count) override {
    failure_ = ERROR_SUCCESS;
    if (count <= 0) return 0;
    if (ahead_begin_ == ahead_end_ && read_only_ && count < kSmallRead) {
      if (ahead_ == nullptr) ahead_ = std::make_unique<char[]>(kReadAhead);
      ahead_begin_ = 0;
      ahead_end_ = ReadDirect(ahead_.get(), kReadAhead);
    }
    if (ahead_begin_ == ahead_end_) {
      // The handle moves past what was read ahead: a seek back can no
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
    failure_ = ERROR_SUCCESS;
    if (read_only_) {
      failure_ = ERROR_ACCESS_DENIED;
      return 0;
    }
    while (done < count) {
      DWORD written = 0;
      const auto chunk = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
      if (!WriteFile(handle_, bytes + done, chunk, &written, nullptr)) {
        failure_ = GetLastError();
        break;
      }
      if (written == 0) {
        failure_ = ERROR_DISK_FULL;
        break;
      }
      done += written;
    }
    return done;
  }

  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    const DWORD method = origin == SeekOrigin::kBegin     ? FILE_BEGIN
                         : origin == SeekOrigin::kCurrent ? FILE_CURRENT
                                                          : FILE_END;
    const int64_t unread = ahead_end_ - ahead_begin_;
    if (method == FILE_CURRENT && offset >= -ahead_begin_ && offset <= unread) {
      // The new position lies within what was read ahead.
      LARGE_INTEGER end{};
      if (!SetFilePointerEx(handle_, LARGE_INTEGER{}, &end, FILE_CURRENT)) return -1;
      ahead_begin_ += offset;
      return end.QuadPart - (ahead_end_ - ahead_begin_);
    }
    if (method == FILE_CURRENT) offset -= unread;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    // Windows refuses a position before the start itself; a seek that failed
    // leaves the reader where it stood.
    if (!SetFilePointerEx(handle_, distance, &position, method)) {
      failure_ = GetLastError();
      return -1;
    }
    ahead_begin_ = ahead_end_ = 0;
    return position.QuadPart;
  }

  int64_t Size() override {
    LARGE_INTEGER size{};
    return GetFileSizeEx(handle_, &size) ? size.QuadPart : -1;
  }

  int32_t GetDate() override {
    FILETIME written;
    if (!GetFileTime(handle_, nullptr, nullptr, &written)) return -1;
    return FileTimeToFat(written);
  }

  FileStamp Stamp() override { return StampOf(handle_); }

  bool SetDate(int32_t fat_date) override {
    FILETIME time;
    if (!FatToFileTime(fat_date, &time) || !SetFileTime(handle_, nullptr, nullptr, &time)) {
      return false;
    }
    date_ = time;
    return true;
  }

  const std::string& FileName() const override { return name_; }

  std::string FailureReason() const override {
    return failure_ != ERROR_SUCCESS ? ErrorText(failure_) : std::string();
  }
  FailureKind LastFailureKind() const override { return KindOfError(static_cast<int>(failure_)); }

 private:
  int64_t ReadDirect(void* buffer, int64_t count) {
    DWORD n = 0;
    if (!ReadFile(handle_, buffer, static_cast<DWORD>(std::min(count, kMaxTransfer)), &n,
                  nullptr)) {
      failure_ = GetLastError();
      return 0;
    }
    return n;
  }

  const HANDLE handle_;
  const std::string name_;
  const bool read_only_;
  // Bytes read ahead: ahead_[ahead_begin_, ahead_end_) come next.
  std::unique_ptr<char[]> ahead_;
  int64_t ahead_begin_ = 0;
  int64_t ahead_end_ = 0;
  std::optional<FILETIME> date_;
  DWORD failure_ = ERROR_SUCCESS;  // of the last call that failed
};

}  // namespace

std::unique_ptr<FileStream> NewWin32FileStream(HANDLE handle, std::string name, bool read_only) {
  return std::make_unique<Win32FileStream>(handle, std::move(name), read_only);
}

FileStamp StampOf(HANDLE handle) {
  FileStamp stamp;
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandle(handle, &info) ||
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof(basic))) {
    return stamp;
  }
  // Times in 100-nanosecond ticks: seconds and nanoseconds as the fields
  // want them.
  const int64_t modified = Ticks(info.ftLastWriteTime);
  const int64_t changed = basic.ChangeTime.QuadPart;
  stamp.known = true;
  stamp.modified_sec = modified / 10000000;
  stamp.modified_nsec = modified % 10000000 * 100;
  stamp.changed_sec = changed / 10000000;
  stamp.changed_nsec = changed % 10000000 * 100;
  stamp.size =
      static_cast<int64_t>(static_cast<uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
  stamp.device = info.dwVolumeSerialNumber;
  stamp.file_id = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  return stamp;
}

}  // namespace platform::win32
