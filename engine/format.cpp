/*
 * Converts between values and the archive's bytes, texts and volume names, keeping no state
 * between calls. Text that does not parse is reported through the result, as -1 or 0, not by an
 * exception. Both VolumeFileName forms end in the same extension change.
 */
#include "engine/format.h"

#include <cstdio>
#include <cstring>

#include "platform/paths.h"

namespace engine {

BlockKind ProbeBlockMagic(const uint8_t magic[4]) {
  if (std::memcmp(magic, kCurrentMagic, 4) == 0) return BlockKind::kCurrent;
  if (std::memcmp(magic, kLegacyMagic, 4) == 0) return BlockKind::kLegacy;
  return BlockKind::kUnknown;
}

std::string VolumeFileName(const std::string& first, int number) {
  if (number <= 1) return first;
  char digits[8];
  // The remainder keeps three digits, so the buffer suffices: 2 gives "002".
  std::snprintf(digits, sizeof digits, "%03d", number % 1000);
  return VolumeFileName(first, std::string(digits));
}

std::string VolumeFileName(const std::string& volume, const std::string& digits) {
  return platform::ChangeFileExt(volume, "." + digits);
}

Continuation ParseContinuation(std::string_view text) {
  Continuation next;
  // The prefix is skipped by its length alone; its characters are not compared here.
  if (text.size() > kContinuationPrefix.size()) {
    next.digits = std::string(text.substr(kContinuationPrefix.size(), 3));
  }
  if (next.digits.empty()) return next;
  int number = 0;
  for (char c : next.digits) {
    // Leaves number at -1 but keeps the digits: "02x" stays readable there.
    if (c < '0' || c > '9') return next;
    number = number * 10 + (c - '0');
  }
  next.number = number;
  next.exact = text.size() == kContinuationPrefix.size() + 3 && next.digits.size() == 3;
  return next;
}

int FurtherVolumeNumber(const std::string& name) {
  const std::string file = platform::ExtractFileName(name);
  const size_t dot = file.rfind('.');
  // The dot and three characters: "x.002" has size 5 and its dot at 1.
  if (dot == std::string::npos || file.size() - dot != 4) return 0;
  int number = 0;
  for (size_t i = dot + 1; i < file.size(); ++i) {
    if (file[i] < '0' || file[i] > '9') return 0;
    number = number * 10 + (file[i] - '0');
  }
  return number >= 2 ? number : 0;
}

void WriteInt32(platform::Stream& stream, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                            static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  stream.WriteBuffer(bytes, 4);
}

int32_t Int32At(const uint8_t* b) {
  // Widening to unsigned first keeps a top byte of 0x80 or more from being shifted into a signed
  // int's sign bit.
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 |
                              static_cast<uint32_t>(b[3]) << 24);
}

}  // namespace engine
