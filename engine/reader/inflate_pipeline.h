// Chunks of a current data block read ahead and inflated on workers: the
// calling thread reads chunk records into batches through the archive
// reader, workers inflate each batch with a stream of their own, and the
// block decoder or the inspector takes the records back one by one in
// order, so that all that follows (writing, events, checks) happens as
// without workers. Batches of several chunks keep the hand-overs between
// threads few. A block's first chunks are inflated on the calling thread:
// most blocks of a folder of small files end before a hand-over to a
// worker would pay for itself.
#ifndef VASTOR_ENGINE_READER_INFLATE_PIPELINE_H_
#define VASTOR_ENGINE_READER_INFLATE_PIPELINE_H_

#include <cstddef>
#include <vector>

#include "engine/ordered_pipeline.h"
#include "engine/reader/archive_reader.h"
#include "engine/reader/chunk_record.h"
#include "engine/reader/zlib_chunk_inflater.h"

namespace engine {

// The records of current blocks, read ahead and inflated on workers, taken
// back in order.
class ChunksAhead {
 public:
  // A block's chunks inflated on the calling thread before workers take
  // over: a block of up to 64 KB never leaves it.
  static constexpr int kChunksHere = 4;

  // Workers inflate into output areas of capacity bytes.
  ChunksAhead(int workers, int capacity);
  ChunksAhead(const ChunksAhead&) = delete;
  ChunksAhead& operator=(const ChunksAhead&) = delete;

  // Starts on a block whose records follow in reader; nothing is in flight.
  void Begin(ArchiveReader& reader);
  // Reads ahead while there is room, then gives the block's next record,
  // inflated. Nothing is read past a record that EndsReading.
  ChunkRecord& Next();
  // Moves past the record Next gave.
  void Advance();
  // Drops every record in flight; true when there was any.
  bool Drop();

 private:
  struct Batch {
    std::vector<ChunkRecord> records;
    size_t count = 0;
  };
  void ReadAhead();

  ArchiveReader* reader_ = nullptr;
  ChunkInflater here_;  // for the block's first chunks
  int capacity_;
  OrderedPipeline<Batch> pipeline_;
  bool reading_ = false;
  size_t index_ = 0;       // of the next record in the oldest batch
  size_t batch_size_ = 1;  // of the next batch read ahead
  int read_ = 0;           // records of the block read so far
};

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_INFLATE_PIPELINE_H_
