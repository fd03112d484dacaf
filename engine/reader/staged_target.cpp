#include "engine/reader/staged_target.h"

#include <utility>

#include "platform/errors.h"
#include "platform/paths.h"

namespace engine {
namespace {

// Begins the name of a file being restored; the rest is unpredictable.
constexpr char kTempPrefix[] = "~vst";

}  // namespace

StagedTarget::StagedTarget(platform::FileSystem& fs, platform::TargetTree* tree, std::string target,
                           int32_t date)
    : fs_(fs), tree_(tree), target_(std::move(target)), date_(date) {
  const int attributes =
      tree_ != nullptr ? tree_->GetAttributes(target_) : fs_.GetAttributes(target_);
  if (attributes != -1 && (attributes & platform::kFaDirectory) != 0) {
    throw platform::EFCreateError(target_, "a directory of that name exists");
  }
  if (attributes != -1 && (attributes & platform::kFaReadOnly) != 0) {
    throw platform::EFCreateError(target_, "the file is read-only");
  }
  const std::string directory = platform::ExtractFileDir(target_);
  try {
    stream_ = tree_ != nullptr ? tree_->OpenTempFile(directory, kTempPrefix, temp_)
                               : fs_.OpenTempFile(directory, kTempPrefix, temp_);
  } catch (const platform::Exception& e) {
    throw platform::EFCreateError(target_, e.Reason());
  }
  if (!stream_) throw platform::EFCreateError(target_, "no file can be created in its directory");
}

StagedTarget::~StagedTarget() { Discard(); }

void StagedTarget::Commit() {
  // Its result is not needed: a file whose date could not be set is still
  // the complete file.
  (void)stream_->SetDate(date_);
  stream_.reset();
  const platform::Status placed =
      tree_ != nullptr ? tree_->ReplaceFile(temp_, target_) : fs_.ReplaceFile(temp_, target_);
  if (!placed.ok()) {
    Discard();
    throw platform::EFCreateError(target_, placed.reason());
  }
  temp_.clear();
}

void StagedTarget::Discard() {
  stream_.reset();
  if (temp_.empty()) return;
  // Runs on the way out of a failure or a stop, which is what gets told;
  // a temporary file that cannot be removed has nowhere else to be told.
  (void)(tree_ != nullptr ? tree_->DeleteFile(temp_) : fs_.DeleteFile(temp_));
  temp_.clear();
}

}  // namespace engine
