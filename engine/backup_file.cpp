#include "engine/backup_file.h"

#include "platform/code_page.h"

namespace engine {

int ZlibLevel(TCompressionLevel level) {
  static constexpr signed char kLevels[] = {1, 0, -1, 9};
  // A value outside the enumeration has no level; zlib refuses it.
  return level <= clMax ? kLevels[level] : -2;
}

namespace {

// What a failure of the code concerns, as the error box names it.
const char* Subject(int32_t code) {
  switch (static_cast<BackupError>(code)) {
    case BackupError::kCannotReadArchive:
    case BackupError::kCannotWriteArchive:
    case BackupError::kInvalidArchiveType:
      return "Archive";
    case BackupError::kCannotCreateTempFile:
      return "Temporary file";
    default:
      return "File";
  }
}

// Whether text is well-formed UTF-8 (ASCII included).
bool IsUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

std::string ErrorBoxText(int32_t code, const std::string& file, const std::string& reason,
                         const std::string& entry) {
  std::string text = ErrorMessage(code);
  const platform::CodePage& code_page = platform::CodePage::Current();
  // The box takes UTF-8. The file is a drive path in the code page; the
  // reason is the host's words (UTF-8) or, when it is not UTF-8, a message
  // of the engine's, in the code page like every engine text.
  const std::string cause = IsUtf8(reason) ? reason : code_page.ToUtf8(reason);
  std::string line;
  if (!file.empty()) {
    line = entry.empty() ? std::string(Subject(code)) + ": " + code_page.ToUtf8(file)
                         : "Archive: " + code_page.ToUtf8(file) + ", " + code_page.ToUtf8(entry);
    if (!cause.empty()) line += " (" + cause + ")";
  } else {
    line = cause;
  }
  if (!line.empty()) text += (text.empty() ? "" : "\n") + line;
  return text;
}

TPercentage Percentage(int64_t bytes_done, int64_t total_size) {
  if (total_size <= 0 || bytes_done >= total_size) return 100;
  if (bytes_done <= 0) return 0;
  return static_cast<TPercentage>(bytes_done * 100 / total_size);
}

TBackupFile::TBackupFile(TComponent* owner, const platform::Services* services)
    : TComponent(owner), services_(services != nullptr ? *services : platform::DefaultServices()) {}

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
  services_.boxes->Show(ErrorBoxText(code, ErrorFile_, ErrorReason_, ErrorEntry_), "Error",
                        platform::BoxIcon::kError, platform::BoxButtons::kOk);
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
