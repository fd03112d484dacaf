/*
 * Builds whole-count transfers and a size query out of a stream's own Read, Write and Seek, and
 * implements those three over a byte vector. ReadBuffer and WriteBuffer accept short counts and
 * give up at the first call that moves nothing.
 */
#include "platform/stream.h"

#include <algorithm>
#include <cstring>

#include "platform/errors.h"

namespace platform {

int64_t Stream::Size() {
  const int64_t here = Seek(0, SeekOrigin::kCurrent);
  const int64_t end = Seek(0, SeekOrigin::kEnd);
  // Finding the end moved the position, so it is put back for the next read or write.
  Seek(here, SeekOrigin::kBegin);
  return end;
}

void Stream::ReadBuffer(void* buffer, int64_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    const int64_t n = Read(out, count);
    if (n <= 0) throw EReadError(FailureReason(), LastFailureKind());
    out += n;
    count -= n;
  }
}

void Stream::WriteBuffer(const void* buffer, int64_t count) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    const int64_t n = Write(in, count);
    if (n <= 0) throw EWriteError(FailureReason(), LastFailureKind());
    in += n;
    count -= n;
  }
}

int64_t MemoryStream::Read(void* buffer, int64_t count) {
  const int64_t size = Size();
  if (count <= 0 || position_ >= size) return 0;
  const int64_t n = std::min(count, size - position_);
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t MemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const size_t end = static_cast<size_t>(position_ + count);
  // Writing past the end fills the gap with zeros: 2 bytes at position 10 of a 4-byte stream make
  // it 12 long, bytes 4 to 9 being zero.
  if (end > data_.size()) data_.resize(end);
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ += count;
  return count;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t base = 0;
  if (origin == SeekOrigin::kCurrent) base = position_;
  if (origin == SeekOrigin::kEnd) base = Size();
  // Refused before position_ changes; a position beyond the end is allowed.
  if (base + offset < 0) return -1;
  position_ = base + offset;
  return position_;
}

}  // namespace platform
