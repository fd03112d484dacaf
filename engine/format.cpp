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
  char extension[8];
  std::snprintf(extension, sizeof extension, ".%03d", number % 1000);
  return platform::ChangeFileExt(first, extension);
}

int FurtherVolumeNumber(const std::string& name) {
  const std::string file = platform::ExtractFileName(name);
  const size_t dot = file.rfind('.');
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

int32_t ReadInt32(platform::Stream& stream) {
  uint8_t b[4];
  stream.ReadBuffer(b, 4);
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 |
                              static_cast<uint32_t>(b[3]) << 24);
}

}  // namespace engine
