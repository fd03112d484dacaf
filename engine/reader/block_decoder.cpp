#include "engine/reader/block_decoder.h"

#include <optional>

#include "engine/error_code.h"
#include "engine/lzrw1kh/lzrw_decompress.h"
#include "platform/errors.h"

namespace engine {

BlockDecoder::BlockDecoder(ArchiveReader& reader, bool decode, bool counts_progress,
                           ChunksAhead* ahead)
    : reader_(reader), decode_(decode), kind_(reader.ReadBlockMagic()) {
  switch (kind_) {
    case BlockKind::kUnknown:
      throw platform::Exception(ErrorMessage(BackupError::kInvalidArchiveType));
    case BlockKind::kLegacy:
      remainder_ = reader_.ReadLegacyTotal();
      return;
    case BlockKind::kCurrent:
      counted_ = counts_progress;
      break;
  }
  if (!decode_) return;
  if (ahead != nullptr) {
    // Reading ahead needs a way back to the first chunk not taken, where
    // the source has one.
    if (reader_.CanReturn()) start_ = reader_.Position();
    ahead_ = ahead;
    ahead_->Begin(reader_);
    return;
  }
  record_.Prepare(kChunkSize);
  inflater_ = std::make_unique<ChunkInflater>();
}

BlockDecoder::~BlockDecoder() {
  try {
    Finish();
  } catch (...) {
    // The exception under way tells what went wrong.
  }
}

bool BlockDecoder::Next(DecodedChunk& chunk) {
  chunk = DecodedChunk{};
  chunk.counted = counted_;
  if (ended_) return false;
  if (kind_ == BlockKind::kLegacy) return NextLegacy(chunk);
  return ahead_ != nullptr ? NextAhead(chunk) : NextCurrent(chunk);
}

// The per-chunk path of a current block: read the record, inflate it.
bool BlockDecoder::NextCurrent(DecodedChunk& chunk) {
  reader_.ReadChunk(record_, decode_);
  if (record_.Failed()) record_.Raise();
  if (decode_) record_.Inflate(*inflater_, kChunkSize);
  Take(record_, chunk);
  return true;
}

bool BlockDecoder::NextAhead(DecodedChunk& chunk) {
  if (holding_) {
    ahead_->Advance();
    holding_ = false;
  }
  const ChunkRecord& record = ahead_->Next();
  if (record.Failed()) {
    // Nothing was read past a failed record: the reader stands where that
    // read left it.
    const std::optional<ArchiveDamage> damage = record.failure;
    const std::optional<ArchiveReadFailure> unreadable = record.read_failure;
    ahead_->Drop();
    if (unreadable) throw *unreadable;
    throw *damage;
  }
  taken_ += 4 + record.payload_read;
  holding_ = true;
  Take(record, chunk);
  return true;
}

void BlockDecoder::Take(const ChunkRecord& record, DecodedChunk& chunk) {
  ended_ = record.length == 0;
  chunk.terminator = ended_;
  if (!decode_ || record.length == 0) return;
  if (record.length > 0) {
    chunk.data = record.output.data();
    chunk.size = record.inflated.produced;
    chunk.damaged = !record.inflated.Sound();
    if (chunk.damaged) chunk.flaw = record.inflated.Flaw();
  } else {
    chunk.data = record.input.data();
    chunk.size = -record.length;
  }
}

bool BlockDecoder::NextLegacy(DecodedChunk& chunk) {
  using lzrw1kh::kLzrwBufferSize;
  if (remainder_ <= 0) return false;
  // A legacy block is read through also when it is passed over.
  if (input_ == nullptr) input_ = std::make_unique<uint8_t[]>(kLzrwBufferSize);
  const int32_t length = reader_.ReadLegacyChunk(input_.get());
  remainder_ -= static_cast<int64_t>(length) + 4;
  if (!decode_) return true;
  if (output_ == nullptr) output_ = std::make_unique<uint8_t[]>(kLzrwBufferSize);
  const lzrw1kh::LzrwResult decoded =
      lzrw1kh::LzrwDecompress(input_.get(), output_.get(), static_cast<uint16_t>(length));
  chunk.data = output_.get();
  chunk.size = decoded.produced;
  chunk.damaged = !decoded.ok;
  return true;
}

void BlockDecoder::PassOverRest() {
  // A passed-over current block raises no progress; a legacy one does.
  if (kind_ == BlockKind::kCurrent) counted_ = false;
  if (ahead_ != nullptr && start_ < 0) return;
  Finish();
  decode_ = false;
}

void BlockDecoder::Finish() {
  if (ahead_ == nullptr) return;
  ChunksAhead* const ahead = ahead_;
  ahead_ = nullptr;
  if (holding_) ahead->Advance();
  holding_ = false;
  // Not after the records read ahead, but after the last one taken. A
  // source read straight through keeps them read: only a run that stops
  // inside the block leaves records in flight, and it reads no further.
  if (ahead->Drop() && start_ >= 0) reader_.ReturnTo(start_ + taken_);
}

}  // namespace engine
