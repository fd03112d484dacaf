// Chunks of a current data block read ahead of the decoder and inflated on
// workers: the calling thread reads chunk records into batches, workers
// inflate each batch with a stream of their own, and the decoder takes the
// records back one by one in order, writing and raising events exactly as
// without workers. Batches of several chunks keep the hand-overs between
// threads few.
#ifndef VASTOR_ENGINE_READER_INFLATE_PIPELINE_H_
#define VASTOR_ENGINE_READER_INFLATE_PIPELINE_H_

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "engine/format.h"
#include "engine/ordered_pipeline.h"
#include "engine/reader/zlib_chunk_inflater.h"
#include "platform/stream.h"

namespace engine {

// One record of a current data block: its length field and, when read, its
// bytes and what inflating them gave.
struct ChunkRecord {
  std::vector<uint8_t> input;
  std::vector<uint8_t> output;
  int32_t length = 0;
  bool length_read = false;    // the length field came in whole
  int64_t payload_read = 0;    // bytes of the chunk taken from the source
  std::exception_ptr failure;  // what reading the record threw
  InflateResult inflated;

  // A compressed chunk whose bytes are at hand.
  bool NeedsInflating() const { return !failure && length > 0 && length <= kChunkSize; }
  // The last record a reader ahead may take: the block's terminator, a
  // length no chunk can have, or one that could not be read.
  bool EndsReading() const {
    return failure || length == 0 || length > kChunkSize || length < -kChunkSize;
  }
  void Prepare(int capacity) {
    input.resize(kChunkSize);
    output.resize(static_cast<size_t>(capacity));
  }
};

// Reads the next record into chunk, never raising: a failure is kept in the
// record. With read_payload clear a chunk's bytes are passed over by Seek.
// A length no chunk can have is read without its bytes.
void ReadChunkRecord(platform::Stream& source, ChunkRecord& chunk, bool read_payload);

// The records of current blocks, read ahead and inflated on workers, taken
// back in order.
class ChunksAhead {
 public:
  // Workers inflate into output areas of capacity bytes.
  ChunksAhead(int workers, int capacity);
  ChunksAhead(const ChunksAhead&) = delete;
  ChunksAhead& operator=(const ChunksAhead&) = delete;

  // Starts on a block whose records follow in source; nothing is in flight.
  void Begin(platform::Stream& source);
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

  platform::Stream* source_ = nullptr;
  OrderedPipeline<Batch> pipeline_;
  bool reading_ = false;
  size_t index_ = 0;       // of the next record in the oldest batch
  size_t batch_size_ = 1;  // of the next batch read ahead
};

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_INFLATE_PIPELINE_H_
