// ExtractFileData and ExtractLzrwData: one data block of an archive, decoded
// into a target stream or passed over, chunk by chunk.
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
#include "engine/reader/zlib_chunk_inflater.h"
#include "platform/errors.h"

namespace engine {

namespace {

// BytesDone stays within its 32 bits even for a block larger than the
// format allows.
int32_t AddSaturated(int32_t total, int64_t amount) {
  const int64_t sum = static_cast<int64_t>(total) + amount;
  return sum > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                    : static_cast<int32_t>(sum);
}

}  // namespace

void TBackupFile::ExtractFileData(platform::Stream& source, platform::Stream* target,
                                  bool write) {
  uint8_t magic[4];
  source.ReadBuffer(magic, 4);
  switch (ProbeBlockMagic(magic)) {
    case BlockKind::kLegacy:
      ExtractLzrwData(source, target, write);
      return;
    case BlockKind::kUnknown:
      throw platform::Exception(ErrorMessage(5));
    case BlockKind::kCurrent:
      break;
  }
  const bool writing = write && target != nullptr;
  const bool counts_progress = target != nullptr && target->IsFileStream();
  std::unique_ptr<uint8_t[]> input;
  std::unique_ptr<uint8_t[]> output;
  if (writing) {
    input = std::make_unique<uint8_t[]>(kChunkSize);
    output = std::make_unique<uint8_t[]>(kChunkSize);
  }
  while (ContinueFlag_) {
    const int32_t length = ReadInt32(source);
    const int64_t size = std::llabs(static_cast<int64_t>(length));
    int produced = 0;
    if (length != 0) {
      if (size > kChunkSize) throw platform::EReadError();
      if (writing) {
        source.ReadBuffer(input.get(), size);
        if (length > 0) {
          const InflateResult inflated =
              InflateChunk(input.get(), static_cast<int>(size), output.get());
          if (!inflated.ok) {
            ErrorCode_ = 6;
            ContinueFlag_ = false;
          }
          produced = inflated.produced;
          target->WriteBuffer(output.get(), produced);
        } else {
          produced = static_cast<int>(size);
          target->WriteBuffer(input.get(), produced);
        }
      } else if (source.Seek(size, platform::SeekOrigin::kCurrent) < 0) {
        throw platform::EReadError();
      }
    }
    ProcessMessages();
    if (counts_progress) {
      BytesDone_ = AddSaturated(BytesDone_, produced);
      Progress(CurrentFile_, Percentage(BytesDone_, TotalSize_));
    }
    if (length == 0) return;
  }
}

void TBackupFile::ExtractLzrwData(platform::Stream& source, platform::Stream* target,
                                  bool write) {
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
        ErrorCode_ = 6;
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
