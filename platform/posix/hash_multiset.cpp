#include "platform/posix/hash_multiset.h"

namespace platform::posix {
namespace {

constexpr uint64_t kCountBits = 8;
constexpr uint64_t kCountMask = (uint64_t{1} << kCountBits) - 1;
constexpr size_t kFirstSlots = 16;

// The part of hash a slot keeps, with no count.
uint64_t KeyOf(uint64_t hash) { return hash & ~kCountMask; }

}  // namespace

size_t HashMultiset::Home(uint64_t slot) const {
  // The hash's top bits pick the place; its low ones are the count's.
  return static_cast<size_t>(slot >> kCountBits) & (slots_.size() - 1);
}

size_t HashMultiset::Locate(uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  size_t at = Home(hash);
  while (slots_[at] != 0 && KeyOf(slots_[at]) != KeyOf(hash)) at = (at + 1) & mask;
  return at;
}

void HashMultiset::Add(uint64_t hash) {
  // At most three quarters full, so that a look stops within a few slots.
  if ((filled_ + 1) * 4 > slots_.size() * 3) Grow();
  uint64_t& slot = slots_[Locate(hash)];
  if (slot == 0) {
    slot = KeyOf(hash) | 1;
    ++filled_;
  } else if ((slot & kCountMask) != kCountMask) {
    ++slot;
  }
}

void HashMultiset::Remove(uint64_t hash) {
  if (slots_.empty()) return;
  size_t hole = Locate(hash);
  uint64_t& slot = slots_[hole];
  if (slot == 0 || (slot & kCountMask) == kCountMask) return;
  if ((slot & kCountMask) > 1) {
    --slot;
    return;
  }
  // The slot empties: the ones after it that would have stood in it or
  // before it move back, so that no look stops short of them.
  slot = 0;
  --filled_;
  const size_t mask = slots_.size() - 1;
  for (size_t at = (hole + 1) & mask; slots_[at] != 0; at = (at + 1) & mask) {
    if (((at - Home(slots_[at])) & mask) >= ((at - hole) & mask)) {
      slots_[hole] = slots_[at];
      slots_[at] = 0;
      hole = at;
    }
  }
}

bool HashMultiset::Contains(uint64_t hash) const {
  return !slots_.empty() && slots_[Locate(hash)] != 0;
}

void HashMultiset::Clear() {
  slots_ = {};
  filled_ = 0;
}

void HashMultiset::Grow() {
  std::vector<uint64_t> old = std::move(slots_);
  slots_.assign(old.empty() ? kFirstSlots : old.size() * 2, 0);
  for (const uint64_t slot : old) {
    if (slot != 0) slots_[Locate(slot)] = slot;
  }
}

}  // namespace platform::posix
