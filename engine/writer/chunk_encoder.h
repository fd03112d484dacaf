// Compression of one chunk of file data as a zlib stream of its own.
//
// A chunk's bytes are compressed in one call with the finish flag into an
// output area of kChunkSize bytes. When the whole stream fits there, the
// chunk is stored compressed, even if the stream is longer than its input;
// when it does not fit, the input is stored as it is. Every chunk is a
// complete stream of its own, so each decodes alone; the encoder resets one
// stream between chunks rather than setting up a new one, which gives the
// same bytes without the set-up's allocation and clearing per chunk.
#ifndef VASTOR_ENGINE_WRITER_CHUNK_ENCODER_H_
#define VASTOR_ENGINE_WRITER_CHUNK_ENCODER_H_

#include <zlib.h>

#include <cstdint>

#include "engine/backup_file.h"

namespace engine {

struct EncodedChunk {
  enum Kind {
    kCompressed,  // length bytes of the output area hold the zlib stream
    kStored,      // the input is stored as it is; length is minus its count
    kError,       // zlib could not set up or run the compression
  };
  Kind kind = kError;
  // The chunk's length field: positive for a compressed chunk, negative for
  // a stored one, 0 for an error.
  int32_t length = 0;
};

// The zlib level of a compression level; a value outside the enumeration
// gets a level that zlib refuses, so its chunks fail as compression errors.
int ChunkZlibLevel(TCompressionLevel level);

// One deflate stream at one zlib level, reused chunk after chunk.
class ChunkEncoder {
 public:
  explicit ChunkEncoder(int level);
  ~ChunkEncoder();
  ChunkEncoder(const ChunkEncoder&) = delete;
  ChunkEncoder& operator=(const ChunkEncoder&) = delete;

  // Compresses count input bytes (1 to kChunkSize) into output, an area of
  // kChunkSize bytes.
  EncodedChunk Encode(const uint8_t* input, int count, uint8_t* output);

 private:
  z_stream stream_{};
  bool initialised_ = false;
  bool used_ = false;
};

// One chunk with a stream of its own.
EncodedChunk EncodeChunk(const uint8_t* input, int count, int level, uint8_t* output);

}  // namespace engine

#endif  // VASTOR_ENGINE_WRITER_CHUNK_ENCODER_H_
