// ExtractFileData on one data block of either kind (the input, from its
// magic on), written into a file-like target and then passed over. Besides
// ASan and UBSan: only the engine's exceptions leave it; the output is
// bounded by the input (at most one chunk's data per chunk read); BytesDone
// counts exactly what was written; passing over writes nothing and changes
// no counter. The target keeps no data, so that its own memory stays flat.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/backup_file.h"
#include "engine/format.h"
#include "fuzz/sandbox.h"
#include "platform/errors.h"

namespace {

// A file stream that counts what it is given and keeps nothing.
class CountingTarget final : public platform::FileStream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t count) override {
    written += count;
    return count;
  }
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) override {
    return origin == platform::SeekOrigin::kCurrent && offset == 0 ? written : -1;
  }
  int64_t Size() override { return written; }
  int32_t GetDate() override { return -1; }
  bool SetDate(int32_t) override { return true; }
  const std::string& FileName() const override { return name_; }

  int64_t written = 0;

 private:
  const std::string name_ = "C:\\target";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const platform::Services services = fuzz::Sandbox::Get().drives().services();
  engine::TBackupFile bf(nullptr, &services);
  int events = 0;
  bf.SetOnProgress(
      [&events](platform::TObject*, const std::string&, engine::TPercentage, bool&) { ++events; });

  platform::MemoryStream source(std::vector<uint8_t>(data, data + size));
  CountingTarget target;
  bf.SetContinueFlag(true);
  try {
    bf.ExtractFileData(source, &target, true);
  } catch (const platform::Exception&) {
  }
  // Every chunk costs at least its 4-byte length and yields at most one
  // legacy buffer of data; one progress event per chunk, and one more after
  // a current block's terminator.
  const int64_t chunks = static_cast<int64_t>(size) / 4;
  if (target.written > chunks * engine::kLegacyChunkSize) fuzz::Fail("output beyond the input");
  if (events > chunks + 1) fuzz::Fail("more progress events than chunks");
  if (bf.BytesDone() != target.written) fuzz::Fail("BytesDone differs from the output");

  platform::MemoryStream again(std::vector<uint8_t>(data, data + size));
  const int32_t done = bf.BytesDone();
  bf.SetContinueFlag(true);
  try {
    bf.ExtractFileData(again, nullptr, false);
  } catch (const platform::Exception&) {
  }
  if (bf.BytesDone() != done) fuzz::Fail("passing over a block changed BytesDone");
  return 0;
}
