// Chunks of the sources compressed ahead of the writer: the calling thread
// reads chunks into batches, workers compress each batch with a deflate
// stream of their own, and the writer takes the chunks back in order.
// Batches of several chunks keep the hand-overs between threads few.
#ifndef VASTOR_ENGINE_WRITER_CHUNK_PIPELINE_H_
#define VASTOR_ENGINE_WRITER_CHUNK_PIPELINE_H_

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "engine/ordered_pipeline.h"
#include "engine/writer/chunk_encoder.h"

namespace engine {

struct ChunkToCompress {
  std::vector<uint8_t> input;
  std::vector<uint8_t> output;
  int count = 0;               // bytes read; 0 when the source gave none
  std::exception_ptr failure;  // what reading it threw, if anything
  EncodedChunk encoded;
};

struct ChunkBatch {
  static constexpr size_t kSize = 8;
  std::vector<ChunkToCompress> chunks;  // kSize of them
  size_t count = 0;                     // in use
};

using ChunkPipeline = OrderedPipeline<ChunkBatch>;

// A pool of workers that compress at the zlib level given.
std::unique_ptr<ChunkPipeline> MakeChunkPipeline(int workers, int level);

}  // namespace engine

#endif  // VASTOR_ENGINE_WRITER_CHUNK_PIPELINE_H_
