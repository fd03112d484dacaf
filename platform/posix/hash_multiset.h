// A multiset of 64-bit hashes in a flat table of 8 bytes a slot: how many
// names of a folder have each hash, so that a folder of many names is told
// whether one of them may be a given name for a few bytes a name.
//
// A slot keeps the top 56 bits of a hash and a count of up to 255; two
// hashes that agree in those bits count as one, and a count that reached
// 255 stays there. Either way, as long as only hashes added are removed, a
// hash may be said to be in the set when it no longer is (the caller then
// looks and finds nothing), never the other way round.
#ifndef VASTOR_PLATFORM_POSIX_HASH_MULTISET_H_
#define VASTOR_PLATFORM_POSIX_HASH_MULTISET_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::posix {

class HashMultiset {
 public:
  void Add(uint64_t hash);
  // Takes away one count of hash; nothing when it is not in the set.
  void Remove(uint64_t hash);
  bool Contains(uint64_t hash) const;
  // Empties the set and gives its memory back.
  void Clear();

  // Distinct hashes held.
  size_t size() const { return filled_; }

 private:
  // The slot that holds hash, or the empty one where it would go.
  size_t Locate(uint64_t hash) const;
  size_t Home(uint64_t slot) const;
  void Grow();

  std::vector<uint64_t> slots_;  // a power of two of them, or none; 0 is empty
  size_t filled_ = 0;
};

}  // namespace platform::posix

#endif  // VASTOR_PLATFORM_POSIX_HASH_MULTISET_H_
