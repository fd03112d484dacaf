// Inflates compressed chunks of current data blocks: each chunk is a zlib
// stream of its own, decoded by one inflate call without flush into an
// output area. A stream that the quicker whole-stream decoder takes cleanly
// is decoded by it; every other one goes through zlib, whose result it is.
// What the result is worth is the caller's to judge: Restore takes a chunk
// only when it is Sound, the inspector tells each way in which it is not.
// One zlib stream is reset between chunks rather than set up anew: a reset
// stream decodes exactly as a new one, without the set-up's allocation per
// chunk.
#ifndef VASTOR_ENGINE_READER_ZLIB_CHUNK_INFLATER_H_
#define VASTOR_ENGINE_READER_ZLIB_CHUNK_INFLATER_H_

#include <zlib.h>

#include <cstdint>
#include <string>

#include "engine/format.h"
#include "engine/reader/whole_chunk_inflater.h"

namespace engine {

struct InflateResult {
  // Bytes at the start of the output area: all the stream gave, at most the
  // area's size.
  int produced = 0;
  // False when zlib could not set up the stream or reported an error while
  // inflating it (a damaged stream, or one that asks for a preset
  // dictionary); produced then holds what came out before the error.
  bool ok = true;
  // True when the stream reached its end and its check value matched.
  bool complete = false;
  // Input bytes the stream did not use (trailing bytes after its end, or
  // all that followed when the output area filled up).
  int unused_input = 0;
  // zlib's word for what went wrong when ok is false.
  std::string error;

  // The chunk is one that a writer makes, as far as its stream can tell: the
  // stream reached its end with a matching check value within the chunk's
  // bytes, and all it gave fits in one chunk (16384 bytes). Bytes after the
  // end of the stream are allowed. Restore takes any other stream (damaged,
  // ending early, giving more than a chunk) as a decompression error, as
  // bck test does. An output area of kChunkSize bytes is enough to tell: a
  // stream that would give more never reaches its end in it.
  bool Sound() const { return ok && complete && produced <= kChunkSize; }
  // Why a chunk is not Sound, in the words of an error's reason; empty for
  // a sound one.
  std::string Flaw() const;
};

class ChunkInflater {
 public:
  // zlib_only keeps the quicker decoder out (to compare the two).
  explicit ChunkInflater(bool zlib_only = false);
  ~ChunkInflater();
  ChunkInflater(const ChunkInflater&) = delete;
  ChunkInflater& operator=(const ChunkInflater&) = delete;

  // Inflates size bytes of input into output, which holds capacity bytes.
  // A stream that ends early gives what it produced and one that would give
  // more than the area gives the area's worth, both with ok set (complete
  // tells them apart, and neither is Sound).
  InflateResult Inflate(const uint8_t* input, int size, uint8_t* output, int capacity = kChunkSize);

 private:
  WholeChunkInflater whole_;
  const bool zlib_only_;
  z_stream stream_{};
  bool initialised_ = false;
  bool used_ = false;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_ZLIB_CHUNK_INFLATER_H_
