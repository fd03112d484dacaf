/*
 * Turns the bytes of one volume at a time into header fields, records and chunks. The field reads
 * all go through Read, which first hands out the bytes that ProbeStart held back and then asks the
 * volume for the rest. A file volume must be opened before anything is read, and again after each
 * turn to the next one; a caller's stream is ready from the start. Held bytes, the volume's own
 * position and offset_ describe one reading place together, so whatever moves one has to keep the
 * others in step.
 */
#include "engine/reader/archive_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/lzrw1kh/lzrw_decompress.h"

namespace engine {

ArchiveReader::ArchiveReader(platform::FileSystem& fs, std::string first_volume)
    : fs_(&fs), volume_name_(std::move(first_volume)) {}

ArchiveReader::ArchiveReader(platform::Stream& stream)
    : volume_name_(kStreamName), volume_(&stream) {}

void ArchiveReader::OpenVolume() {
  volume_file_ = fs_->Open(volume_name_, platform::OpenMode::kRead);
  volume_ = volume_file_.get();
  // From here on offset_ counts; in a caller's stream it stays at -1, which every later update
  // tests before adding.
  offset_ = 0;
}

void ArchiveReader::ReleaseVolume() {
  held_from_ = held_to_ = 0;
  if (in_stream()) return;
  // The borrowed pointer goes before the file that it points into is closed.
  volume_ = nullptr;
  volume_file_.reset();
  offset_ = -1;
}

void ArchiveReader::TurnTo(const Continuation& next) {
  ReleaseVolume();
  // The new name is built from the current one, so volume_name_ must still be that of the volume
  // just left.
  volume_name_ = VolumeFileName(volume_name_, next.digits);
  volume_number_ = next.number;
}

bool ArchiveReader::AtEndOfVolume() {
  if (held_from_ < held_to_) return false;
  uint8_t probe;
  // The probed byte is consumed, not held: after a false answer from here, reading cannot go on as
  // if nothing had been taken.
  if (volume_->Read(&probe, 1) > 0) {
    if (offset_ >= 0) ++offset_;
    return false;
  }
  const std::string reason = volume_->FailureReason();
  if (!reason.empty()) throw ArchiveReadFailure(volume_name_, reason);
  return true;
}

BlockKind ArchiveReader::ProbeStart() {
  held_from_ = held_to_ = 0;
  // A read may give fewer bytes than asked, so it is repeated until four are held or nothing more
  // comes. offset_ stays put; TakeHeld and Skip count held bytes as they are used.
  while (held_to_ < 4) {
    const int64_t n = volume_->Read(held_ + held_to_, 4 - held_to_);
    if (n <= 0) break;
    held_to_ += static_cast<int>(n);
  }
  if (held_to_ < 4) {
    const std::string reason = volume_->FailureReason();
    if (!reason.empty()) throw ArchiveReadFailure(volume_name_, reason);
    // Too short for either: the header's read finds it cut off.
    return BlockKind::kUnknown;
  }
  const BlockKind kind = ProbeBlockMagic(held_);
  if (kind != BlockKind::kUnknown) {
    volume_number_ = in_stream() ? 0 : FurtherVolumeNumber(volume_name_);
  }
  return kind;
}

bool ArchiveReader::MayFollow(const Continuation& next) const {
  if (volume_number_ == 0) return next.number >= 2;
  return next.number == volume_number_ + 1;
}

std::string ArchiveReader::ReadTitle(size_t kept) {
  std::string title;
  const int32_t length = ReadInt32("the header");
  if (length < 0) throw ArchiveDamage(Damage::kNegativeTitle, length);
  // Read in pieces: the title's length is the archive's to say.
  int64_t left = length;
  while (left > 0) {
    char piece[4096];
    const int64_t n = std::min<int64_t>(left, sizeof piece);
    Read(piece, n, "the header");
    // Bytes beyond kept are still read, so that the next field starts in the right place. With a
    // length of 10000 and kept 4096, the pieces are 4096, 4096 and 1808 bytes, and the last two
    // append nothing.
    title.append(piece, std::min(static_cast<size_t>(n), kept - title.size()));
    left -= n;
  }
  return title;
}

ArchiveRecord ArchiveReader::NextRecord() {
  ArchiveRecord record;
  const int32_t length = ReadInt32("a record length");
  if (length == 0) return record;
  if (length < 0) {
    record.kind = ArchiveRecord::Kind::kPassedOver;
    return record;
  }
  // Tested before the resize, so the archive cannot dictate a huge allocation.
  if (length > kMaxRecordLength) throw ArchiveDamage(Damage::kRecordTooLong, length);
  record.text.resize(static_cast<size_t>(length));
  Read(record.text.data(), length, "a record's name");
  record.kind = record.text.starts_with(kContinuationPrefix) ? ArchiveRecord::Kind::kContinuation
                                                             : ArchiveRecord::Kind::kEntry;
  return record;
}

int32_t ArchiveReader::ReadDate() { return ReadInt32("an entry's date"); }

BlockKind ArchiveReader::ReadBlockMagic() {
  uint8_t magic[4];
  Read(magic, 4, "a data block's magic");
  return ProbeBlockMagic(magic);
}

void ArchiveReader::ReadChunk(ChunkRecord& chunk, bool read_payload) {
  chunk.length = 0;
  chunk.length_read = false;
  chunk.payload_read = 0;
  chunk.failure.reset();
  chunk.read_failure.reset();
  try {
    chunk.length = ReadInt32("a chunk length");
    // Tells a true terminator, length 0, from a length that could not be read, which also leaves
    // 0.
    chunk.length_read = true;
    if (chunk.length == 0) return;
    // Widened before the sign is dropped: the lowest 32-bit value has no positive counterpart in
    // 32 bits.
    const int64_t size = std::llabs(static_cast<int64_t>(chunk.length));
    // The buffers hold one chunk: a longer one is refused before any of it
    // is read.
    if (size > kChunkSize) throw ArchiveDamage(Damage::kChunkTooLong, size);
    if (read_payload) {
      Read(chunk.input.data(), size, "a chunk");
    } else {
      Skip(size, "a chunk");
    }
    // Set only once the whole payload is passed, read or skipped; BlockDecoder adds it to the 4
    // length bytes to work out where to return to.
    chunk.payload_read = size;
  } catch (const ArchiveDamage& damage) {
    chunk.failure = damage;
  } catch (const ArchiveReadFailure& failure) {
    chunk.read_failure = failure;
  }
}

int64_t ArchiveReader::ReadLegacyTotal() { return ReadInt32("a legacy block's length"); }

int32_t ArchiveReader::ReadLegacyChunk(uint8_t* input) {
  const int32_t length = ReadInt32("a chunk length");
  // The upper bound protects the caller's buffer, which is filled on the strength of this length.
  if (length < 1 || length > lzrw1kh::kLzrwBufferSize) {
    throw ArchiveDamage(Damage::kLegacyChunkLength, length);
  }
  Read(input, length, "a chunk");
  return length;
}

int64_t ArchiveReader::Position() {
  const int64_t position = volume_->Position();
  if (position < 0) SeekFailed();
  // Held bytes have left the volume but not the reader: right after a full probe at the start, the
  // volume stands at 4 and this gives 0.
  return position - (held_to_ - held_from_);
}

void ArchiveReader::ReturnTo(int64_t position) {
  // Held bytes belong to the place being left and would otherwise be read first at the new one.
  held_from_ = held_to_ = 0;
  if (volume_->Seek(position, platform::SeekOrigin::kBegin) < 0) SeekFailed();
  if (volume_file_) offset_ = position;
}

// A read that comes up short at the end of the volume is damage (the
// archive is cut off); one that the host failed, and gave its words for,
// is not: the volume could not be read.
void ArchiveReader::Read(void* buffer, int64_t count, const char* field) {
  const int64_t taken = TakeHeld(buffer, count);
  if (taken == count) return;
  try {
    volume_->ReadBuffer(static_cast<uint8_t*>(buffer) + taken, count - taken);
    // TakeHeld has already counted its share, so only the rest is added.
    if (offset_ >= 0) offset_ += count - taken;
  } catch (const platform::EReadError& e) {
    // How far a failed read got is not known, so counting stops until a volume is opened or
    // ReturnTo sets a known place.
    offset_ = -1;
    if (!e.Reason().empty()) throw ArchiveReadFailure(volume_name_, e.Reason());
    throw ArchiveDamage::EndsEarly(field, "");
  }
}

int32_t ArchiveReader::ReadInt32(const char* field) {
  uint8_t bytes[4];
  Read(bytes, 4, field);
  return Int32At(bytes);
}

// Skipping by moving the position is why a skipped current block costs
// only its lengths; a source that cannot seek is read through instead, a
// chunk's size at a time.
void ArchiveReader::Skip(int64_t count, const char* field) {
  // The volume already stands past the held bytes, so they come off the count before the move:
  // skipping 10 with 4 held moves it by 6.
  if (held_from_ < held_to_) {
    const int64_t n = std::min<int64_t>(count, held_to_ - held_from_);
    held_from_ += static_cast<int>(n);
    if (offset_ >= 0) offset_ += n;
    count -= n;
  }
  if (volume_->Seekable()) {
    // Moving past the end succeeds, and the next read finds the archive
    // cut off; a move that fails is the host's.
    if (volume_->Seek(count, platform::SeekOrigin::kCurrent) < 0) SeekFailed();
    if (offset_ >= 0) offset_ += count;
    return;
  }
  if (discard_ == nullptr) discard_ = std::make_unique<uint8_t[]>(kChunkSize);
  while (count > 0) {
    const int64_t n = std::min<int64_t>(count, kChunkSize);
    Read(discard_.get(), n, field);
    count -= n;
  }
}

void ArchiveReader::SeekFailed() {
  offset_ = -1;
  const std::string reason = volume_->FailureReason();
  throw ArchiveReadFailure(volume_name_,
                           reason.empty() ? "the position in the volume cannot be moved" : reason);
}

int64_t ArchiveReader::TakeHeld(void* buffer, int64_t count) {
  const int64_t n = std::min<int64_t>(count, held_to_ - held_from_);
  if (n <= 0) return 0;
  std::memcpy(buffer, held_ + held_from_, static_cast<size_t>(n));
  held_from_ += static_cast<int>(n);
  if (offset_ >= 0) offset_ += n;
  return n;
}

}  // namespace engine
