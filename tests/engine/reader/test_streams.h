// Streams for decoder tests: a file stream in memory, a source that hands its
// bytes out in pieces of a chosen size and counts what it delivered, a
// source that only moves forward, as a pipe does, and a target that stops
// taking bytes after a limit.
#ifndef VASTOR_TESTS_ENGINE_READER_TEST_STREAMS_H_
#define VASTOR_TESTS_ENGINE_READER_TEST_STREAMS_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/stream.h"

namespace testing_support {

// A FileStream whose file lives in memory.
class MemoryFileStream : public platform::FileStream {
 public:
  explicit MemoryFileStream(int64_t write_limit = std::numeric_limits<int64_t>::max())
      : write_limit_(write_limit) {}

  int64_t Read(void* buffer, int64_t count) override { return memory_.Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override {
    const int64_t room = std::max<int64_t>(0, write_limit_ - memory_.Size());
    return memory_.Write(buffer, std::min(count, room));
  }
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) override {
    return memory_.Seek(offset, origin);
  }
  int32_t GetDate() override { return date_; }
  bool SetDate(int32_t fat_date) override {
    date_ = fat_date;
    return true;
  }
  const std::string& FileName() const override { return name_; }

  const std::vector<uint8_t>& Bytes() const { return memory_.Bytes(); }

 private:
  platform::MemoryStream memory_;
  int64_t write_limit_;
  int32_t date_ = -1;
  std::string name_ = "C:\\MEMORY";
};

// A source that delivers at most piece bytes per Read and counts the bytes it
// delivered, so that a test sees what was read and what was passed over.
class PieceStream : public platform::Stream {
 public:
  PieceStream(std::vector<uint8_t> bytes, int64_t piece)
      : memory_(std::move(bytes)), piece_(piece) {}

  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = memory_.Read(buffer, std::min(count, piece_));
    delivered_ += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) override {
    return memory_.Seek(offset, origin);
  }
  int64_t Size() override { return memory_.Size(); }

  int64_t delivered() const { return delivered_; }

 private:
  platform::MemoryStream memory_;
  int64_t piece_;
  int64_t delivered_ = 0;
};

// A source that moves only forward: every Seek but the question for the
// position (0 from the current one) is refused, and the position is its
// own count of the bytes it delivered.
class ForwardOnlyStream : public platform::Stream {
 public:
  explicit ForwardOnlyStream(std::vector<uint8_t> bytes) : memory_(std::move(bytes)) {}

  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = memory_.Read(buffer, count);
    position_ += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) override {
    if (offset == 0 && origin == platform::SeekOrigin::kCurrent) return position_;
    ++refused_seeks_;
    return -1;
  }
  bool Seekable() const override { return false; }

  int refused_seeks() const { return refused_seeks_; }

 private:
  platform::MemoryStream memory_;
  int64_t position_ = 0;
  int refused_seeks_ = 0;
};

}  // namespace testing_support

#endif  // VASTOR_TESTS_ENGINE_READER_TEST_STREAMS_H_
