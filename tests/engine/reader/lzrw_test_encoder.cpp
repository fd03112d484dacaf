/*
 * Builds legacy blocks for tests from plain bytes. LegacyBlockOf cuts the data into pieces,
 * LzrwEncodeChunk picks the compressed or the stored form of each, and LegacyBlock puts the
 * lengths in front. LzrwCompressChunk chooses the items, while ItemWriter lays them out and sets
 * their control bits. No state lasts from one chunk to the next, so copies stay within their own
 * chunk.
 */
#include "tests/engine/reader/lzrw_test_encoder.h"

#include <algorithm>
#include <stdexcept>

namespace testing_support {

namespace {

void PutInt32(Bytes& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Items of one chunk, grouped by sixteen behind their control words.
class ItemWriter {
 public:
  ItemWriter() { out_.push_back(0x00); }

  void Literal(uint8_t byte) {
    Begin(false);
    out_.push_back(byte);
  }
  // Twelve bits of offset, then length - 3 in the low four: offset 100 and length 5 give 0x06
  // 0x42.
  void Copy(int offset, int length) {
    Begin(true);
    out_.push_back(static_cast<uint8_t>(offset >> 4));
    out_.push_back(static_cast<uint8_t>((offset & 0x0F) << 4 | (length - 3)));
  }
  // Offset 0 marks a run, which leaves 12 bits for stored: a count above 4,111 would spill into
  // the offset bits and read as a copy.
  void Run(int count, uint8_t byte) {
    Begin(true);
    const int stored = count - 16;
    out_.push_back(0);
    out_.push_back(static_cast<uint8_t>(stored >> 8));
    out_.push_back(static_cast<uint8_t>(stored));
    out_.push_back(byte);
  }
  Bytes Finish() {
    // A chunk without items still carries its first control word.
    if (items_ == 0) out_.insert(out_.end(), {0, 0});
    return std::move(out_);
  }

 private:
  void Begin(bool set) {
    if (items_ % 16 == 0) {
      // An index, not a pointer, as out_ may reallocate while the group's items are added.
      control_at_ = out_.size();
      out_.insert(out_.end(), {0, 0});
    }
    if (set) {
      // The first item takes the highest bit of the first byte; item 9, counted from zero, gets
      // bit 6, which is 0x40 in the second byte.
      const int bit = 15 - items_ % 16;
      out_[control_at_ + (bit >= 8 ? 0 : 1)] |= static_cast<uint8_t>(1 << (bit % 8));
    }
    ++items_;
  }

  Bytes out_;
  size_t control_at_ = 0;
  int items_ = 0;
};

int Hash(const Bytes& data, size_t at) {
  return ((data[at] << 8 ^ data[at + 1] << 4 ^ data[at + 2]) * 2654435761u >> 12) & 4095;
}

}  // namespace

Bytes LzrwCompressChunk(const Bytes& data, LzrwItemCounts* counts) {
  if (data.size() > 32783) throw std::invalid_argument("chunk data too long");
  LzrwItemCounts local;
  LzrwItemCounts& tally = counts != nullptr ? *counts : local;
  tally = {};
  std::vector<long> last(4096, -1);
  ItemWriter writer;
  size_t i = 0;
  while (i < data.size()) {
    size_t run = 1;
    while (i + run < data.size() && run < 4111 && data[i + run] == data[i]) ++run;
    if (run >= 16) {
      writer.Run(static_cast<int>(run), data[i]);
      ++tally.runs;
      i += run;
      continue;
    }
    int best_length = 0;
    int best_offset = 0;
    if (i + 3 <= data.size()) {
      const int h = Hash(data, i);
      const long candidate = last[h];
      last[h] = static_cast<long>(i);
      if (candidate >= 0 && i - candidate <= 4095) {
        int length = 0;
        // Hashes can collide, so the match is checked from its first byte. The source may run into
        // the bytes being produced: offset 1 with length 8 repeats one byte.
        while (length < 18 && i + length < data.size() &&
               data[candidate + length] == data[i + length]) {
          ++length;
        }
        if (length >= 3) {
          best_length = length;
          best_offset = static_cast<int>(i - candidate);
        }
      }
    }
    if (best_length >= 3) {
      writer.Copy(best_offset, best_length);
      ++tally.copies;
      i += best_length;
    } else {
      writer.Literal(data[i]);
      ++tally.literals;
      ++i;
    }
  }
  return writer.Finish();
}

Bytes LzrwStoredChunk(const Bytes& data) {
  if (data.size() > 32782) throw std::invalid_argument("stored chunk data too long");
  Bytes out{0x80};
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes LzrwEncodeChunk(const Bytes& data) {
  Bytes compressed = LzrwCompressChunk(data);
  // The extra byte is the flag. A tie stays compressed; empty data would take 3 bytes compressed
  // and so becomes the single byte 0x80.
  if (data.size() <= 32782 && compressed.size() > data.size() + 1) return LzrwStoredChunk(data);
  return compressed;
}

Bytes LegacyBlock(const std::vector<Bytes>& chunks) {
  Bytes out{'E', 'C', 'S', 0};
  int32_t remainder = 0;
  // The length fields count too: chunks of 10 and 20 bytes give 38.
  for (const Bytes& chunk : chunks) remainder += 4 + static_cast<int32_t>(chunk.size());
  PutInt32(out, remainder);
  for (const Bytes& chunk : chunks) {
    PutInt32(out, static_cast<int32_t>(chunk.size()));
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

Bytes LegacyBlockOf(const Bytes& data, size_t piece_size) {
  std::vector<Bytes> chunks;
  for (size_t at = 0; at < data.size(); at += piece_size) {
    const size_t n = std::min(piece_size, data.size() - at);
    chunks.push_back(LzrwEncodeChunk(Bytes(data.begin() + at, data.begin() + at + n)));
  }
  return LegacyBlock(chunks);
}

}  // namespace testing_support
