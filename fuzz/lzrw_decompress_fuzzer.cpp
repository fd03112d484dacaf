// LzrwDecompress against a plain reading of the chunk format: a well-formed
// chunk decodes exactly as the reading says; a malformed one is refused after
// the items before the fault, and nothing is read or written outside the
// chunk and the output area (ASan watches both).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/lzrw1kh/lzrw_decompress.h"
#include "fuzz/sandbox.h"

namespace {

using engine::lzrw1kh::kLzrwBufferSize;

struct Reading {
  std::vector<uint8_t> output;
  bool well_formed = true;
};

// The chunk decoded item by item; stops before the first item (or control
// word) that does not lie wholly in the chunk, a copy that reaches before
// the output's start, or output beyond the area.
Reading Read(const uint8_t* chunk, size_t length) {
  Reading r;
  if (length < 1 || length > static_cast<size_t>(kLzrwBufferSize)) {
    r.well_formed = false;
    return r;
  }
  if (chunk[0] == 0x80) {
    r.output.assign(chunk + 1, chunk + length);
    return r;
  }
  if (length < 4) return r;
  size_t x = 3;
  unsigned control = chunk[1] << 8 | chunk[2];
  int bits = 16;
  auto& out = r.output;
  while (x < length) {
    if (bits == 0) {
      if (x + 2 >= length) return r.well_formed = false, r;
      control = chunk[x] << 8 | chunk[x + 1];
      x += 2;
      bits = 16;
    }
    if ((control & 0x8000) == 0) {
      if (out.size() + 1 > static_cast<size_t>(kLzrwBufferSize)) return r.well_formed = false, r;
      out.push_back(chunk[x++]);
    } else {
      if (x + 2 > length) return r.well_formed = false, r;
      const size_t offset = chunk[x] * 16u + (chunk[x + 1] >> 4);
      if (offset == 0) {
        if (x + 4 > length) return r.well_formed = false, r;
        const size_t count = (chunk[x + 1] * 256u + chunk[x + 2]) + 16;
        if (out.size() + count > static_cast<size_t>(kLzrwBufferSize)) {
          return r.well_formed = false, r;
        }
        out.insert(out.end(), count, chunk[x + 3]);
        x += 4;
      } else {
        const size_t count = (chunk[x + 1] & 0x0F) + 3u;
        if (offset > out.size() || out.size() + count > static_cast<size_t>(kLzrwBufferSize)) {
          return r.well_formed = false, r;
        }
        for (size_t k = 0; k < count; ++k) out.push_back(out[out.size() - offset]);
        x += 2;
      }
    }
    control = (control << 1) & 0xFFFF;
    --bits;
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFF) return -1;
  // An area of exactly the decoder's size, so that ASan sees a write past it.
  const auto output = std::make_unique<uint8_t[]>(kLzrwBufferSize);
  const engine::lzrw1kh::LzrwResult result =
      engine::lzrw1kh::LzrwDecompress(data, output.get(), static_cast<uint16_t>(size));
  const Reading expected = Read(data, size);
  if (result.ok != expected.well_formed) {
    fuzz::Fail(expected.well_formed ? "a well-formed chunk was refused"
                                    : "a malformed chunk was accepted");
  }
  if (result.produced != expected.output.size()) fuzz::Fail("the output's length differs");
  if (!expected.output.empty() &&
      std::memcmp(output.get(), expected.output.data(), expected.output.size()) != 0) {
    fuzz::Fail("the output differs");
  }
  return 0;
}
