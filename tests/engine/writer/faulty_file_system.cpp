/*
 * Wraps another file system and makes chosen operations fail or fall short. The faults set through
 * the header's setters are stored under the form of the path that Key gives, so lookups here must
 * use the same form. Open first settles the faults that throw, then hands the remaining limits to
 * a FaultyStream around the base stream, which cuts reads and writes as they happen.
 */
#include "faulty_file_system.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/paths.h"

namespace testing_archive {
namespace {

// Forwards to a real stream, cutting writes at a shared budget and reads at
// a limit.
class FaultyStream final : public platform::FileStream {
 public:
  // A null budget leaves writes uncut, and a negative read_limit does the same for reads.
  FaultyStream(std::unique_ptr<platform::FileStream> base, std::shared_ptr<int64_t> budget,
               int64_t read_limit)
      : base_(std::move(base)), budget_(std::move(budget)), read_left_(read_limit) {}

  int64_t Read(void* buffer, int64_t count) override {
    if (read_left_ >= 0) count = std::min(count, read_left_);
    const int64_t n = count > 0 ? base_->Read(buffer, count) : 0;
    if (read_left_ >= 0) read_left_ -= n;
    return n;
  }
  int64_t Write(const void* buffer, int64_t count) override {
    // The counter is shared between streams: with 100 bytes left, a write of 60 on one and then 60
    // on another take 60 and 40. Only what base_ accepted is charged.
    if (budget_) count = std::min(count, *budget_);
    const int64_t n = count > 0 ? base_->Write(buffer, count) : 0;
    if (budget_) *budget_ -= n;
    return n;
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
  std::shared_ptr<int64_t> budget_;
  int64_t read_left_;
};

}  // namespace

// Expanding before folding gives relative and differently cased spellings one key. Only ASCII
// letters are folded.
std::string FaultyFileSystem::Key(const std::string& path) {
  return platform::AsciiLowerCase(base_.ExpandFileName(path));
}

std::unique_ptr<platform::FileStream> FaultyFileSystem::Open(const std::string& path,
                                                             platform::OpenMode mode) {
  const std::string key = Key(path);
  if (mode == platform::OpenMode::kRead) {
    // Counted before the check, so a refused opening counts too, as do those made before the fault
    // was set. With nth 2, count 1 passes and count 2 throws.
    const int count = ++opens_[key];
    const auto fail = fail_open_read_.find(key);
    if (fail != fail_open_read_.end() && count >= fail->second) {
      throw platform::EFOpenError(path);
    }
  } else {
    for (const std::string& prefix : fail_create_) {
      if (key.rfind(prefix, 0) == 0) throw platform::EFCreateError(path);
    }
  }
  // The limit is copied into each stream, so every opening starts again with the full allowance;
  // -1 means no limit.
  const auto limit = read_limit_.find(key);
  const int64_t read_limit = limit != read_limit_.end() ? limit->second : -1;
  const bool writing = mode != platform::OpenMode::kRead;
  return std::make_unique<FaultyStream>(base_.Open(path, mode),
                                        writing ? write_budget_ : nullptr, read_limit);
}

platform::Status FaultyFileSystem::ReplaceFile(const std::string& from, const std::string& to) {
  if (fail_replace_) return platform::Status::Error(platform::kErrorAccessDenied, "refused");
  return base_.ReplaceFile(from, to);
}

std::string FaultyFileSystem::CreateTempFile(const std::string& dir, const std::string& prefix) {
  for (const std::string& fail : fail_create_) {
    if (Key(dir + prefix).rfind(fail, 0) == 0) return "";
  }
  std::string name = base_.CreateTempFile(dir, prefix);
  // Refused or failed requests return an empty name and are not recorded.
  if (!name.empty()) temp_files_.push_back(name);
  return name;
}

}  // namespace testing_archive
