// One data block decoded for the component: the decoder gives each chunk,
// and the component's run decides what it means for the component's state.
#ifndef VASTOR_ENGINE_READER_BLOCK_RUN_H_
#define VASTOR_ENGINE_READER_BLOCK_RUN_H_

#include <string>

#include "engine/backup_file.h"
#include "engine/reader/archive_reader.h"
#include "engine/reader/inflate_pipeline.h"
#include "platform/stream.h"

namespace engine {

// How the run of one block ended.
struct BlockOutcome {
  // The block was read to its end (not stopped inside it).
  bool ended = false;
  // The file's data may go on in a block on the next volume: the block's
  // last chunk held a full chunk of data (16384 bytes), or it held no chunk,
  // or it is a legacy block (whose chunks follow no such cut). A block
  // that ends on a shorter chunk ends its file: the writer continues a file
  // only after a full chunk.
  bool may_go_on = true;
  // With pass_over_damage: why a chunk could not be decoded, after which
  // the rest of the block was passed over undecoded; empty when none was.
  std::string damage;
};

// Decodes the block where reader stands into target (given exactly when
// write is set), or passes over it, while ContinueFlag is set, which is
// tested before every chunk. A chunk that cannot be decoded fails the run
// with "Compression error" (its data is still written); with
// pass_over_damage it fails nothing: nothing more is written, the rest of
// the block is passed over, and the outcome tells why. After every chunk
// the event loop runs, and a counted chunk adds its data to BytesDone and
// raises OnProgress. ahead: workers lent for inflating; null for none.
BlockOutcome RunBlock(TBackupFile& bf, ArchiveReader& reader, platform::Stream* target, bool write,
                      ChunksAhead* ahead, bool pass_over_damage);

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_BLOCK_RUN_H_
