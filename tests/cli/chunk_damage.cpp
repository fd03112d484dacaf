/*
 * Flips one bit at the end of an entry's first chunk, after checking the offsets against the
 * volume's size.
 */
#include "chunk_damage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace bck_test {

void SpoilFirstChunkCheckValue(test_support::TestDrives& drives, const std::string& volume,
                               const std::string& stored_name) {
  std::string bytes = drives.ReadFile(volume);
  const size_t entry = bytes.find(stored_name);
  // A failed ASSERT returns from here only; the calling test goes on.
  ASSERT_NE(entry, std::string::npos) << stored_name << " is not on " << volume;
  // Past the 4-byte date and 4-byte magic.
  const size_t length_at = entry + stored_name.size() + 4 + 4;
  ASSERT_LE(length_at + 4, bytes.size());
  int32_t length = 0;
  std::memcpy(&length, bytes.data() + length_at, 4);
  ASSERT_GT(length, 0);
  ASSERT_LE(length_at + 4 + static_cast<size_t>(length), bytes.size());
  bytes[length_at + 4 + static_cast<size_t>(length) - 1] ^= 0x10;
  drives.WriteFile(volume, bytes);
}

}  // namespace bck_test
