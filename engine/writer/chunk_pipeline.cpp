/*
 * Builds the worker pool that compresses chunk batches: each job owns one encoder, and prepare
 * sizes the buffers of a batch.
 */
#include "engine/writer/chunk_pipeline.h"

#include "engine/format.h"

namespace engine {

std::unique_ptr<ChunkPipeline> MakeChunkPipeline(int workers, int level) {
  auto make_job = [level]() -> ChunkPipeline::Job {
    auto encoder = std::make_shared<ChunkEncoder>(level);
    return [encoder](ChunkBatch& batch) {
      for (size_t i = 0; i < batch.count; ++i) {
        ChunkToCompress& chunk = batch.chunks[i];
        // Encode needs at least one byte; an empty chunk keeps its old encoded value, so count
        // must be read first.
        if (chunk.count > 0) {
          chunk.encoded = encoder->Encode(chunk.input.data(), chunk.count, chunk.output.data());
        }
      }
    };
  };
  auto prepare = [](ChunkBatch& batch) {
    batch.chunks.resize(ChunkBatch::kSize);
    for (ChunkToCompress& chunk : batch.chunks) {
      chunk.input.resize(kChunkSize);
      chunk.output.resize(kChunkSize);
    }
  };
  return std::make_unique<ChunkPipeline>(workers, make_job, prepare);
}

}  // namespace engine
