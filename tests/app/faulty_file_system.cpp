/*
 * Passes calls on to a base file system and makes the registered ones fail. Open looks up a read
 * limit by full path and takes the current write budget, and wraps the stream in a FaultyStream
 * only if one of them applies. DeleteFile compares the bare file name instead. A stream gets its
 * limits when it is opened, so they must be set before that.
 */
#include "tests/app/faulty_file_system.h"

#include <algorithm>

#include "platform/code_page.h"
#include "platform/paths.h"

namespace app_test {
namespace {

// Forwards to a stream and fails its reads or writes past a limit.
class FaultyStream final : public platform::FileStream {
 public:
  // A null write_budget means unlimited writes and a negative read_limit unlimited reads.
  FaultyStream(std::unique_ptr<platform::FileStream> base, std::shared_ptr<int64_t> write_budget,
               int64_t read_limit)
      : base_(std::move(base)), write_budget_(std::move(write_budget)), read_left_(read_limit) {}

  int64_t Read(void* buffer, int64_t count) override {
    // With 5 bytes left, a read of 8 delivers 5 and the next one 0, without asking the base.
    // Seeking back does not restore the allowance.
    if (read_left_ >= 0) count = std::min(count, read_left_);
    const int64_t read = count > 0 ? base_->Read(buffer, count) : 0;
    if (read_left_ >= 0) read_left_ -= read;
    return read;
  }
  int64_t Write(const void* buffer, int64_t count) override {
    // The budget is shared between streams: of 10 bytes, if one file takes 7, a write of 5 to
    // another stores 3 and returns 3.
    if (write_budget_ != nullptr) count = std::min(count, *write_budget_);
    const int64_t written = count > 0 ? base_->Write(buffer, count) : 0;
    if (write_budget_ != nullptr) *write_budget_ -= written;
    return written;
  }
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) override {
    return base_->Seek(offset, origin);
  }
  int64_t Size() override { return base_->Size(); }
  int32_t GetDate() override { return base_->GetDate(); }
  bool SetDate(int32_t fat_date) override { return base_->SetDate(fat_date); }
  const std::string& FileName() const override { return base_->FileName(); }

 private:
  std::unique_ptr<platform::FileStream> base_;
  // Shared with the file system; a later LimitWrites makes a new counter and leaves streams
  // already open on the old one.
  std::shared_ptr<int64_t> write_budget_;
  int64_t read_left_;
};

}  // namespace

// Expanding and upper-casing let different spellings of one path find the same entry.
std::string FaultyFileSystem::Key(const std::string& path) {
  return platform::CodePage::Current().UpperCase(base_.ExpandFileName(path));
}

// Takes a bare name: DeleteFile strips the directory before it looks here, so an entry with a path
// would not match.
void FaultyFileSystem::FailDelete(const std::string& name) {
  undeletable_.insert(platform::CodePage::Current().UpperCase(name));
}

void FaultyFileSystem::FailReadsAfter(const std::string& path, int64_t bytes) {
  read_limits_[Key(path)] = bytes;
}

std::unique_ptr<platform::FileStream> FaultyFileSystem::Open(const std::string& path,
                                                             platform::OpenMode mode) {
  std::unique_ptr<platform::FileStream> stream = base_.Open(path, mode);
  const auto limit = read_limits_.find(Key(path));
  // -1 stands for no limit, because 0 is a real one that fails the first read.
  const int64_t read_limit = limit != read_limits_.end() ? limit->second : -1;
  std::shared_ptr<int64_t> budget = mode == platform::OpenMode::kRead ? nullptr : write_budget_;
  if (read_limit < 0 && budget == nullptr) return stream;
  return std::make_unique<FaultyStream>(std::move(stream), std::move(budget), read_limit);
}

platform::Status FaultyFileSystem::DeleteFile(const std::string& path) {
  const std::string name = platform::CodePage::Current().UpperCase(platform::ExtractFileName(path));
  if (undeletable_.count(name) != 0) {
    return platform::Status::Error(platform::kErrorAccessDenied, "access denied");
  }
  return base_.DeleteFile(path);
}

}  // namespace app_test
