#include "tests/engine/reader/restore_fixture.h"

#include <algorithm>

namespace testing_support {

RestoreFixture::RestoreFixture() : bf_(nullptr, &drives_.services()) { Record(bf_); }

void RestoreFixture::Record(engine::TBackupFile& bf) {
  bf.SetOnProgress(
      [this](platform::TObject*, const std::string& file, engine::TPercentage percent, bool&) {
        progress_.push_back({file, percent});
      });
  bf.SetOnError([this](platform::TObject*, int32_t code, const std::string& message) {
    errors_.emplace_back(code, message);
  });
  bf.SetOnRestoreNotice([this](platform::TObject*, const std::string& stored,
                               const std::string& file, engine::TRestoreNotice notice,
                               const std::string& detail) {
    notices_.push_back({stored, file, notice, detail});
  });
}

std::vector<std::string> RestoreFixture::Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const platform::SearchRec& rec :
       drives_.fs().FindFiles(dir + "\\*.*", platform::kFaAnyFile)) {
    names.push_back(rec.Name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void RestoreFixture::Put(const std::string& path, const Bytes& bytes) {
  drives_.WriteFile(path, Str(bytes));
}

void RestoreFixture::AcceptEveryDisk() {
  bf_.SetOnNeedDisk([this](platform::TObject*, uint16_t disk, bool& go_on) {
    disks_asked_.push_back(disk);
    go_on = true;
  });
}

}  // namespace testing_support
