#include "engine/writer/chunk_encoder.h"

#include <zlib.h>

#include "engine/format.h"
#include "engine/zlib_alloc.h"

namespace engine {
namespace {

// Above zlib's highest level (9), so deflateInit refuses it.
constexpr int kRefusedLevel = 10;

// Ends the stream on every path once it has been set up.
class DeflateStream {
 public:
  DeflateStream() { UseEngineAllocator(stream_); }
  ~DeflateStream() {
    if (initialised_) deflateEnd(&stream_);
  }
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;

  bool Init(int level) {
    initialised_ = deflateInit(&stream_, level) == Z_OK;
    return initialised_;
  }
  z_stream& get() { return stream_; }

 private:
  z_stream stream_{};
  bool initialised_ = false;
};

}  // namespace

int ChunkZlibLevel(TCompressionLevel level) {
  return level <= clMax ? ZlibLevel(level) : kRefusedLevel;
}

EncodedChunk EncodeChunk(const uint8_t* input, int count, int level, uint8_t* output) {
  DeflateStream deflater;
  if (!deflater.Init(level)) return {EncodedChunk::kError, 0};
  z_stream& z = deflater.get();
  z.next_in = const_cast<Bytef*>(input);
  z.avail_in = static_cast<uInt>(count);
  z.next_out = output;
  z.avail_out = kChunkSize;
  switch (deflate(&z, Z_FINISH)) {
    case Z_STREAM_END:
      return {EncodedChunk::kCompressed, static_cast<int32_t>(z.total_out)};
    case Z_OK:
    case Z_BUF_ERROR:
      // The output area filled up before the stream was complete.
      return {EncodedChunk::kStored, -count};
    default:
      return {EncodedChunk::kError, 0};
  }
}

}  // namespace engine
