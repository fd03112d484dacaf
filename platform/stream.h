// Byte streams. Read and Write report the count they moved and never throw;
// ReadBuffer and WriteBuffer demand the whole count and raise EReadError or
// EWriteError when it falls short. Positions and sizes are 64-bit.
#ifndef VASTOR_PLATFORM_STREAM_H_
#define VASTOR_PLATFORM_STREAM_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

enum class SeekOrigin { kBegin, kCurrent, kEnd };

class Stream {
 public:
  Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  virtual ~Stream() = default;

  // Reads up to count bytes; returns the number delivered: 0 at the end of
  // the stream and 0 on a read error.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes up to count bytes; returns the number taken (fewer on a full disk,
  // a file-size limit or an error).
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Moves the position; returns the new position, or -1 when it cannot move.
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
  // The current size in bytes.
  virtual int64_t Size();
  // True for a stream on a named file (FileStream and kinds derived from it).
  virtual bool IsFileStream() const { return false; }
  // False for a stream that only moves forward (a pipe): it tells its
  // position (Seek(0, kCurrent)) but goes neither back nor on, so a reader
  // reads it straight through.
  virtual bool Seekable() const { return true; }
  // The host's words for why the last Read or Write moved fewer bytes than
  // asked ("No space left on device"), or why a Seek failed; empty at the
  // end of the stream or when the host gave no reason.
  virtual std::string FailureReason() const { return {}; }
  // The kind of that cause.
  virtual FailureKind LastFailureKind() const { return FailureKind::kOther; }

  int64_t Position() { return Seek(0, SeekOrigin::kCurrent); }
  // Reads exactly count bytes or raises EReadError (with FailureReason).
  void ReadBuffer(void* buffer, int64_t count);
  // Writes exactly count bytes or raises EWriteError (with FailureReason).
  void WriteBuffer(const void* buffer, int64_t count);
};

// What tells whether a file has changed between two looks at it: its
// modification and change times as the host keeps them, its size, and the
// identity of the file itself (so a file put in another's place differs).
// The fields are the host's own values, only to be compared; a stamp that
// could not be taken equals no other.
struct FileStamp {
  bool known = false;
  int64_t modified_sec = 0;
  int64_t modified_nsec = 0;
  int64_t changed_sec = 0;
  int64_t changed_nsec = 0;
  int64_t size = 0;
  uint64_t device = 0;
  uint64_t file_id = 0;

  friend bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.known && b.known && a.modified_sec == b.modified_sec &&
           a.modified_nsec == b.modified_nsec && a.changed_sec == b.changed_sec &&
           a.changed_nsec == b.changed_nsec && a.size == b.size && a.device == b.device &&
           a.file_id == b.file_id;
  }
  // True when both stamps were taken of one and the same file.
  bool SameFile(const FileStamp& other) const {
    return known && other.known && device == other.device && file_id == other.file_id;
  }
};

// A stream on a file opened by name through a FileSystem.
class FileStream : public Stream {
 public:
  bool IsFileStream() const override { return true; }
  // The open file's stamp as it is now; not known when the host cannot tell.
  virtual FileStamp Stamp() { return {}; }
  // The file's last-write time as a FAT date-time in local time; -1 when it
  // cannot be obtained.
  virtual int32_t GetDate() = 0;
  // Sets the last-write time from a FAT date-time in local time; false on
  // failure.
  virtual bool SetDate(int32_t fat_date) = 0;
  // The name the file was opened under (a drive path, ANSI).
  virtual const std::string& FileName() const = 0;
};

// A growable stream in memory: tests and the ":STREAM" pseudo-archive.
class MemoryStream : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }

  const std::vector<uint8_t>& Bytes() const { return data_; }

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

}  // namespace platform

#endif  // VASTOR_PLATFORM_STREAM_H_
