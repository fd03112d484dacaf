#include "engine/reader/zlib_block_check.h"

#include <array>
#include <cstddef>

namespace engine {
namespace {

constexpr int kMaxBits = 15;

// Bits of a deflate stream, least significant first; reading past the end
// sets failed.
class Bits {
 public:
  Bits(const uint8_t* data, int size) : data_(data), size_(static_cast<size_t>(size)) {}
  unsigned Take(int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i, ++position_) {
      if (position_ / 8 >= size_) {
        failed = true;
        return 0;
      }
      value |= ((data_[position_ / 8] >> (position_ % 8)) & 1u) << i;
    }
    return value;
  }
  bool failed = false;

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// Whether code lengths form a code that zlib accepts fully: not more codes
// of a length than fit, and no room left over (zlib allows room left over
// only for a single code of one bit, which is left to it here as well).
bool Complete(const uint8_t* lengths, int count) {
  std::array<int, kMaxBits + 1> of_length{};
  for (int i = 0; i < count; ++i) ++of_length[lengths[i]];
  int left = 1;
  for (int length = 1; length <= kMaxBits; ++length) {
    left = left * 2 - of_length[length];
    if (left < 0) return false;
  }
  return left == 0;
}

// The canonical code of the code-length alphabet: how many codes of each
// length, and the symbols in code order.
struct LengthCode {
  explicit LengthCode(const uint8_t* lengths) {
    std::array<int, kMaxBits + 1> offset{};
    for (int i = 0; i < 19; ++i) ++count[lengths[i]];
    for (int length = 1; length < kMaxBits; ++length) {
      offset[length + 1] = offset[length] + count[length];
    }
    for (int i = 0; i < 19; ++i) {
      if (lengths[i] != 0) symbols[offset[lengths[i]]++] = i;
    }
  }
  // One symbol from bits; -1 when the bits do not form a code.
  int Decode(Bits& bits) const {
    int code = 0;
    int first = 0;
    int index = 0;
    for (int length = 1; length <= kMaxBits; ++length) {
      code |= static_cast<int>(bits.Take(1));
      if (bits.failed) return -1;
      if (code - count[length] < first) return symbols[index + (code - first)];
      index += count[length];
      first = (first + count[length]) << 1;
      code <<= 1;
    }
    return -1;
  }

  std::array<int, kMaxBits + 1> count{};
  std::array<int, 19> symbols{};
};

}  // namespace

bool IsPlainSingleBlock(const uint8_t* data, int size) {
  if (size < 3) return false;
  Bits bits(data + 2, size - 2);
  const unsigned last = bits.Take(1);
  const unsigned type = bits.Take(2);
  if (bits.failed || last != 1) return false;
  if (type == 0) return true;
  if (type != 2) return false;
  const int literals = static_cast<int>(bits.Take(5)) + 257;
  const int distances = static_cast<int>(bits.Take(5)) + 1;
  const int length_codes = static_cast<int>(bits.Take(4)) + 4;
  if (bits.failed || literals > 286 || distances > 30) return false;
  static constexpr int kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                     11, 4,  12, 3, 13, 2, 14, 1, 15};
  uint8_t code_lengths[19] = {};
  for (int i = 0; i < length_codes; ++i)
    code_lengths[kOrder[i]] = static_cast<uint8_t>(bits.Take(3));
  if (bits.failed || !Complete(code_lengths, 19)) return false;
  const LengthCode code(code_lengths);
  uint8_t lengths[286 + 30] = {};
  const int total = literals + distances;
  for (int n = 0; n < total;) {
    const int symbol = code.Decode(bits);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[n++] = static_cast<uint8_t>(symbol);
      continue;
    }
    int repeat = 0;
    uint8_t value = 0;
    if (symbol == 16) {
      if (n == 0) return false;
      value = lengths[n - 1];
      repeat = 3 + static_cast<int>(bits.Take(2));
    } else if (symbol == 17) {
      repeat = 3 + static_cast<int>(bits.Take(3));
    } else {
      repeat = 11 + static_cast<int>(bits.Take(7));
    }
    if (bits.failed || n + repeat > total) return false;
    while (repeat-- > 0) lengths[n++] = value;
  }
  return lengths[256] != 0 && Complete(lengths, literals) &&
         Complete(lengths + literals, distances);
}

}  // namespace engine
