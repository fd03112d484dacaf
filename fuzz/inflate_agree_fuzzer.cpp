// One compressed chunk (the input) inflated by zlib alone and by the chunk
// inflater that tries the quicker whole-stream decoder first, into Restore's
// output area and into the inspector's one byte larger. Besides ASan and
// UBSan: both give the same bytes, the same length and the same verdict
// (success, end of stream, unused input, zlib's word for the failure), and
// Restore makes the same of both (Sound, or the same flaw); a chunk that
// Restore takes never gives more than 16384 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/format.h"
#include "engine/reader/zlib_chunk_inflater.h"

namespace {

[[noreturn]] void Disagree(const char* what, int capacity) {
  std::fprintf(stderr, "FINDING: the decoders disagree on %s (area of %d bytes)\n", what, capacity);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > static_cast<size_t>(engine::kChunkSize)) return 0;
  static engine::ChunkInflater zlib_only(true);
  static engine::ChunkInflater both;
  static std::vector<uint8_t> zlib_out(engine::kChunkSize + 1);
  static std::vector<uint8_t> both_out(engine::kChunkSize + 1);
  for (const int capacity : {engine::kChunkSize, engine::kChunkSize + 1}) {
    const int length = static_cast<int>(size);
    const engine::InflateResult zlib = zlib_only.Inflate(data, length, zlib_out.data(), capacity);
    const engine::InflateResult quick = both.Inflate(data, length, both_out.data(), capacity);
    if (quick.ok != zlib.ok || quick.error != zlib.error) Disagree("the verdict", capacity);
    if (quick.complete != zlib.complete) Disagree("the stream's end", capacity);
    if (quick.unused_input != zlib.unused_input) Disagree("the unused input", capacity);
    if (quick.produced != zlib.produced) Disagree("the length", capacity);
    if (quick.Sound() != zlib.Sound() || quick.Flaw() != zlib.Flaw()) {
      Disagree("what Restore takes", capacity);
    }
    if (zlib.Sound() && (!zlib.complete || zlib.produced > engine::kChunkSize)) {
      Disagree("a sound chunk's end or length", capacity);
    }
    if (zlib.produced > 0 &&
        std::memcmp(both_out.data(), zlib_out.data(), static_cast<size_t>(zlib.produced)) != 0) {
      Disagree("the output", capacity);
    }
  }
  return 0;
}
