// Inflates one compressed chunk of a current data block: a zlib stream of its
// own, decoded by one inflate call without flush into a 16384-byte area.
#ifndef VASTOR_ENGINE_READER_ZLIB_CHUNK_INFLATER_H_
#define VASTOR_ENGINE_READER_ZLIB_CHUNK_INFLATER_H_

#include <cstdint>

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
};

// Inflates size bytes of input into output, which holds kChunkSize bytes.
// A stream that ends early gives what it produced and one that would give
// more than the area gives the area's worth, both with ok set (complete tells
// them apart).
InflateResult InflateChunk(const uint8_t* input, int size, uint8_t* output);

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_ZLIB_CHUNK_INFLATER_H_
