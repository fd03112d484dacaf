// LZRW1-KH chunk decoder, for the legacy "ECS" data blocks.
//
// A chunk starts with a flag byte: 0x80 means the rest of the chunk is the
// data as it is; any other value means compressed items follow, described by
// 16-bit control words (most significant byte first, one bit per item, bit 15
// first) placed before every group of sixteen items. A clear bit is a literal
// byte; a set bit is a copy (2 bytes: 12-bit offset back into this chunk's
// output, 4-bit length - 3) or, when the offset is 0, a run (4 bytes: 0, a
// 12-bit count - 16, the byte to repeat).
#ifndef VASTOR_ENGINE_LZRW1KH_LZRW_DECOMPRESS_H_
#define VASTOR_ENGINE_LZRW1KH_LZRW_DECOMPRESS_H_

#include <cstdint>

namespace engine::lzrw1kh {

// The size of the areas a chunk is read into and decoded into.
inline constexpr int kLzrwBufferSize = 32783;

struct LzrwResult {
  // Bytes now at the start of the output area: the whole chunk's data, or
  // what was decoded before the fault of a malformed chunk.
  uint16_t produced = 0;
  // False for a malformed chunk: a length outside 1..kLzrwBufferSize, an
  // item or control word that does not lie wholly inside the chunk, a copy
  // that reaches back before the chunk's first output byte, or output that
  // would not fit the output area. Decoding stops before such an item.
  bool ok = true;
};

// Decodes the length bytes of chunk into output, which holds
// kLzrwBufferSize bytes. Never reads outside the chunk nor writes outside the
// output area; keeps no state between calls.
LzrwResult LzrwDecompress(const uint8_t* chunk, uint8_t* output, uint16_t length);

}  // namespace engine::lzrw1kh

#endif  // VASTOR_ENGINE_LZRW1KH_LZRW_DECOMPRESS_H_
