// The decoder of one data block as Restore reads it, chunk by chunk: a
// current block's chunks inflated (zlib) or taken as stored, or a legacy
// block's chunks decoded with LZRW1-KH; or the block passed over. It keeps
// no state of the component: each call gives what one chunk yielded, and
// the run that drives it decides what that means (writes the data, counts
// it, raises the events, stops).
//
// A compressed chunk counts as damaged unless its zlib stream is Sound
// (zlib_chunk_inflater.h): a stream that is damaged, ends early or would
// give more than a chunk is told as damaged, with what came out of it.
// Bytes after the end of a stream are allowed. No writer makes a stream
// that ends early or gives more; taking one would restore wrong bytes
// without a word.
//
// A current block's chunks may be read ahead and inflated on workers; the
// chunks still come out in order, and Finish leaves the reader where it
// would stand without them, unless the reader cannot go back (a source read
// straight through), where it stays after what was read ahead.
#ifndef VASTOR_ENGINE_READER_BLOCK_DECODER_H_
#define VASTOR_ENGINE_READER_BLOCK_DECODER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "engine/format.h"
#include "engine/reader/archive_reader.h"
#include "engine/reader/chunk_record.h"
#include "engine/reader/inflate_pipeline.h"
#include "engine/reader/zlib_chunk_inflater.h"

namespace engine {

// What the decoder took from one chunk of a block.
struct DecodedChunk {
  // The chunk's data, valid until the decoder is called again; none when
  // the block is passed over, and for a current block's terminator.
  const uint8_t* data = nullptr;
  int size = 0;
  // The chunk's data could not be decoded: data holds what came out before
  // the damage, and flaw says why (empty when there are no better words).
  bool damaged = false;
  std::string flaw;
  // The chunk counts towards the run's progress (BytesDone, OnProgress).
  bool counted = false;
  // A current block's terminator: the block ends here.
  bool terminator = false;
};

class BlockDecoder {
 public:
  // Reads the magic of the block where reader stands (and a legacy block's
  // byte count); "Invalid archive type" for a magic of neither kind.
  //   decode: the chunks' data is decoded; else a current block's chunks
  //     are passed over unread and a legacy block is read through.
  //   counts_progress: a current block's chunks count (for a target that is
  //     a file); a legacy block's always do.
  //   ahead: workers that inflate a current block's chunks ahead while
  //     decoding; null for none.
  BlockDecoder(ArchiveReader& reader, bool decode, bool counts_progress, ChunksAhead* ahead);
  // Also after an exception: nothing stays in flight.
  ~BlockDecoder();
  BlockDecoder(const BlockDecoder&) = delete;
  BlockDecoder& operator=(const BlockDecoder&) = delete;

  // Takes the block's next chunk into chunk; a current block's terminator
  // is a chunk without data. False once the block has ended.
  bool Next(DecodedChunk& chunk);
  // Leaves the reader after the last chunk taken, as without workers; for a
  // run that stops inside the block.
  void Finish();
  // The chunks after the last one taken are passed over as when the block
  // is not decoded (a legacy block read through): their lengths keep the
  // reader in step. A source read straight through whose chunks are read
  // ahead goes on being read so, since what was read ahead cannot be read
  // again: its chunks still come decoded, and are to be ignored.
  void PassOverRest();
  // True once the block has ended: a current block's terminator taken, a
  // legacy block's last chunk read.
  bool Ended() const { return kind_ == BlockKind::kLegacy ? remainder_ <= 0 : ended_; }
  bool legacy() const { return kind_ == BlockKind::kLegacy; }

 private:
  bool NextCurrent(DecodedChunk& chunk);
  bool NextAhead(DecodedChunk& chunk);
  bool NextLegacy(DecodedChunk& chunk);
  // The data of a current block's record that has been read.
  void Take(const ChunkRecord& record, DecodedChunk& chunk);

  ArchiveReader& reader_;
  bool decode_;
  BlockKind kind_;
  bool counted_ = true;
  bool ended_ = false;

  // A current block read here.
  ChunkRecord record_;
  std::unique_ptr<ChunkInflater> inflater_;
  // A current block read ahead: where its records began (-1 on a source
  // that cannot go back), the bytes of the records taken so far, and
  // whether the last one is still held.
  ChunksAhead* ahead_ = nullptr;
  int64_t start_ = -1;
  int64_t taken_ = 0;
  bool holding_ = false;

  // A legacy block: the bytes of chunks still to come, and the buffers.
  int64_t remainder_ = 0;
  std::unique_ptr<uint8_t[]> input_;
  std::unique_ptr<uint8_t[]> output_;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_BLOCK_DECODER_H_
