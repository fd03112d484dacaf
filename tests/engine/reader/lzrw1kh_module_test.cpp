/*
 * Checks that the module's hash table is reserved once, released once and absent after a failed
 * allocation. Callbacks that count their calls are handed to the module to observe this. The table
 * outlasts a single call, so the fixture finalizes around each test.
 */
#include "engine/lzrw1kh/lzrw1kh_module.h"

#include <gtest/gtest.h>

namespace {

using namespace engine::lzrw1kh;

int g_allocations = 0;
int g_releases = 0;
std::size_t g_requested = 0;

void* CountingAllocate(std::size_t bytes) {
  ++g_allocations;
  g_requested = bytes;
  return std::malloc(bytes);
}
void CountingRelease(void* address) {
  ++g_releases;
  std::free(address);
}
void* FailingAllocate(std::size_t) { return nullptr; }

class Lzrw1khModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    // Comes before the counters are cleared, because releasing a leftover table may itself call
    // CountingRelease.
    Finalize();
    g_allocations = g_releases = 0;
    g_requested = 0;
  }
  void TearDown() override { Finalize(); }
};

TEST_F(Lzrw1khModuleTest, ReservesTheTableOnceAndReleasesIt) {
  Initialize({CountingAllocate, CountingRelease});
  Initialize({CountingAllocate, CountingRelease});
  EXPECT_TRUE(TableReserved());
  EXPECT_EQ(g_allocations, 1);
  EXPECT_EQ(g_requested, 8192u);
  Finalize();
  Finalize();
  EXPECT_FALSE(TableReserved());
  EXPECT_EQ(g_releases, 1);
}

TEST_F(Lzrw1khModuleTest, NoMemoryRaisesTheModulesException) {
  try {
    Initialize({FailingAllocate, CountingRelease});
    FAIL() << "no exception";
  } catch (const platform::Exception& e) {
    // The catch takes the base class, so this cast is what proves the module's own type was
    // thrown.
    EXPECT_NE(dynamic_cast<const ELzrw1KHCompressor*>(&e), nullptr);
    EXPECT_STREQ(e.what(), "LZRW1KH : no memory for HASH table");
  }
  EXPECT_FALSE(TableReserved());
  // With no table reserved, this must not call the release callback.
  Finalize();
  EXPECT_EQ(g_releases, 0);
}

TEST_F(Lzrw1khModuleTest, ScopedModuleHoldsTheTableForItsScope) {
  {
    ScopedModule module({CountingAllocate, CountingRelease});
    EXPECT_TRUE(TableReserved());
  }
  EXPECT_FALSE(TableReserved());
  EXPECT_EQ(g_releases, 1);
}

}  // namespace
