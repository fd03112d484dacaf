#include "engine/reader/block_run.h"

#include <limits>
#include <memory>

#include "engine/reader/block_decoder.h"

namespace engine {
namespace {

// Why a chunk that could not be decompressed fails the entry.
constexpr char kDamagedData[] = "the compressed data is damaged";

// BytesDone stays within its 32 bits even for a block larger than the
// format allows.
int32_t AddSaturated(int32_t total, int64_t amount) {
  const int64_t sum = static_cast<int64_t>(total) + amount;
  return sum > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                   : static_cast<int32_t>(sum);
}

}  // namespace

BlockOutcome RunBlock(TBackupFile& bf, ArchiveReader& reader, platform::Stream* target, bool write,
                      ChunksAhead* ahead, bool pass_over_damage) {
  const bool decode = write && target != nullptr;
  BlockDecoder block(reader, decode, target != nullptr && target->IsFileStream(),
                     decode ? ahead : nullptr);
  BlockOutcome outcome;
  bool writing = decode;
  DecodedChunk chunk;
  // The data of the block's last chunk so far; -1 before the first.
  int last_size = -1;
  while (bf.ContinueFlag_ && block.Next(chunk)) {
    if (chunk.damaged && pass_over_damage) {
      // The entry cannot be restored: the rest of the block is only passed
      // over, to reach the next entry.
      if (writing) outcome.damage = chunk.flaw.empty() ? kDamagedData : chunk.flaw;
      writing = false;
      block.PassOverRest();
    } else if (chunk.damaged) {
      bf.ErrorCode_ = ToCode(BackupError::kCompressionError);
      bf.ErrorFile_ = bf.CurrentFile_;
      bf.ErrorReason_ = chunk.flaw.empty() ? kDamagedData : chunk.flaw;
      bf.ContinueFlag_ = false;
    }
    // Passed over, a chunk's data is neither written nor counted.
    if (!writing) chunk.size = 0;
    if (!chunk.terminator) last_size = chunk.size;
    if (writing) target->WriteBuffer(chunk.data, chunk.size);
    bf.ProcessMessages();
    if (chunk.counted) {
      bf.BytesDone_ = AddSaturated(bf.BytesDone_, chunk.size);
      bf.Progress(bf.CurrentFile_, Percentage(bf.BytesDone_, bf.TotalSize_));
    }
  }
  block.Finish();
  outcome.ended = block.Ended();
  outcome.may_go_on = block.legacy() || !decode || last_size < 0 || last_size >= kChunkSize;
  return outcome;
}

void TBackupFile::ExtractFileData(platform::Stream& source, platform::Stream* target, bool write) {
  ArchiveReader reader(source);
  std::unique_ptr<ChunksAhead> ahead;
  if (write && target != nullptr && EffectiveThreads(Threads_) > 1) {
    ahead = std::make_unique<ChunksAhead>(EffectiveThreads(Threads_), kChunkSize);
  }
  // One block on its own is no entry that could be passed over: damage in
  // it fails the call.
  RunBlock(*this, reader, target, write, ahead.get(), false);
}

}  // namespace engine
