/*
 * Serves reads from a buffer that ReadSome refills and passes writes on to WriteSome in a loop. A
 * subclass overrides the direction it supports, as the versions here move nothing. Both directions
 * advance the same position.
 */
#include "platform/forward_stream.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// What each host read fetches.
constexpr int64_t kReadAhead = 64 * 1024;
// The most one host write is asked to take.
constexpr int64_t kMaxTransfer = int64_t{1} << 30;

}  // namespace

int64_t ForwardStream::Read(void* buffer, int64_t count) {
  ClearFailure();
  if (count <= 0) return 0;
  // The host is asked only when the buffer is used up, so a read can come up short before the end:
  // with 10 bytes left, a request for 100 returns 10.
  if (begin_ == end_) {
    if (!ahead_) ahead_ = std::make_unique<char[]>(kReadAhead);
    begin_ = 0;
    end_ = ReadSome(ahead_.get(), kReadAhead);
  }
  const int64_t n = std::min(count, end_ - begin_);
  std::memcpy(buffer, ahead_.get() + begin_, static_cast<size_t>(n));
  begin_ += n;
  position_ += n;
  return n;
}

int64_t ForwardStream::Write(const void* buffer, int64_t count) {
  ClearFailure();
  const auto* bytes = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const int64_t n = WriteSome(bytes + done, std::min(count - done, kMaxTransfer));
    if (n <= 0) break;
    done += n;
  }
  position_ += done;
  return done;
}

int64_t ForwardStream::Seek(int64_t offset, SeekOrigin origin) {
  return offset == 0 && origin == SeekOrigin::kCurrent ? position_ : -1;
}

int64_t ForwardStream::ReadSome(void*, int64_t) { return 0; }

int64_t ForwardStream::WriteSome(const void*, int64_t) { return 0; }

}  // namespace platform
