#include "tests/support/incompressible.h"

#include <random>

namespace test_support {

std::string Incompressible(size_t size, uint32_t seed) {
  // mt19937 gives the same sequence everywhere; each byte is the low byte
  // of one draw.
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

}  // namespace test_support
