/*
 * Throws for paths listed as failing and hands out writable streams wrapped in one that counts
 * bytes against a limit; both settings are read at each open, so a test makes them first.
 */
#include "tests/engine/reader/faulty_fs.h"

#include <algorithm>

namespace testing_support {
namespace {

// Forwards to a file stream and stops taking bytes at a limit.
class LimitedStream final : public platform::FileStream {
 public:
  LimitedStream(std::unique_ptr<platform::FileStream> base, int64_t limit)
      : base_(std::move(base)), limit_(limit) {}
  int64_t Read(void* b, int64_t n) override { return base_->Read(b, n); }
  int64_t Write(const void* b, int64_t n) override {
    // Past the limit the caller gets a short count, not an exception: with a limit of 10, writes
    // of 8 bytes return 8, 2, then 0 if the base takes all it is given. Seeking back frees no
    // room.
    const int64_t taken = base_->Write(b, std::min(n, limit_ - written_));
    written_ += taken;
    return taken;
  }
  int64_t Seek(int64_t o, platform::SeekOrigin origin) override { return base_->Seek(o, origin); }
  int32_t GetDate() override { return base_->GetDate(); }
  bool SetDate(int32_t d) override { return base_->SetDate(d); }
  const std::string& FileName() const override { return base_->FileName(); }

 private:
  std::unique_ptr<platform::FileStream> base_;
  int64_t limit_;
  int64_t written_ = 0;
};

}  // namespace

std::unique_ptr<platform::FileStream> FaultyFs::Open(const std::string& path,
                                                     platform::OpenMode mode) {
  // Checked before the base is called, so a failing create leaves no file behind.
  if (std::find(failing_.begin(), failing_.end(), path) != failing_.end()) {
    if (mode == platform::OpenMode::kCreate) throw platform::EFCreateError(path);
    throw platform::EFOpenError(path);
  }
  auto stream = base_.Open(path, mode);
  if (mode == platform::OpenMode::kRead) return stream;
  return std::make_unique<LimitedStream>(std::move(stream), write_limit_);
}

}  // namespace testing_support
