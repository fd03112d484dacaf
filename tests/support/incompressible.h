// Bytes that no compression level makes smaller.
#ifndef VASTOR_TESTS_SUPPORT_INCOMPRESSIBLE_H_
#define VASTOR_TESTS_SUPPORT_INCOMPRESSIBLE_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace test_support {

// size pseudo-random bytes, the same for the same seed on every host, so
// that archives made of them can be compared byte for byte.
std::string Incompressible(size_t size, uint32_t seed);

}  // namespace test_support

#endif  // VASTOR_TESTS_SUPPORT_INCOMPRESSIBLE_H_
