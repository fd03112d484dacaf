// An LZRW1-KH encoder for building legacy test archives (the program never
// writes this format). Greedy: a run item for 16 or more equal bytes, else the
// longest copy (3 to 18 bytes, up to 4,095 back) that a 3-byte hash finds,
// else a literal.
#ifndef VASTOR_TESTS_ENGINE_READER_LZRW_TEST_ENCODER_H_
#define VASTOR_TESTS_ENGINE_READER_LZRW_TEST_ENCODER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_support {

using Bytes = std::vector<uint8_t>;

struct LzrwItemCounts {
  int literals = 0;
  int copies = 0;
  int runs = 0;
};

// A compressed chunk (flag 0x00) of data, which must decode to at most
// 32,783 bytes; counts, when given, receives the items used.
Bytes LzrwCompressChunk(const Bytes& data, LzrwItemCounts* counts = nullptr);
// A stored chunk (flag 0x80) of data (at most 32,782 bytes).
Bytes LzrwStoredChunk(const Bytes& data);
// The smaller of the two.
Bytes LzrwEncodeChunk(const Bytes& data);

// A legacy data block: the magic "ECS\0", the remainder, then each chunk with
// its int32 length.
Bytes LegacyBlock(const std::vector<Bytes>& chunks);
// A legacy block of data cut into pieces of piece_size bytes, each encoded by
// LzrwEncodeChunk.
Bytes LegacyBlockOf(const Bytes& data, size_t piece_size = 32000);

}  // namespace testing_support

#endif  // VASTOR_TESTS_ENGINE_READER_LZRW_TEST_ENCODER_H_
