#include "platform/name_hash.h"

#include <atomic>
#include <chrono>
#include <cstring>

namespace platform {
namespace {

// The finaliser of splitmix64: a bijection that spreads every input bit
// over the whole word.
uint64_t Mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9u;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBu;
  x ^= x >> 31;
  return x;
}

}  // namespace

uint64_t NameHash(std::string_view name, uint64_t seed) {
  uint64_t hash = Mix(seed ^ name.size());
  size_t at = 0;
  for (; at + 8 <= name.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, name.data() + at, 8);
    hash = Mix(hash ^ word);
  }
  uint64_t tail = 0;
  if (at < name.size()) std::memcpy(&tail, name.data() + at, name.size() - at);
  return Mix(hash ^ tail ^ 0x9E3779B97F4A7C15u);
}

uint64_t FreshHashSeed() {
  // The clock and where the program was loaded differ from run to run; the
  // count keeps two tables of one run apart.
  static std::atomic<uint64_t> drawn{0};
  const auto now =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return Mix(Mix(now) ^ (drawn.fetch_add(1) + reinterpret_cast<uintptr_t>(&drawn)));
}

}  // namespace platform
