/*
 * Inflates one chunk per call, trying the whole-stream decoder first and falling back to a zlib
 * stream kept between calls. Either way the outcome is an InflateResult, whose Flaw puts into
 * words why a chunk cannot be used.
 */
#include "engine/reader/zlib_chunk_inflater.h"

#include "engine/error_code.h"
#include "engine/zlib_alloc.h"

namespace engine {

std::string InflateResult::Flaw() const {
  if (!ok) return "the compressed data is damaged (" + error + ")";
  // An area that filled up with input left over: the stream goes on.
  if (produced > kChunkSize || (!complete && produced >= kChunkSize && unused_input > 0)) {
    return "the compressed data gives more than 16384 bytes";
  }
  if (!complete) return "the compressed data ends early";
  return "";
}

ChunkInflater::ChunkInflater(bool zlib_only) : zlib_only_(zlib_only) {
  // Comes before inflateInit, which already allocates through the stream's functions.
  UseEngineAllocator(stream_);
  initialised_ = inflateInit(&stream_) == Z_OK;
}

ChunkInflater::~ChunkInflater() {
  if (initialised_) inflateEnd(&stream_);
}

InflateResult ChunkInflater::Inflate(const uint8_t* input, int size, uint8_t* output,
                                     int capacity) {
  InflateResult result;
  if (!zlib_only_ && whole_.Inflate(input, size, output, capacity, result.produced)) {
    result.complete = true;
    return result;
  }
  // A fresh stream needs no reset, and chunks taken by whole_ leave stream_ untouched, so used_ is
  // set only below.
  if (!initialised_ || (used_ && inflateReset(&stream_) != Z_OK)) {
    result.ok = false;
    result.unused_input = size;
    result.error = "cannot be set up";
    return result;
  }
  used_ = true;
  stream_.next_in = const_cast<Bytef*>(input);
  stream_.avail_in = static_cast<uInt>(size);
  stream_.next_out = output;
  stream_.avail_out = static_cast<uInt>(capacity);
  const int code = inflate(&stream_, Z_NO_FLUSH);
  // What zlib left free tells what it wrote: a capacity of 16384 with 384 left gives 16000.
  result.produced = capacity - static_cast<int>(stream_.avail_out);
  result.unused_input = static_cast<int>(stream_.avail_in);
  result.complete = code == Z_STREAM_END;
  result.error = ZlibFailure(code, stream_.msg);
  result.ok = result.error.empty();
  return result;
}

}  // namespace engine
