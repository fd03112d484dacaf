// The counts of hashes kept for a folder's names: whatever the order of
// additions and removals, and however the hashes crowd into one part of
// the table, a hash added and not yet removed as often is always found.
#include "platform/posix/hash_multiset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/name_hash.h"

namespace {

using platform::posix::HashMultiset;

// Hashes whose places in a table of any size up to 2^32 slots fall in a
// run of seven: from the first slot on, or from the last back (a run that
// wraps round). Their top bits keep them apart.
uint64_t AtTheStart(uint64_t i) { return (i << 40) | ((i % 7) << 8); }
uint64_t AtTheEnd(uint64_t i) { return (i << 40) | ((0xFFFFFFFFu - i % 7) << 8); }
uint64_t Spread(uint64_t i) { return platform::NameHash("name" + std::to_string(i) + ".db", 5); }

TEST(HashMultisetTest, CountsAsAMapOfCountsWould) {
  const struct {
    const char* name;
    uint64_t (*hash)(uint64_t);
    uint64_t pool;
  } kCases[] = {
      {"crowded at the start", AtTheStart, 300},
      {"crowded round the end", AtTheEnd, 300},
      {"spread", Spread, 5000},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(7);
    HashMultiset set;
    std::map<uint64_t, int> counts;
    // More additions than removals at first, then the other way round, so
    // that the table grows and then empties.
    for (int step = 0; step < 40000; ++step) {
      const uint64_t hash = c.hash(random() % c.pool);
      const bool add = random() % 10 < (step < 20000 ? 7u : 3u);
      if (add) {
        set.Add(hash);
        ++counts[hash];
      } else if (counts[hash] > 0) {
        set.Remove(hash);
        --counts[hash];
      }
      if (step % 997 != 0) continue;
      size_t held = 0;
      for (uint64_t i = 0; i < c.pool; ++i) {
        const uint64_t h = c.hash(i);
        const bool in = counts.count(h) != 0 && counts[h] > 0;
        held += in ? 1 : 0;
        ASSERT_EQ(set.Contains(h), in) << "step " << step << ", hash " << i;
      }
      ASSERT_EQ(set.size(), held) << "step " << step;
    }
  }
}

// A hash counted 255 times stays for good; one counted less goes with its
// last removal.
TEST(HashMultisetTest, ACountThatReachedItsMostStays) {
  for (const int times : {1, 254, 255, 300}) {
    SCOPED_TRACE(times);
    HashMultiset set;
    const uint64_t hash = Spread(1);
    for (int i = 0; i < times; ++i) set.Add(hash);
    set.Add(Spread(2));
    for (int i = 0; i < times; ++i) set.Remove(hash);
    EXPECT_EQ(set.Contains(hash), times >= 255);
    EXPECT_TRUE(set.Contains(Spread(2)));
  }
}

TEST(HashMultisetTest, RemovingWhatIsNotThereOrClearingLeavesNothingBehind) {
  HashMultiset set;
  set.Remove(Spread(1));
  EXPECT_FALSE(set.Contains(Spread(1)));
  for (uint64_t i = 0; i < 100; ++i) set.Add(Spread(i));
  set.Remove(Spread(100));
  EXPECT_EQ(set.size(), 100u);
  set.Clear();
  EXPECT_EQ(set.size(), 0u);
  EXPECT_FALSE(set.Contains(Spread(1)));
  set.Add(Spread(1));
  EXPECT_TRUE(set.Contains(Spread(1)));
}

}  // namespace
