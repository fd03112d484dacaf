#include "engine/writer/chunk_encoder.h"

#include "engine/format.h"
#include "engine/zlib_alloc.h"

namespace engine {
namespace {

// Above zlib's highest level (9), so deflateInit refuses it.
constexpr int kRefusedLevel = 10;

}  // namespace

int ChunkZlibLevel(TCompressionLevel level) {
  return level <= clMax ? ZlibLevel(level) : kRefusedLevel;
}

ChunkEncoder::ChunkEncoder(int level) {
  UseEngineAllocator(stream_);
  initialised_ = deflateInit(&stream_, level) == Z_OK;
}

ChunkEncoder::~ChunkEncoder() {
  if (initialised_) deflateEnd(&stream_);
}

EncodedChunk ChunkEncoder::Encode(const uint8_t* input, int count, uint8_t* output) {
  if (!initialised_) return {EncodedChunk::kError, 0};
  // A reset stream starts like a new one at the same level, so the chunk's
  // bytes do not depend on the chunks before it.
  if (used_ && deflateReset(&stream_) != Z_OK) return {EncodedChunk::kError, 0};
  used_ = true;
  stream_.next_in = const_cast<Bytef*>(input);
  stream_.avail_in = static_cast<uInt>(count);
  stream_.next_out = output;
  stream_.avail_out = kChunkSize;
  switch (deflate(&stream_, Z_FINISH)) {
    case Z_STREAM_END:
      return {EncodedChunk::kCompressed, static_cast<int32_t>(stream_.total_out)};
    case Z_OK:
    case Z_BUF_ERROR:
      // The output area filled up before the stream was complete.
      return {EncodedChunk::kStored, -count};
    default:
      return {EncodedChunk::kError, 0};
  }
}

EncodedChunk EncodeChunk(const uint8_t* input, int count, int level, uint8_t* output) {
  ChunkEncoder encoder(level);
  return encoder.Encode(input, count, output);
}

}  // namespace engine
