// A 64-bit hash of a name, for tables that keep a few bytes per name
// instead of the name itself. Two names of a run meet by chance in one hash
// with a chance near n * n / 2^65 for n names (about 3e-9 for 300,000); a
// seed drawn for each table keeps names chosen on purpose, an archive's or
// a folder's, from meeting in it (names that all fall into one place would
// slow a table down).
#ifndef VASTOR_PLATFORM_NAME_HASH_H_
#define VASTOR_PLATFORM_NAME_HASH_H_

#include <cstdint>
#include <string_view>

namespace platform {

using NameHashFunction = uint64_t (*)(std::string_view name, uint64_t seed);

uint64_t NameHash(std::string_view name, uint64_t seed);

// A seed that differs from run to run.
uint64_t FreshHashSeed();

}  // namespace platform

#endif  // VASTOR_PLATFORM_NAME_HASH_H_
