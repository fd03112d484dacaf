// The archive's byte layout: constants shared by the writer and the reader.
//
// An archive is a header (title, TotalSize, FileCount), then records that
// each begin with an int32 length: a file entry (name, FAT date, data block),
// a continuation record "NEXT:DISKnnn" that ends a volume, or 0, the end
// marker. A current data block is the magic "EC2\0" followed by chunks, each
// an int32 length L and |L| bytes (L > 0: one zlib stream; L < 0: stored
// bytes), ended by an int32 0. A legacy block ("ECS\0") holds a byte count
// and LZRW1-KH chunks. Every integer is signed 32-bit little-endian; every
// text is an int32 length and that many bytes, without terminator.
#ifndef VASTOR_ENGINE_FORMAT_H_
#define VASTOR_ENGINE_FORMAT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/stream.h"

namespace engine {

inline constexpr int kChunkSize = 16384;
inline constexpr int kLegacyChunkSize = 32783;
inline constexpr uint8_t kCurrentMagic[4] = {'E', 'C', '2', 0};
inline constexpr uint8_t kLegacyMagic[4] = {'E', 'C', 'S', 0};
inline constexpr std::string_view kContinuationPrefix = "NEXT:DISK";
inline constexpr std::string_view kFileListName = "FILE:LIST";
inline constexpr std::string_view kStreamName = ":STREAM";
// Room kept free on a volume before a chunk is written: the largest payload
// plus 100 bytes for its length, the terminator and a continuation record.
inline constexpr int kVolumeReserve = kChunkSize + 100;
// The smallest volume limit: a further volume holds its block's magic when
// its first chunk is tested, so a smaller limit would only ever produce
// empty volumes.
inline constexpr int32_t kMinVolumeSize = kVolumeReserve + 4 + 1;
inline constexpr int kMaxVolumes = 999;

enum class BlockKind { kCurrent, kLegacy, kUnknown };

// The kind of a data block by its 4 magic bytes: the text before the first
// zero byte must be "EC2" or "ECS".
BlockKind ProbeBlockMagic(const uint8_t magic[4]);

// The file of volume number of the archive whose first volume is first:
// first itself for 1, else first with the extension "." and the number's
// three digits (x.bck, x.002, x.003, ...).
std::string VolumeFileName(const std::string& first, int number);
// The file that a continuation record's digits name: volume (the file of
// the volume it ends) with the extension "." and the digits as they stand,
// leading zeros kept. For the three digits of a number it is the file that
// VolumeFileName gives for that number.
std::string VolumeFileName(const std::string& volume, const std::string& digits);

// What a continuation record's text says of the next volume.
struct Continuation {
  // Characters 10 to 12 of the text, after "NEXT:DISK"; fewer when the text
  // is shorter.
  std::string digits;
  // The digits read as a decimal number; -1 when there are none or one of
  // them is not a decimal digit.
  int number = -1;
  // The text is "NEXT:DISK" and exactly three decimal digits, as a writer
  // makes it.
  bool exact = false;
};
Continuation ParseContinuation(std::string_view text);
// The number of a further volume (2 to 999) that the three-digit extension
// of a file name gives; 0 for any other name.
int FurtherVolumeNumber(const std::string& name);

// Little-endian int32 fields: written to a stream, and read from the 4
// bytes at bytes.
void WriteInt32(platform::Stream& stream, int32_t value);
int32_t Int32At(const uint8_t* bytes);

}  // namespace engine

#endif  // VASTOR_ENGINE_FORMAT_H_
