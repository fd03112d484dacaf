// Start-up and shut-down of the LZRW1-KH module: the module keeps the
// 8,192-byte hash table of LZRW1-KH compression (4,096 entries of 16 bits)
// for the life of the program. Decoding does not use it; the table is
// reserved at start so that a program that cannot have it does not start.
// Programs call Initialize first thing in main and Finalize at the end
// (ScopedModule does both).
#ifndef VASTOR_ENGINE_LZRW1KH_LZRW1KH_MODULE_H_
#define VASTOR_ENGINE_LZRW1KH_LZRW1KH_MODULE_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/errors.h"

namespace engine::lzrw1kh {

inline constexpr std::size_t kHashTableBytes = 4096 * sizeof(uint16_t);

// "LZRW1KH : no memory for HASH table".
class ELzrw1KHCompressor : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// Where the table comes from; tests give an allocator that fails.
struct TableAllocator {
  void* (*allocate)(std::size_t bytes) = std::malloc;
  void (*release)(void* address) = std::free;
};

// Reserves the table unless it is reserved already; raises
// ELzrw1KHCompressor when it cannot.
void Initialize(TableAllocator allocator = {});
// Releases the table if it was reserved.
void Finalize();
bool TableReserved();

// Initialize for the lifetime of a scope (a program's main).
class ScopedModule {
 public:
  explicit ScopedModule(TableAllocator allocator = {}) { Initialize(allocator); }
  ~ScopedModule() { Finalize(); }
  ScopedModule(const ScopedModule&) = delete;
  ScopedModule& operator=(const ScopedModule&) = delete;
};

}  // namespace engine::lzrw1kh

#endif  // VASTOR_ENGINE_LZRW1KH_LZRW1KH_MODULE_H_
