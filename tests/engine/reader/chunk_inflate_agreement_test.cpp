// The quicker whole-stream decoder never changes what a chunk gives: for
// every chunk, intact or damaged, the chunk inflater's output, length and
// verdict equal zlib's alone, and so does what Restore makes of it (Sound,
// and the flaw it names otherwise).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/format.h"
#include "engine/reader/whole_chunk_inflater.h"
#include "engine/reader/zlib_chunk_inflater.h"
#include "tests/engine/reader/archive_bytes.h"

namespace {

using namespace testing_support;
using engine::ChunkInflater;
using engine::InflateResult;
using engine::kChunkSize;

// Restore's output area, and the inspector's one byte larger.
const int kCapacities[] = {kChunkSize, kChunkSize + 1};

class ChunkInflateAgreementTest : public testing::Test {
 protected:
  // Inflates chunk with zlib alone and with the quicker decoder first, into
  // each output area, and expects the same result. Returns whether the
  // quicker decoder took the chunk.
  bool ExpectAgreement(const Bytes& chunk, const std::string& what) {
    bool taken = false;
    for (const int capacity : kCapacities) {
      SCOPED_TRACE(what + ", area of " + std::to_string(capacity) + " bytes");
      std::vector<uint8_t> zlib_out(static_cast<size_t>(capacity), 0xAA);
      std::vector<uint8_t> both_out(static_cast<size_t>(capacity), 0x55);
      const int size = static_cast<int>(chunk.size());
      const InflateResult zlib = zlib_only_.Inflate(chunk.data(), size, zlib_out.data(), capacity);
      const InflateResult both = both_.Inflate(chunk.data(), size, both_out.data(), capacity);
      EXPECT_EQ(both.ok, zlib.ok);
      EXPECT_EQ(both.complete, zlib.complete);
      EXPECT_EQ(both.unused_input, zlib.unused_input);
      EXPECT_EQ(both.error, zlib.error);
      EXPECT_EQ(both.produced, zlib.produced);
      EXPECT_EQ(both.Sound(), zlib.Sound());
      EXPECT_EQ(both.Flaw(), zlib.Flaw());
      EXPECT_EQ(both.Sound(), both.Flaw().empty());
      if (both.produced == zlib.produced) {
        EXPECT_EQ(
            0, std::memcmp(both_out.data(), zlib_out.data(), static_cast<size_t>(both.produced)));
      }
      int produced = -1;
      std::vector<uint8_t> quick_out(static_cast<size_t>(capacity));
      taken = whole_.Inflate(chunk.data(), size, quick_out.data(), capacity, produced);
      if (taken) {
        // Taken only where zlib finds a whole, clean stream of one chunk at most.
        EXPECT_TRUE(zlib.ok && zlib.complete);
        EXPECT_TRUE(zlib.Sound());
        EXPECT_EQ(zlib.unused_input, 0);
        EXPECT_EQ(produced, zlib.produced);
        EXPECT_LE(produced, kChunkSize);
      }
    }
    return taken;
  }

