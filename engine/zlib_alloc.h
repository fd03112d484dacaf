// Allocation hooks that zlib streams of the engine use: count × size bytes
// from the program's heap, given back on free.
#ifndef VASTOR_ENGINE_ZLIB_ALLOC_H_
#define VASTOR_ENGINE_ZLIB_ALLOC_H_

#include <zlib.h>

#include <cstdlib>

namespace engine {

inline voidpf ZlibAlloc(voidpf, uInt count, uInt size) {
  return std::malloc(static_cast<size_t>(count) * size);
}
inline void ZlibFree(voidpf, voidpf address) { std::free(address); }

inline void UseEngineAllocator(z_stream& stream) {
  stream.zalloc = ZlibAlloc;
  stream.zfree = ZlibFree;
  stream.opaque = Z_NULL;
}

}  // namespace engine

#endif  // VASTOR_ENGINE_ZLIB_ALLOC_H_
