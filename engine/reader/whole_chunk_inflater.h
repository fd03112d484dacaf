// The quick way through a compressed chunk: a decoder that takes a whole zlib
// stream in one pass, faster than zlib's inflate. It only ever answers for a
// stream of one plain block (zlib_block_check.h) that it decodes cleanly to
// its end, using every input byte and giving at most one chunk's worth;
// every other stream (damaged, cut short, too long, asking for a preset
// dictionary, followed by more bytes, of several blocks) is left to zlib,
// whose inflate decides what such a chunk gives.
#ifndef VASTOR_ENGINE_READER_WHOLE_CHUNK_INFLATER_H_
#define VASTOR_ENGINE_READER_WHOLE_CHUNK_INFLATER_H_

#include <cstdint>
#include <memory>

namespace engine {

class WholeChunkInflater {
 public:
  WholeChunkInflater();
  ~WholeChunkInflater();
  WholeChunkInflater(const WholeChunkInflater&) = delete;
  WholeChunkInflater& operator=(const WholeChunkInflater&) = delete;

  // True when this build has the quick decoder and the environment variable
  // VASTOR_INFLATE_ZLIB_ONLY (read once, for tests) does not turn it off.
  static bool Enabled();

  // Decodes size bytes of input into output, which holds capacity bytes.
  // True, with produced set, only for a stream that ended cleanly (check
  // value matched) with all input used and at most 16384 bytes of output;
  // false leaves the chunk to zlib, and output may then hold anything.
  bool Inflate(const uint8_t* input, int size, uint8_t* output, int capacity, int& produced);

 private:
  struct Decoder;
  std::unique_ptr<Decoder> decoder_;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_WHOLE_CHUNK_INFLATER_H_
