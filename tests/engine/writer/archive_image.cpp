/*
 * Decodes the raw bytes of an archive into an Image with its own small reader and zlib. Parse
 * walks the volumes with a Cursor, header first and then length-prefixed records, and hands each
 * data block to ReadBlock, which decodes it chunk by chunk. Wrong structure raises a non-fatal
 * test failure and parsing goes on, while bytes that run out are passed up as false and end the
 * parse with what was read so far.
 */
#include "archive_image.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace testing_archive {
namespace {

constexpr int kChunkSize = 16384;

// Reads forward through one volume. It keeps a reference, so the string must outlive it; a read
// that does not fit returns false and leaves the position where it was.
class Cursor {
 public:
  explicit Cursor(const std::string& bytes) : bytes_(bytes) {}
  bool Int32(int32_t& value) {
    if (pos_ + 4 > bytes_.size()) return false;
    value = Int32At(bytes_, pos_);
    pos_ += 4;
    return true;
  }
  bool Bytes(size_t count, std::string& out) {
    if (pos_ + count > bytes_.size()) return false;
    out = bytes_.substr(pos_, count);
    pos_ += count;
    return true;
  }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  size_t pos_ = 0;
};

std::string Inflate(const std::string& stream) {
  std::string out(kChunkSize, '\0');
  // On input the room in out, on return the decoded length that out is cut to: 3 for a chunk
  // holding "abc".
  uLongf out_size = kChunkSize;
  const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &out_size,
                            reinterpret_cast<const Bytef*>(stream.data()), stream.size());
  EXPECT_EQ(rc, Z_OK) << "a compressed chunk is not one complete zlib stream of at most "
                      << kChunkSize << " bytes";
  out.resize(out_size);
  return out;
}

// Reads a data block; false when the bytes ran out.
bool ReadBlock(Cursor& in, Block& block) {
  std::string magic;
  if (!in.Bytes(4, magic)) return false;
  // The explicit length keeps the zero byte, at which a plain literal would end.
  EXPECT_EQ(magic, std::string("EC2\0", 4));
  for (;;) {
    int32_t length = 0;
    if (!in.Int32(length)) return false;
    if (length == 0) {
      block.terminated = true;
      return true;
    }
    // The sign tells how the chunk is stored: 11 means 11 bytes of zlib stream, -11 means 11 bytes
    // kept as they are.
    EXPECT_LE(std::abs(length), kChunkSize);
    std::string payload;
    if (!in.Bytes(static_cast<size_t>(std::abs(length)), payload)) return false;
    const std::string data = length > 0 ? Inflate(payload) : payload;
    // Reached with a complete payload, so lengths and sizes stay paired and a cut chunk adds
    // nothing.
    block.lengths.push_back(length);
    block.sizes.push_back(data.size());
    block.data += data;
  }
}

}  // namespace

int32_t Int32At(const std::string& bytes, size_t offset) {
  uint32_t v = 0;
  // Starts from the highest byte: C0 53 6F 2A gives 0x2A6F53C0. at() throws when the four bytes do
  // not fit.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes.at(offset + i));
  return static_cast<int32_t>(v);
}

std::string Int32(int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  return std::string{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                     static_cast<char>(u >> 24)};
}

std::string TwoFileArchive() {
  const std::string date = "\xC0\x53\x6F\x2A";
  const std::string magic("EC2\0", 4);
  // The total of 8 is 3 bytes of "abc" and 5 of "hello". The compressed streams contain zero
  // bytes, hence their explicit lengths.
  return Int32(6) + "Vastor" + Int32(8) + Int32(2) + Int32(13) + "c:\\data\\a.txt" + date + magic +
         Int32(11) + std::string("\x78\xDA\x4B\x4C\x4A\x06\x00\x02\x4D\x01\x27", 11) + Int32(0) +
         Int32(13) + "c:\\data\\b.txt" + date + magic + Int32(13) +
         std::string("\x78\xDA\xCB\x48\xCD\xC9\xC9\x07\x00\x06\x2C\x02\x15", 13) + Int32(0) +
         Int32(0);
}

std::string Entry::Content() const {
  std::string content;
  for (const Block& block : blocks) content += block.data;
  return content;
}

std::vector<int32_t> Entry::Lengths() const {
  std::vector<int32_t> lengths;
  for (const Block& block : blocks)
    lengths.insert(lengths.end(), block.lengths.begin(), block.lengths.end());
  return lengths;
}

std::vector<size_t> Entry::Sizes() const {
  std::vector<size_t> sizes;
  for (const Block& block : blocks)
    sizes.insert(sizes.end(), block.sizes.begin(), block.sizes.end());
  return sizes;
}

Image Parse(const std::vector<std::string>& volumes) {
  Image image;
  if (volumes.empty()) return image;
  size_t volume = 0;
  auto in = std::make_unique<Cursor>(volumes[0]);
  int32_t title_length = 0;
  if (!in->Int32(title_length) || !in->Bytes(title_length, image.title) ||
      !in->Int32(image.total_size) || !in->Int32(image.file_count)) {
    image.truncated = true;
    return image;
  }
  for (;;) {
    int32_t length = 0;
    if (!in->Int32(length)) break;  // no end marker: a stopped or failed run
    if (length == 0) {
      image.end_marker = true;
      EXPECT_TRUE(in->AtEnd()) << "bytes after the end marker";
      EXPECT_EQ(volume + 1, volumes.size()) << "volumes after the end marker";
      break;
    }
    EXPECT_GT(length, 0);
    std::string text;
    if (!in->Bytes(length, text)) {
      image.truncated = true;
      break;
    }
    // File names and continuation records share the length-and-text form, so the prefix alone
    // tells them apart.
    if (text.rfind("NEXT:DISK", 0) == 0) {
      image.continuations.push_back(text);
      EXPECT_TRUE(in->AtEnd()) << "a continuation record is not the last of its volume";
      EXPECT_FALSE(image.entries.empty());
      if (++volume >= volumes.size() || image.entries.empty()) break;
      in = std::make_unique<Cursor>(volumes[volume]);
      // A further volume opens directly with a data block, without header, name or date, and the
      // block belongs to the last entry.
      Block block;
      block.volume = static_cast<int>(volume) + 1;
      const bool whole = ReadBlock(*in, block);
      image.entries.back().blocks.push_back(block);
      if (!whole) {
        image.truncated = true;
        break;
      }
      continue;
    }
    Entry entry;
    entry.name = text;
    Block block;
    block.volume = static_cast<int>(volume) + 1;
    bool whole = in->Int32(entry.date);
    if (whole) {
      whole = ReadBlock(*in, block);
      entry.blocks.push_back(block);
    }
    // Kept even when cut short, so that a test can look at the part that was written; without a
    // full date it has no block.
    image.entries.push_back(entry);
    if (!whole) {
      image.truncated = true;
      break;
    }
  }
  return image;
}

}  // namespace testing_archive
