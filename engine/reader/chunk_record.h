// One record of a current data block as the archive reader reads it: its
// length field and, when read, its bytes and what inflating them gave.
#ifndef VASTOR_ENGINE_READER_CHUNK_RECORD_H_
#define VASTOR_ENGINE_READER_CHUNK_RECORD_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/format.h"
#include "engine/reader/archive_damage.h"
#include "engine/reader/zlib_chunk_inflater.h"

namespace engine {

struct ChunkRecord {
  std::vector<uint8_t> input;
  std::vector<uint8_t> output;
  int32_t length = 0;
  bool length_read = false;  // the length field came in whole
  int64_t payload_read = 0;  // bytes of the chunk taken from the volume
  // Why the record could not be read: its length was cut off or is too
  // long for a chunk, or its bytes were cut off.
  std::optional<ArchiveDamage> failure;
  // Or the host could not read the volume there (not damage).
  std::optional<ArchiveReadFailure> read_failure;
  InflateResult inflated;

  // The record could not be read whole; Raise tells why.
  bool Failed() const { return failure.has_value() || read_failure.has_value(); }
  [[noreturn]] void Raise() const {
    if (read_failure) throw *read_failure;
    throw *failure;
  }
  // The last record a reader ahead may take: the block's terminator, or one
  // that could not be read.
  bool EndsReading() const { return Failed() || length == 0; }
  // Sizes the buffers: input for any chunk, output for capacity bytes.
  void Prepare(int capacity) {
    input.resize(kChunkSize);
    output.resize(static_cast<size_t>(capacity));
  }
  // A compressed chunk whose bytes are at hand.
  bool NeedsInflating() const { return !Failed() && length > 0 && payload_read == length; }
  // Inflates a compressed chunk whose bytes are at hand into output, which
  // holds capacity bytes; any other record is left as it is. The one place
  // where a chunk is inflated, on the calling thread or on a worker.
  void Inflate(ChunkInflater& inflater, int capacity) {
    if (!NeedsInflating()) return;
    inflated = inflater.Inflate(input.data(), length, output.data(), capacity);
  }
};

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_CHUNK_RECORD_H_
