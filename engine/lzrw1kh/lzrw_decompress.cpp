#include "engine/lzrw1kh/lzrw_decompress.h"

#include <cstring>

namespace engine::lzrw1kh {

namespace {
constexpr uint8_t kStoredFlag = 0x80;
constexpr int kItemsPerControlWord = 16;
}  // namespace

LzrwResult LzrwDecompress(const uint8_t* chunk, uint8_t* output, uint16_t length) {
  const int size = length;
  if (size < 1 || size > kLzrwBufferSize) return {0, false};
  if (chunk[0] == kStoredFlag) {
    std::memcpy(output, chunk + 1, static_cast<size_t>(size - 1));
    return {static_cast<uint16_t>(size - 1), true};
  }
  // A compressed chunk shorter than flag, control word and one item holds
  // nothing.
  if (size < 4) return {0, true};

  int x = 3;
  int y = 0;
  unsigned control = static_cast<unsigned>(chunk[1]) << 8 | chunk[2];
  int bits_left = kItemsPerControlWord;
  const auto fault = [&y] { return LzrwResult{static_cast<uint16_t>(y), false}; };

  while (x < size) {
    if (bits_left == 0) {
      // The item after a control word is decoded in any case, so the word
      // must be followed by at least one byte.
      if (x + 2 >= size) return fault();
      control = static_cast<unsigned>(chunk[x]) << 8 | chunk[x + 1];
      x += 2;
      bits_left = kItemsPerControlWord;
    }
    if ((control & 0x8000) == 0) {
      if (y >= kLzrwBufferSize) return fault();
      output[y++] = chunk[x++];
    } else {
      if (x + 2 > size) return fault();
      const int offset = chunk[x] * 16 + (chunk[x + 1] >> 4);
      if (offset == 0) {
        if (x + 4 > size) return fault();
        const int count = (chunk[x + 1] << 8 | chunk[x + 2]) + 16;
        if (count > kLzrwBufferSize - y) return fault();
        std::memset(output + y, chunk[x + 3], static_cast<size_t>(count));
        x += 4;
        y += count;
      } else {
        const int copy_length = (chunk[x + 1] & 0x0F) + 3;
        if (offset > y || copy_length > kLzrwBufferSize - y) return fault();
        // Byte by byte from the lowest up: an offset below the length
        // repeats the last offset bytes.
        for (int k = 0; k < copy_length; ++k) output[y + k] = output[y - offset + k];
        x += 2;
        y += copy_length;
      }
    }
    control = (control << 1) & 0xFFFF;
    --bits_left;
  }
  return {static_cast<uint16_t>(y), true};
}

}  // namespace engine::lzrw1kh
