#include "engine/reader/zlib_chunk_inflater.h"

#include <zlib.h>

#include "engine/format.h"
#include "engine/zlib_alloc.h"

namespace engine {

InflateResult InflateChunk(const uint8_t* input, int size, uint8_t* output) {
  InflateResult result;
  z_stream stream{};
  UseEngineAllocator(stream);
  stream.next_in = const_cast<Bytef*>(input);
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = output;
  stream.avail_out = kChunkSize;
  if (inflateInit(&stream) != Z_OK) {
    result.ok = false;
    result.unused_input = size;
    return result;
  }
  const int code = inflate(&stream, Z_NO_FLUSH);
  result.produced = kChunkSize - static_cast<int>(stream.avail_out);
  result.unused_input = static_cast<int>(stream.avail_in);
  result.complete = code == Z_STREAM_END;
  // A stream that wants a preset dictionary cannot be decoded here: taking
  // it as a chunk without output would lose data without a word.
  result.ok = code >= 0 && code != Z_NEED_DICT;
  inflateEnd(&stream);
  return result;
}

}  // namespace engine
