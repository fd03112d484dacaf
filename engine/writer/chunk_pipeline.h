// Chunks of a source compressed ahead of the writer: the calling thread
// reads each chunk into a slot, workers compress it with a deflate stream of
// their own, and the writer takes the slots back in order.
#ifndef VASTOR_ENGINE_WRITER_CHUNK_PIPELINE_H_
#define VASTOR_ENGINE_WRITER_CHUNK_PIPELINE_H_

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

using ChunkPipeline = OrderedPipeline<ChunkToCompress>;

// A pool of workers that compress at the zlib level given.
std::unique_ptr<ChunkPipeline> MakeChunkPipeline(int workers, int level);

}  // namespace engine

#endif  // VASTOR_ENGINE_WRITER_CHUNK_PIPELINE_H_
