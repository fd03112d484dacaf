// ExtractFileData and ExtractLzrwData: one data block of an archive, decoded
// into a target stream or passed over, chunk by chunk.
//
// A current block written to a file may have its chunks read ahead and
// inflated on workers (Threads); the decoder still takes them in order, so
// the target, the events and the source position come out as without them.
//
// Every length is checked before it is used: a chunk that could not fit the
// buffers is refused as a read past the end of the source (EReadError), so a
// damaged block ends in an exception or an error code, never in a stray
// access or an allocation of its size.
#include <cstdlib>
#include <limits>
#include <memory>

#include "engine/backup_file.h"
#include "engine/format.h"
#include "engine/lzrw1kh/lzrw_decompress.h"
#include "engine/reader/inflate_pipeline.h"
#include "engine/reader/zlib_chunk_inflater.h"
#include "platform/errors.h"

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

void TBackupFile::ExtractFileData(platform::Stream& source, platform::Stream* target, bool write) {
  uint8_t magic[4];
  source.ReadBuffer(magic, 4);
  switch (ProbeBlockMagic(magic)) {
    case BlockKind::kLegacy:
      ExtractLzrwData(source, target, write);
      return;
    case BlockKind::kUnknown:
      throw platform::Exception(ErrorMessage(BackupError::kInvalidArchiveType));
    case BlockKind::kCurrent:
      break;
  }
  const bool writing = write && target != nullptr;
  const bool counts_progress = target != nullptr && target->IsFileStream();
  if (writing) {
    std::unique_ptr<ChunksAhead> own;
    ChunksAhead* ahead = chunks_ahead_;
    if (ahead == nullptr && EffectiveThreads(Threads_) > 1) {
      own = std::make_unique<ChunksAhead>(EffectiveThreads(Threads_), kChunkSize);
      ahead = own.get();
    }
    if (ahead != nullptr) {
      // Reading ahead needs a way back to the first chunk not taken.
      const int64_t start = source.Position();
      if (start < 0) throw platform::EReadError();
      return ExtractAhead(source, *target, counts_progress, *ahead, start);
    }
  }
  ChunkRecord chunk;
  std::unique_ptr<ChunkInflater> inflater;
  if (writing) {
    chunk.Prepare(kChunkSize);
    inflater = std::make_unique<ChunkInflater>();
  }
  while (ContinueFlag_) {
    ReadChunkRecord(source, chunk, writing);
    if (writing && chunk.NeedsInflating()) {
      chunk.inflated = inflater->Inflate(chunk.input.data(), chunk.length, chunk.output.data());
    }
    if (!TakeChunk(chunk, writing ? target : nullptr, counts_progress)) return;
  }
}

void TBackupFile::ExtractAhead(platform::Stream& source, platform::Stream& target,
                               bool counts_progress, ChunksAhead& ahead, int64_t start) {
  int64_t taken = 0;  // bytes of the records taken, from start
  // Puts the source where the decoder without workers would have left it:
  // after the last record taken, not after the records read ahead.
  auto unread = [&] {
    if (ahead.Drop() && source.Seek(start + taken, platform::SeekOrigin::kBegin) < 0) {
      throw platform::EReadError();
    }
  };
  ahead.Begin(source);
  try {
    while (ContinueFlag_) {
      ChunkRecord& chunk = ahead.Next();
      if (chunk.failure) {
        // Nothing was read past a failed record: the source stands where
        // that read left it.
        ahead.Drop();
        std::rethrow_exception(chunk.failure);
      }
      taken += 4 + chunk.payload_read;
      const bool more = TakeChunk(chunk, &target, counts_progress);
      ahead.Advance();
      if (!more) return;
    }
  } catch (...) {
    try {
      unread();
    } catch (...) {
      // The exception under way tells what went wrong.
    }
    throw;
  }
  unread();
}

bool TBackupFile::TakeChunk(ChunkRecord& chunk, platform::Stream* target, bool counts_progress) {
  if (chunk.failure) std::rethrow_exception(chunk.failure);
  if (chunk.EndsReading() && chunk.length != 0) throw platform::EReadError();
  int produced = 0;
  if (target != nullptr && chunk.length > 0) {
    if (!chunk.inflated.ok) {
      ErrorCode_ = ToCode(BackupError::kCompressionError);
      ErrorFile_ = CurrentFile_;
      ErrorReason_ = kDamagedData;
      ContinueFlag_ = false;
    }
    produced = chunk.inflated.produced;
    target->WriteBuffer(chunk.output.data(), produced);
  } else if (target != nullptr && chunk.length < 0) {
    produced = -chunk.length;
    target->WriteBuffer(chunk.input.data(), produced);
  }
  ProcessMessages();
  if (counts_progress) {
    BytesDone_ = AddSaturated(BytesDone_, produced);
    Progress(CurrentFile_, Percentage(BytesDone_, TotalSize_));
  }
  return chunk.length != 0;
}

void TBackupFile::ExtractLzrwData(platform::Stream& source, platform::Stream* target, bool write) {
  using lzrw1kh::kLzrwBufferSize;
  const bool writing = write && target != nullptr;
  int64_t remainder = ReadInt32(source);
  std::unique_ptr<uint8_t[]> input;
  std::unique_ptr<uint8_t[]> output;
  while (remainder > 0 && ContinueFlag_) {
    const int32_t length = ReadInt32(source);
    if (length < 1 || length > kLzrwBufferSize) throw platform::EReadError();
    // A legacy block is read through also when it is skipped.
    if (input == nullptr) input = std::make_unique<uint8_t[]>(kLzrwBufferSize);
    source.ReadBuffer(input.get(), length);
    int produced = 0;
    if (writing) {
      if (output == nullptr) output = std::make_unique<uint8_t[]>(kLzrwBufferSize);
      const lzrw1kh::LzrwResult decoded =
          lzrw1kh::LzrwDecompress(input.get(), output.get(), static_cast<uint16_t>(length));
      if (!decoded.ok) {
        ErrorCode_ = ToCode(BackupError::kCompressionError);
        ErrorFile_ = CurrentFile_;
        ErrorReason_ = kDamagedData;
        ContinueFlag_ = false;
      }
      produced = decoded.produced;
      target->WriteBuffer(output.get(), produced);
    }
    remainder -= static_cast<int64_t>(length) + 4;
    ProcessMessages();
    BytesDone_ = AddSaturated(BytesDone_, produced);
    Progress(CurrentFile_, Percentage(BytesDone_, TotalSize_));
  }
}

}  // namespace engine
