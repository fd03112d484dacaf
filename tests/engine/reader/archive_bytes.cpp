/*
 * Builds archives as bytes in memory and walks finished ones to find where their records and
 * compressed chunks lie. The small builders return Bytes by value and are joined with Cat, so a
 * test can leave out, repeat or damage any part. Lengths and counts go through Int32, which lays
 * them out little-endian. The block builders put length-prefixed chunks between a magic and a zero
 * length. WalkArchive steps through that same layout, so a change to a record or block builder
 * must be matched there.
 */
#include "tests/engine/reader/archive_bytes.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace testing_support {

Bytes Int32(int32_t value) {
  // Shifting the unsigned form keeps the bit pattern of negative values: -4 becomes FC FF FF FF.
  const auto v = static_cast<uint32_t>(value);
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes Prefix(const Bytes& data, size_t n) {
  return Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(n, data.size())));
}

Bytes Noise(size_t size, uint32_t seed) {
  Bytes out(size);
  // The state must not start at zero, because the shifts and xors would keep it there; the + 1
  // lets seed 0 start at 1. Equal size and seed give equal bytes.
  uint32_t x = seed * 2654435761u + 1;
  for (uint8_t& b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x >> 11);
  }
  return out;
}

Bytes Prose(size_t size) {
  static const std::string kWords =
      "Vastor keeps its tables in table files, one per table, with companion "
      "files that share its name. ";
  Bytes out;
  out.reserve(size);
  for (size_t i = 0; out.size() < size; ++i) {
    out.push_back(static_cast<uint8_t>(kWords[i % kWords.size()]));
    // A digit breaks the repetition after i = 0, 997 and 1994, adding '0', '7' and '4'. The second
    // size check keeps the result at exactly size bytes.
    if (i % 997 == 0 && out.size() < size) out.push_back(static_cast<uint8_t>('0' + i % 10));
  }
  return out;
}

Bytes ZlibStream(const Bytes& data, int level) {
  // compressBound gives the worst-case length, so the buffer is large enough for any data.
  // compress2 takes size as the capacity and sets it to the length written, which the resize below
  // relies on.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level) != Z_OK) {
    throw std::runtime_error("compress2 failed");
  }
  out.resize(size);
  return out;
}

Bytes CompressedChunk(const Bytes& data, int level) {
  const Bytes stream = ZlibStream(data, level);
  return Cat({Int32(static_cast<int32_t>(stream.size())), stream});
}

Bytes StoredChunk(const Bytes& data) {
  // A negative length marks a stored chunk: three bytes are written under -3. Empty data gives
  // length 0, which reads as the block's terminator.
  return Cat({Int32(-static_cast<int32_t>(data.size())), data});
}

// The length is written as given and not compared with the payload, so a test can pair any two.
Bytes RawChunk(int32_t length, const Bytes& payload) { return Cat({Int32(length), payload}); }

Bytes CurrentBlock(std::initializer_list<Bytes> chunks) {
  Bytes out{'E', 'C', '2', 0};
  for (const Bytes& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
  const Bytes end = Int32(0);
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

Bytes CurrentBlockOf(const Bytes& data, int level) {
  Bytes out{'E', 'C', '2', 0};
  // 40000 bytes become pieces of 16384, 16384 and 7232. Empty data gives no piece, only the magic
  // and terminator.
  for (size_t at = 0; at < data.size(); at += 16384) {
    const Bytes piece(data.begin() + at, data.begin() + std::min(data.size(), at + 16384));
    const Bytes stream = ZlibStream(piece, level);
    const Bytes chunk = stream.size() <= 16384 ? CompressedChunk(piece, level) : StoredChunk(piece);
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  const Bytes end = Int32(0);
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

Bytes Header(const std::string& title, int32_t total_size, int32_t file_count) {
  return Cat({Int32(static_cast<int32_t>(title.size())), TextBytes(title), Int32(total_size),
              Int32(file_count)});
}

Bytes Entry(const std::string& name, int32_t date) {
  return Cat({Int32(static_cast<int32_t>(name.size())), TextBytes(name), Int32(date)});
}

Bytes Continuation(int volume) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", volume);
  // The 12 counts the nine letters of the marker and three digits, which holds for volumes 0 to
  // 999. No date follows, unlike in Entry.
  return Cat({Int32(12), TextBytes(std::string("NEXT:DISK") + digits)});
}

Bytes EndMarker() { return Int32(0); }

namespace {

int32_t Int32At(const std::string& bytes, size_t at) {
  int32_t value = 0;
  // With fewer than four bytes left the value stays 0, which the walk takes for an end marker or
  // terminator.
  if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// Walks an intact archive of current blocks, telling each record and each
// compressed chunk.
void WalkArchive(const std::vector<std::string>& volumes, std::vector<ChunkSpan>* records,
                 std::vector<ChunkSpan>* chunks) {
  size_t volume = 0;
  // Skips the title's length, the title and the two counts: a six-letter title puts the first
  // record at 4 + 6 + 8 = 18.
  size_t at = 4 + static_cast<size_t>(Int32At(volumes[0], 0)) + 8;
  for (;;) {
    const int32_t length = Int32At(volumes[volume], at);
    const size_t record = at;
    at += 4;
    if (length == 0) {
      records->push_back({volume, record, 4});
      break;
    }
    const std::string name = volumes[volume].substr(at, static_cast<size_t>(length));
    at += static_cast<size_t>(length);
    if (name.starts_with("NEXT:DISK")) {
      records->push_back({volume, record, at - record});
      // The next volume has no header and opens with the rest of the data block, so the walk goes
      // on at offset 0 with a magic.
      ++volume;
      at = 0;
    } else {
      at += 4;  // the date
      records->push_back({volume, record, at - record});
    }
    at += 4;  // the block's magic
    for (int32_t chunk = Int32At(volumes[volume], at); chunk != 0;
         chunk = Int32At(volumes[volume], at)) {
      at += 4;
      // Widening before the negation gives even the lowest int32 a magnitude that fits.
      const size_t size = static_cast<size_t>(chunk < 0 ? -int64_t{chunk} : chunk);
      if (chunk > 0) chunks->push_back({volume, at, size});
      at += size;
    }
    at += 4;  // the terminator
  }
}

}  // namespace

std::vector<ChunkSpan> CompressedChunkSpans(const std::vector<std::string>& volumes) {
  std::vector<ChunkSpan> records;
  std::vector<ChunkSpan> chunks;
  WalkArchive(volumes, &records, &chunks);
  return chunks;
}

std::vector<ChunkSpan> RecordSpans(const std::vector<std::string>& volumes) {
  std::vector<ChunkSpan> records;
  std::vector<ChunkSpan> chunks;
  WalkArchive(volumes, &records, &chunks);
  return records;
}

}  // namespace testing_support
