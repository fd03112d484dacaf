#include "engine/backup_file.h"

namespace engine {

int ZlibLevel(TCompressionLevel level) {
  static constexpr signed char kLevels[] = {1, 0, -1, 9};
  // A value outside the enumeration has no level; zlib refuses it.
  return level <= clMax ? kLevels[level] : -2;
}

std::string ErrorMessage(int32_t code) {
  switch (code) {
    case 1: return "Cannot read file";
    case 2: return "Overwriting file failed";
    case 3: return "Cannot read archive";
    case 4: return "Cannot write to archive";
    case 5: return "Invalid archive type";
    case 6: return "Compression error";
    case 7: return "Cannot create temporary file to save the file IDs";
    default: return "";
  }
}

TPercentage Percentage(int64_t bytes_done, int64_t total_size) {
  if (total_size <= 0 || bytes_done >= total_size) return 100;
  if (bytes_done <= 0) return 0;
  return static_cast<TPercentage>(bytes_done * 100 / total_size);
}

TBackupFile::TBackupFile(TComponent* owner, const platform::Services* services)
    : TComponent(owner),
      services_(services != nullptr ? *services : platform::DefaultServices()) {}

void TBackupFile::SetBackupMode(TBackupMode value) {
  if (value == BackupMode_) return;
  BackupMode_ = value;
  if (value == bmIncremental) SetArchiveFlag_ = true;
}

void TBackupFile::ReportError(int32_t code) {
  const std::string message = ErrorMessage(code);
  if (OnError_) {
    OnError_(this, code, message);
    return;
  }
  services_.boxes->Show(message, "Error", platform::BoxIcon::kError,
                        platform::BoxButtons::kOk);
}

bool TBackupFile::StopRequested() {
  if (StopRequest_ == nullptr || !StopRequest_->load()) return false;
  ContinueFlag_ = false;
  return true;
}

void TBackupFile::Progress(const std::string& filename, TPercentage percent) {
  StopRequested();
  if (OnProgress_) OnProgress_(this, filename, percent, ContinueFlag_);
}

void TBackupFile::ProcessMessages() {
  if (services_.loop != nullptr) services_.loop->ProcessMessages();
  StopRequested();
}

}  // namespace engine
