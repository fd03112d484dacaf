/*
 * Checks how one chunk of input becomes either a zlib stream or a stored chunk, and how
 * compression levels translate to zlib's. Encode runs the encoder on an output area of kChunkSize
 * bytes and keeps the stream only when there is one. The tests compare short streams byte for
 * byte, inflate others back to their input, and check the sign of the length, which is positive
 * for a stream and negative for a stored chunk.
 */
#include "engine/writer/chunk_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "engine/format.h"
#include "tests/support/incompressible.h"

namespace engine {
namespace {

using test_support::Incompressible;

struct Encoded {
  EncodedChunk chunk;
  std::string output;  // the compressed stream, when compressed
};

// The output stays empty for a stored or refused chunk, since only a compressed one has a length
// that counts bytes in the area.
Encoded Encode(const std::string& input, int level) {
  std::vector<uint8_t> output(kChunkSize);
  Encoded result;
  result.chunk = EncodeChunk(reinterpret_cast<const uint8_t*>(input.data()),
                             static_cast<int>(input.size()), level, output.data());
  if (result.chunk.kind == EncodedChunk::kCompressed) {
    result.output.assign(reinterpret_cast<const char*>(output.data()), result.chunk.length);
  }
  return result;
}

TEST(ChunkEncoderTest, ShortInputsAtLevel9GiveTheKnownStreams) {
  // Compressed although longer than the input: the stream fits the area.
  const Encoded abc = Encode("abc", 9);
  EXPECT_EQ(abc.chunk.kind, EncodedChunk::kCompressed);
  // The explicit length, 11 here, is needed because the stream contains zero bytes.
  EXPECT_EQ(abc.output, std::string("\x78\xDA\x4B\x4C\x4A\x06\x00\x02\x4D\x01\x27", 11));
  const Encoded hello = Encode("hello", 9);
  EXPECT_EQ(hello.output, std::string("\x78\xDA\xCB\x48\xCD\xC9\xC9\x07\x00\x06\x2C\x02\x15", 13));
}

struct StoredCase {
  const char* name;
  std::string input;
  int level;
  EncodedChunk::Kind kind;
};

class ChunkKindTest : public testing::TestWithParam<StoredCase> {};

// What decides is whether the stream fits into kChunkSize bytes, not whether it is shorter than
// the input. A thousand incompressible bytes grow a little and still count as compressed, while a
// full chunk of such data has no room to grow and is stored.
TEST_P(ChunkKindTest, StoredExactlyWhenTheStreamDoesNotFit) {
  const StoredCase& c = GetParam();
  const Encoded encoded = Encode(c.input, c.level);
  ASSERT_EQ(encoded.chunk.kind, c.kind);
  if (c.kind == EncodedChunk::kStored) {
    EXPECT_EQ(encoded.chunk.length, -static_cast<int32_t>(c.input.size()));
    return;
  }
  ASSERT_GT(encoded.chunk.length, 0);
  ASSERT_LE(encoded.chunk.length, kChunkSize);
  std::string inflated(kChunkSize, '\0');
  // uncompress takes the room available in size and leaves the inflated length there, so the
  // comparison below cuts the buffer to it.
  uLongf size = kChunkSize;
  ASSERT_EQ(
      uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                 reinterpret_cast<const Bytef*>(encoded.output.data()), encoded.output.size()),
      Z_OK);
  EXPECT_EQ(inflated.substr(0, size), c.input);
}

// Level 0 makes zlib wrap the bytes without shrinking them: "abc" still fits, a full chunk does
// not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChunkKindTest,
    testing::Values(StoredCase{"IncompressibleFullChunk", Incompressible(kChunkSize, 1), 9,
                               EncodedChunk::kStored},
                    StoredCase{"IncompressibleFullChunkFastest", Incompressible(kChunkSize, 2), 1,
                               EncodedChunk::kStored},
                    StoredCase{"FullChunkAtLevel0", std::string(kChunkSize, 'x'), 0,
                               EncodedChunk::kStored},
                    StoredCase{"ShortChunkAtLevel0", "abc", 0, EncodedChunk::kCompressed},
                    StoredCase{"IncompressibleShortChunk", Incompressible(1000, 1), 9,
                               EncodedChunk::kCompressed},
                    StoredCase{"RepetitiveFullChunk", std::string(kChunkSize, 'x'), -1,
                               EncodedChunk::kCompressed},
                    StoredCase{"OneByte", "z", 9, EncodedChunk::kCompressed}),
    [](const testing::TestParamInfo<StoredCase>& info) { return info.param.name; });

TEST(ChunkEncoderTest, LevelsMapAndUnknownLevelIsRefused) {
  EXPECT_EQ(ChunkZlibLevel(clFastest), 1);
  EXPECT_EQ(ChunkZlibLevel(clNone), 0);
  EXPECT_EQ(ChunkZlibLevel(clDefault), -1);
  EXPECT_EQ(ChunkZlibLevel(clMax), 9);
  // The value returned for an unknown level is not checked itself, only that encoding with it
  // gives kError.
  const int refused = ChunkZlibLevel(static_cast<TCompressionLevel>(4));
  EXPECT_EQ(Encode("abc", refused).chunk.kind, EncodedChunk::kError);
}

}  // namespace
}  // namespace engine
