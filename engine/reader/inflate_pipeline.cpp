/*
 * Keeps a queue of record batches filled from the archive reader and gives the records back one at
 * a time. Begin comes first, then Next and Advance in turn; Drop ends the block at any point, and
 * Begin is needed before reading again.
 */
#include "engine/reader/inflate_pipeline.h"

#include <algorithm>

namespace engine {
namespace {

// Chunks per hand-over to a worker.
constexpr size_t kBatchSize = 8;

}  // namespace

ChunksAhead::ChunksAhead(int workers, int capacity)
    : capacity_(capacity),
      pipeline_(
          workers,
          [capacity]() -> OrderedPipeline<Batch>::Job {
            // One inflater serves all batches its job is given, and no two jobs share one.
            auto inflater = std::make_shared<ChunkInflater>();
            return [inflater, capacity](Batch& batch) {
              for (size_t i = 0; i < batch.count; ++i) {
                batch.records[i].Inflate(*inflater, capacity);
              }
            };
          },
          [capacity](Batch& batch) {
            batch.records.resize(kBatchSize);
            for (ChunkRecord& chunk : batch.records) chunk.Prepare(capacity);
          }) {}

void ChunksAhead::Begin(ArchiveReader& reader) {
  reader_ = &reader;
  reading_ = true;
  index_ = 0;
  batch_size_ = 1;
  read_ = 0;
}

// Gives the same record until Advance is called. Must not be called once a record that EndsReading
// has been passed, as no batch is left then.
ChunkRecord& ChunksAhead::Next() {
  ReadAhead();
  return pipeline_.Front().records[index_];
}

void ChunksAhead::Advance() {
  if (++index_ < pipeline_.Front().count) return;
  pipeline_.Pop();
  index_ = 0;
}

bool ChunksAhead::Drop() {
  const bool ahead = !pipeline_.Empty();
  pipeline_.Discard();
  reading_ = false;
  index_ = 0;
  return ahead;
}

void ChunksAhead::ReadAhead() {
  while (reading_ && !pipeline_.Full()) {
    Batch& batch = pipeline_.Back();
    batch.count = 0;
    if (read_ < kChunksHere) {
      ChunkRecord& chunk = batch.records[batch.count++];
      reader_->ReadChunk(chunk, true);
      ++read_;
      // Reading on after the terminator would take bytes that belong to whatever follows the
      // block.
      reading_ = !chunk.EndsReading();
      chunk.Inflate(here_, capacity_);
      pipeline_.Push(false);
      continue;
    }
    bool work = false;
    // A block's first batches are small, so that its first chunks are ready
    // soon; later ones are whole.
    const size_t size = batch_size_;
    // After the single records inflated here, batches hold 1, 2, 4, then 8 records.
    batch_size_ = std::min(2 * batch_size_, kBatchSize);
    while (batch.count < size && reading_) {
      ChunkRecord& chunk = batch.records[batch.count++];
      reader_->ReadChunk(chunk, true);
      reading_ = !chunk.EndsReading();
      work = work || chunk.NeedsInflating();
    }
    // False when no record in the batch needs inflating, as with a lone terminator.
    pipeline_.Push(work);
  }
}

}  // namespace engine
