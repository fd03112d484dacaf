/*
 * Decodes hand-made chunks and compares the output and the ok flag. A chunk starts with a flag
 * byte: 0x80 means the rest is stored, the other values tried here mean compressed. Compressed
 * data comes in groups of up to 16 items behind a two-byte control word, read from its high bit
 * down, where 0 is a literal and 1 a copy or a run. A round trip through the test encoder
 * completes the checks.
 */
#include "engine/lzrw1kh/lzrw_decompress.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/engine/reader/lzrw_test_encoder.h"

namespace {

using engine::lzrw1kh::kLzrwBufferSize;
using engine::lzrw1kh::LzrwDecompress;
using testing_support::Bytes;

// After a fault, data still holds what was produced before it, which the malformed cases count.
struct Decoded {
  Bytes data;
  bool ok;
};

// Decodes a chunk held in a buffer of exactly its size into an output area of
// exactly kLzrwBufferSize bytes, so that the sanitizer sees any stray access.
Decoded Decode(const Bytes& chunk) {
  auto input = std::make_unique<uint8_t[]>(chunk.size() + (chunk.empty() ? 1 : 0));
  std::copy(chunk.begin(), chunk.end(), input.get());
  auto output = std::make_unique<uint8_t[]>(kLzrwBufferSize);
  // The length is passed in 16 bits, so a test chunk must stay below 65536 bytes.
  const auto result =
      LzrwDecompress(input.get(), output.get(), static_cast<uint16_t>(chunk.size()));
  return {Bytes(output.get(), output.get() + result.produced), result.ok};
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Control word 0x1800 marks items four and five as references. The copy 00 36 has offset 3 and
// length 6 + 3 = 9 and reads bytes it has just written, so ABC grows to 12 bytes. The run 00 00 04
// 2D repeats 0x2D 4 + 16 = 20 times, and the last literal makes 33.
TEST(LzrwDecompressTest, FirstReferenceBlock) {
  const Bytes chunk = {0x00, 0x18, 0x00, 0x41, 0x42, 0x43, 0x00,
                       0x36, 0x00, 0x00, 0x04, 0x2D, 0x21};
  const Decoded d = Decode(chunk);
  EXPECT_TRUE(d.ok);
  EXPECT_EQ(d.data, Text("ABCABCABCABC" + std::string(20, '-') + "!"));
  EXPECT_EQ(d.data.size(), 33u);
}

// Sixteen literals use up the first control word, so 80 00 is read as the next one. The copy 01 0F
// then has offset 16 and length 15 + 3 = 18, giving 34 bytes.
TEST(LzrwDecompressTest, SecondReferenceBlockFetchesTheNextControlWord) {
  Bytes chunk = {0x00, 0x00, 0x00};
  for (uint8_t c = 'A'; c <= 'P'; ++c) chunk.push_back(c);
  chunk.insert(chunk.end(), {0x80, 0x00, 0x01, 0x0F});
  const Decoded d = Decode(chunk);
  EXPECT_TRUE(d.ok);
  EXPECT_EQ(d.data, Text("ABCDEFGHIJKLMNOPABCDEFGHIJKLMNOPAB"));
}

struct WellFormedCase {
  const char* name;
  Bytes chunk;
  Bytes expected;
};

class LzrwWellFormedTest : public testing::TestWithParam<WellFormedCase> {};

TEST_P(LzrwWellFormedTest, Decodes) {
  const Decoded d = Decode(GetParam().chunk);
  EXPECT_TRUE(d.ok);
  EXPECT_EQ(d.data, GetParam().expected);
}

Bytes Sixteen(uint8_t first) {
  Bytes out;
  for (int i = 0; i < 16; ++i) out.push_back(static_cast<uint8_t>(first + i));
  return out;
}

// A reference whose first 12 bits are zero is a run, and its next 12 bits plus 16 are the length:
// F FF gives 4095 + 16 = 4111. In 00 10 those first bits are 1, so it is a copy.
// OutputFillsTheAreaExactly adds seven runs of 4111 and one of 0xF96 + 16 = 4006; the sum, 32783,
// has to equal kLzrwBufferSize.
INSTANTIATE_TEST_SUITE_P(
    Items, LzrwWellFormedTest,
    testing::Values(
        WellFormedCase{"StoredTwoBytes", {0x80, 0x68, 0x69}, {0x68, 0x69}},
        WellFormedCase{"StoredFlagAlone", {0x80}, {}},
        WellFormedCase{"FlagZeroIsCompressed", {0x00, 0x00, 0x00, 0x78}, {0x78}},
        WellFormedCase{"Flag40IsCompressed", {0x40, 0x00, 0x00, 0x78}, {0x78}},
        WellFormedCase{"FlagFFIsCompressed", {0xFF, 0x00, 0x00, 0x78}, {0x78}},
        WellFormedCase{"CompressedOneByte", {0x00}, {}},
        WellFormedCase{"CompressedTwoBytes", {0x00, 0xFF}, {}},
        WellFormedCase{"CompressedThreeBytes", {0x00, 0xFF, 0xFF}, {}},
        WellFormedCase{
            "CopyOffsetOneLength18", {0x00, 0x40, 0x00, 0x5A, 0x00, 0x1F}, Bytes(19, 0x5A)},
        WellFormedCase{"ShortestRun", {0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x41}, Bytes(16, 0x41)},
        WellFormedCase{"LongestRun", {0x00, 0x80, 0x00, 0x00, 0x0F, 0xFF, 0x2A}, Bytes(4111, 0x2A)},
        WellFormedCase{
            "ZeroThenHighNibbleIsACopyNotARun", {0x00, 0x40, 0x00, 0x61, 0x00, 0x10}, Text("aaaa")},
        WellFormedCase{"SixteenthItemEndsTheChunk", Concat({{0x00, 0x00, 0x00}, Sixteen('a')}),
                       Sixteen('a')},
        WellFormedCase{
            "UnusedControlBitsSetAreIgnored",
            {0x00, 0x18, 0xFF, 0x41, 0x42, 0x43, 0x00, 0x36, 0x00, 0x00, 0x04, 0x2D, 0x21},
            Text("ABCABCABCABC" + std::string(20, '-') + "!")},
        WellFormedCase{"OutputFillsTheAreaExactly",
                       {0x00, 0xFF, 0x00, 0, 0x0F, 0xFF, 1, 0, 0x0F, 0xFF, 1, 0,
                        0x0F, 0xFF, 1,    0, 0x0F, 0xFF, 1, 0, 0x0F, 0xFF, 1, 0,
                        0x0F, 0xFF, 1,    0, 0x0F, 0xFF, 1, 0, 0x0F, 0x96, 1},
                       Bytes(kLzrwBufferSize, 1)}),
    [](const testing::TestParamInfo<WellFormedCase>& info) { return info.param.name; });

// The flag byte brings this chunk to kLzrwBufferSize, the longest length accepted.
TEST(LzrwDecompressTest, LargestStoredChunk) {
  Bytes data(kLzrwBufferSize - 1);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  const Decoded d = Decode(testing_support::LzrwStoredChunk(data));
  EXPECT_TRUE(d.ok);
  EXPECT_EQ(d.data, data);
}

struct MalformedCase {
  const char* name;
  Bytes chunk;
  size_t produced_before_fault;
};

class LzrwMalformedTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(LzrwMalformedTest, StopsAndSaysSo) {
  const Decoded d = Decode(GetParam().chunk);
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.data.size(), GetParam().produced_before_fault);
}

// Eight runs of 4111 would give 32888 bytes; the eighth does not fit and none of it counts, which
// leaves 28777.
Bytes EightLongRuns() {
  Bytes chunk = {0x00, 0xFF, 0x00};
  for (int i = 0; i < 8; ++i) chunk.insert(chunk.end(), {0, 0x0F, 0xFF, 7});
  return chunk;
}

// A first control word without items is well formed, as CompressedThreeBytes shows, but a later
// one is a fault. In CopyReachesTooFarBack, 00 20 asks for offset 2 when only one byte has been
// produced.
INSTANTIATE_TEST_SUITE_P(
    Faults, LzrwMalformedTest,
    testing::Values(MalformedCase{"EmptyChunk", {}, 0},
                    MalformedCase{"CopyBeforeFirstByte", {0x00, 0x80, 0x00, 0x00, 0x31}, 0},
                    MalformedCase{"CopyReachesTooFarBack", {0x00, 0x40, 0x00, 0x41, 0x00, 0x20}, 1},
                    MalformedCase{"CopyCutOff", {0x00, 0x40, 0x00, 0x41, 0x05}, 1},
                    MalformedCase{"RunCutOff", {0x00, 0x80, 0x00, 0x00, 0x00, 0x00}, 0},
                    MalformedCase{"ControlWordCutOff",
                                  Concat({{0x00, 0x00, 0x00}, Sixteen('a'), {0x00}}), 16},
                    MalformedCase{"ControlWordWithoutItem",
                                  Concat({{0x00, 0x00, 0x00}, Sixteen('a'), {0x00, 0x00}}), 16},
                    MalformedCase{"OutputOverflowsTheArea", EightLongRuns(), 7 * 4111},
                    MalformedCase{"LiteralAfterAFullArea",
                                  {0x00, 0xFF, 0x00, 0, 0x0F, 0xFF, 1, 0, 0x0F, 0xFF, 1, 0,
                                   0x0F, 0xFF, 1,    0, 0x0F, 0xFF, 1, 0, 0x0F, 0xFF, 1, 0,
                                   0x0F, 0xFF, 1,    0, 0x0F, 0xFF, 1, 0, 0x0F, 0x96, 1, 0x33},
                                  static_cast<size_t>(kLzrwBufferSize)}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

// The kLzrwBufferSize stored bytes behind the flag would fit the area; the chunk's own length gets
// it refused, before any output.
TEST(LzrwDecompressTest, ChunkLongerThanTheAreaIsRefused) {
  const Decoded d = Decode(Bytes(kLzrwBufferSize + 1, 0x80));
  EXPECT_FALSE(d.ok);
  EXPECT_TRUE(d.data.empty());
}

// Random chunks: whatever they hold, decoding stays inside both areas (the
// sanitizer build checks the accesses) and ends.
TEST(LzrwDecompressTest, RandomChunksStayInBounds) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 3000; ++round) {
    const size_t length = 1 + rng() % (round < 2500 ? 64 : 4000);
    Bytes chunk(length);
    for (uint8_t& b : chunk) b = static_cast<uint8_t>(rng());
    // A stored chunk would only be copied, so its flag is replaced to keep the rounds on the
    // compressed path.
    if (chunk[0] == 0x80) chunk[0] = 0;
    const Decoded d = Decode(chunk);
    EXPECT_LE(d.data.size(), static_cast<size_t>(kLzrwBufferSize));
  }
}

// Each part calls for another item: repeated prose for copies, random bytes for literals, and 5000
// equal bytes for runs, at least two since one holds at most 4111. Without the count checks, a
// round trip could pass on literals alone.
TEST(LzrwDecompressTest, TestEncoderRoundTripsEveryKindOfItem) {
  Bytes data;
  const std::string prose = "Vastor keeps its tables in table files; ";
  for (int i = 0; i < 40; ++i) data.insert(data.end(), prose.begin(), prose.end());
  data.insert(data.end(), 5000, 0x2D);
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) data.push_back(static_cast<uint8_t>(rng()));
  data.insert(data.end(), 20, 0);
  testing_support::LzrwItemCounts counts;
  const Bytes chunk = testing_support::LzrwCompressChunk(data, &counts);
  EXPECT_GT(counts.literals, 16);
  EXPECT_GT(counts.copies, 16);
  EXPECT_GE(counts.runs, 2);
  const Decoded d = Decode(chunk);
  EXPECT_TRUE(d.ok);
  EXPECT_EQ(d.data, data);
}

}  // namespace