  ChunkInflater zlib_only_{true};
  ChunkInflater both_;
  engine::WholeChunkInflater whole_;
};

Bytes Zeros(size_t size) { return Bytes(size, 0); }

// data with the bits of flip turned over in its byte at.
Bytes Flipped(Bytes data, size_t at, uint8_t flip) {
  data.at(at) = static_cast<uint8_t>(data.at(at) ^ flip);
  return data;
}

// stream with the window size of its header set to 2^(8 + window) bytes,
// the header's check bits made to fit.
Bytes WithWindow(Bytes stream, int window) {
  const int cmf = 0x08 | (window << 4);
  const int flags = stream[1] & 0xE0;
  stream[0] = static_cast<uint8_t>(cmf);
  stream[1] = static_cast<uint8_t>(flags | (31 - (cmf * 256 + flags) % 31) % 31);
  return stream;
}

// A stream of data in two blocks: the first ends where the data's first
// half does.
Bytes TwoBlocks(const Bytes& data) {
  z_stream s{};
  deflateInit(&s, 9);
  Bytes out(compressBound(static_cast<uLong>(data.size())) + 64);
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = static_cast<uInt>(data.size() / 2);
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FULL_FLUSH);
  s.avail_in = static_cast<uInt>(data.size() - data.size() / 2);
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// Bytes of data in several kinds, each a stream of its own at every level.
std::vector<std::pair<std::string, Bytes>> Samples() {
  std::vector<std::pair<std::string, Bytes>> samples = {
      {"one byte", TextBytes("x")},
      {"prose of a chunk", Prose(kChunkSize)},
      {"prose shorter than a chunk", Prose(5000)},
      {"noise of a chunk", Noise(kChunkSize, 3)},
      {"zeros of a chunk", Zeros(kChunkSize)},
  };
  Bytes mixed = Prose(8000);
  const Bytes noise = Noise(8384, 9);
  mixed.insert(mixed.end(), noise.begin(), noise.end());
  samples.emplace_back("prose then noise", mixed);
  return samples;
}

TEST_F(ChunkInflateAgreementTest, IntactChunksAtEveryLevel) {
  for (const auto& [name, data] : Samples()) {
    for (int level = 0; level <= 9; ++level) {
      const bool taken =
          ExpectAgreement(ZlibStream(data, level), name + " at level " + std::to_string(level));
      // Intact streams are what the quicker decoder is for, all but those
      // of fixed codes (a single byte), which zlib decodes.
      const bool fixed_codes = data.size() == 1 && level > 0;
      if (engine::WholeChunkInflater::Enabled() && !fixed_codes) {
        EXPECT_TRUE(taken) << name << " " << level;
      }
    }
  }
}

// Every chunk of the archives that the fuzz targets start from.
TEST_F(ChunkInflateAgreementTest, ChunksOfTheSeedArchives) {
  int chunks = 0;
  for (const auto& file : std::filesystem::recursive_directory_iterator(VASTOR_FUZZ_SEEDS)) {
    if (!file.is_regular_file()) continue;
    std::ifstream in(file.path(), std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const uint8_t magic[] = {'E', 'C', '2', 0};
    for (size_t at = 0; at + 8 <= bytes.size(); ++at) {
      if (std::memcmp(bytes.data() + at, magic, 4) != 0) continue;
      // The records of a current block: a length, then as many bytes.
      size_t next = at + 4;
      while (next + 4 <= bytes.size()) {
        int32_t length = 0;
        std::memcpy(&length, bytes.data() + next, 4);
        next += 4;
        if (length <= 0 || length > kChunkSize || next + length > bytes.size()) break;
        const Bytes chunk(bytes.begin() + static_cast<ptrdiff_t>(next),
                          bytes.begin() + static_cast<ptrdiff_t>(next + length));
        ExpectAgreement(chunk, file.path().filename().string() + " at " + std::to_string(next));
        next += static_cast<size_t>(length);
        ++chunks;
      }
    }
  }
  EXPECT_GT(chunks, 0) << "no compressed chunk found in " << VASTOR_FUZZ_SEEDS;
}

// Streams whose result zlib's behaviour defines: each must reach zlib.
TEST_F(ChunkInflateAgreementTest, StreamsThatZlibDecides) {
  const Bytes prose = ZlibStream(Prose(kChunkSize), 9);
  const Bytes bad_check = Flipped(prose, prose.size() - 1, 0x01);
  const Bytes bad_header = Flipped(prose, 1, 0x01);
  const Bytes wide_window = WithWindow(prose, 8);

  Bytes with_dictionary(compressBound(kChunkSize));
  {
    z_stream s{};
    deflateInit(&s, 9);
    const Bytes dictionary = TextBytes("table files");
    deflateSetDictionary(&s, dictionary.data(), static_cast<uInt>(dictionary.size()));
    const Bytes data = Prose(2000);
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = with_dictionary.data();
    s.avail_out = static_cast<uInt>(with_dictionary.size());
    deflate(&s, Z_FINISH);
    with_dictionary.resize(s.total_out);
    deflateEnd(&s);
  }

  const std::vector<std::pair<std::string, Bytes>> cases = {
      {"one byte more than a chunk", ZlibStream(Prose(kChunkSize + 1), 9)},
      {"far more than a chunk", ZlibStream(Zeros(1 << 20), 9)},
      {"trailing byte", Cat({prose, TextBytes("x")})},
      {"a second stream after the first", Cat({prose, ZlibStream(TextBytes("abc"), 1)})},
      {"damaged check value", bad_check},
      {"damaged header", bad_header},
      {"window larger than zlib's", wide_window},
      {"preset dictionary", with_dictionary},
      {"a lone byte", TextBytes("x")},
      {"fixed codes", ZlibStream(TextBytes("x"), 9)},
      {"two blocks", TwoBlocks(Prose(5000))},
      {"no header at all", Noise(300, 4)},
  };
  for (const auto& [name, chunk] : cases) {
    EXPECT_FALSE(ExpectAgreement(chunk, name)) << name;
  }
  // A header that claims a smaller window than the stream reaches back:
  // zlib does not hold it against the stream.
  ExpectAgreement(WithWindow(prose, 0), "window smaller than the stream uses");
}

// What Restore takes (Sound) and what not, with either decoder: a stream
// that ends within the chunk's bytes with a matching check value and gives
// at most 16384 bytes, bytes after its end allowed.
TEST_F(ChunkInflateAgreementTest, WhatRestoreTakes) {
  const Bytes prose = ZlibStream(Prose(kChunkSize), 9);
  const struct {
    const char* name;
    Bytes chunk;
    bool sound;
  } cases[] = {
      {"a whole stream of a chunk", prose, true},
      {"a whole stream of one byte", ZlibStream(TextBytes("x"), 9), true},
      {"bytes after the stream", Cat({prose, TextBytes("xy")}), true},
      {"one byte more than a chunk", ZlibStream(Prose(kChunkSize + 1), 9), false},
      {"far more than a chunk", ZlibStream(Zeros(1 << 20), 9), false},
      {"cut before its check value", Prefix(prose, prose.size() - 4), false},
      {"cut inside its check value", Prefix(prose, prose.size() - 1), false},
      {"cut in half", Prefix(prose, prose.size() / 2), false},
      {"damaged check value", Flipped(prose, prose.size() - 1, 0x01), false},
  };
  for (const auto& [name, chunk, sound] : cases) {
    ExpectAgreement(chunk, name);
    for (ChunkInflater* inflater : {&zlib_only_, &both_}) {
      std::vector<uint8_t> out(kChunkSize);
      const InflateResult result =
          inflater->Inflate(chunk.data(), static_cast<int>(chunk.size()), out.data(), kChunkSize);
      EXPECT_EQ(result.Sound(), sound) << name;
    }
  }
}

// Every cut of a stream ends it early; zlib gives what it produced.
TEST_F(ChunkInflateAgreementTest, StreamsCutAnywhere) {
  for (const int level : {0, 9}) {
    const Bytes stream = ZlibStream(level == 0 ? Noise(kChunkSize, 5) : Prose(kChunkSize), level);
    for (size_t size = 1; size < stream.size(); ++size) {
      EXPECT_FALSE(ExpectAgreement(Prefix(stream, size), "cut to " + std::to_string(size)));
    }
  }
}

// Each byte of a small stream damaged in turn, by one bit and by all bits.
TEST_F(ChunkInflateAgreementTest, StreamsDamagedAnywhere) {
  Bytes data = Prose(3000);
  const Bytes noise = Noise(200, 8);
  data.insert(data.end(), noise.begin(), noise.end());
  for (const int level : {1, 6, 9}) {
    const Bytes stream = ZlibStream(data, level);
    for (size_t at = 0; at < stream.size(); ++at) {
      for (const uint8_t flip : {0x01, 0x10, 0xFF}) {
        ExpectAgreement(Flipped(stream, at, flip), "level " + std::to_string(level) + ", byte " +
                                                       std::to_string(at) + " ^ " +
                                                       std::to_string(flip));
      }
    }
  }
}

}  // namespace
