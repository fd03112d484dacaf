// A stream that moves only forward, such as a pipe: its position is the
// count of bytes it moved, it has no size, and it cannot seek. Reads are
// taken from the host in large pieces (an archive is read a 4-byte length
// at a time); writes are given to the host until all is taken or it fails.
// Each host supplies the two calls that move bytes and the words for why
// the last one failed.
#ifndef VASTOR_PLATFORM_FORWARD_STREAM_H_
#define VASTOR_PLATFORM_FORWARD_STREAM_H_

#include <cstdint>
#include <memory>

#include "platform/stream.h"

namespace platform {

class ForwardStream : public Stream {
 public:
  int64_t Read(void* buffer, int64_t count) final;
  int64_t Write(const void* buffer, int64_t count) final;
  int64_t Seek(int64_t offset, SeekOrigin origin) final;
  int64_t Size() final { return -1; }
  bool Seekable() const final { return false; }

 protected:
  // One host read of up to count bytes: the count delivered, 0 at the end
  // of input or on a failure (which FailureReason then tells).
  virtual int64_t ReadSome(void* buffer, int64_t count);
  // One host write of up to count bytes: the count taken, 0 on a failure
  // (which FailureReason then tells).
  virtual int64_t WriteSome(const void* buffer, int64_t count);
  // Forgets the last failure, before each Read or Write.
  virtual void ClearFailure() = 0;

 private:
  int64_t position_ = 0;
  std::unique_ptr<char[]> ahead_;  // read ahead, allocated at the first Read
  int64_t begin_ = 0;
  int64_t end_ = 0;
};

}  // namespace platform

#endif  // VASTOR_PLATFORM_FORWARD_STREAM_H_
