#include "engine/reader/restore_run.h"

#include <optional>

#include "engine/format.h"
#include "engine/reader/target_name.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace engine {
namespace {

constexpr char kCannotReadArchive[] = "Cannot read archive";
constexpr char kUnableToCreateDirectory[] = "Unable to create directory";

// A target file being written: it gets the stored date and is closed when
// its piece of work ends, also when that ends in an exception.
class DatedTarget {
 public:
  DatedTarget(std::unique_ptr<platform::FileStream> file, int32_t date)
      : file_(std::move(file)), date_(date) {}
  ~DatedTarget() { (void)file_->SetDate(date_); }
  DatedTarget(const DatedTarget&) = delete;
  DatedTarget& operator=(const DatedTarget&) = delete;
  platform::FileStream* get() const { return file_.get(); }

 private:
  std::unique_ptr<platform::FileStream> file_;
  int32_t date_;
};

void SkipBytes(platform::Stream& stream, int64_t count) {
  uint8_t discard[4096];
  while (count > 0) {
    const int64_t n = count < static_cast<int64_t>(sizeof discard) ? count : sizeof discard;
    stream.ReadBuffer(discard, n);
    count -= n;
  }
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

platform::Exception NotANumber(const std::string& text) {
  return platform::Exception("'" + text + "' is not a valid integer value");
}

}  // namespace

bool TBackupFile::Restore(const std::string& archive_name, const std::string& target_dir) {
  RestoreRun run(*this, archive_name, target_dir);
  return run.Execute();
}

RestoreRun::RestoreRun(TBackupFile& owner, const std::string& archive_name,
                       const std::string& target_dir)
    : bf_(owner),
      fs_(*owner.services_.fs),
      archive_name_(archive_name),
      target_dir_(platform::IncludeTrailingBackslash(target_dir)),
      stream_mode_(archive_name == kStreamName) {
  const int threads = EffectiveThreads(owner.Threads_);
  if (threads > 1) {
    chunks_ahead_ = std::make_unique<ChunksAhead>(threads, kChunkSize);
    bf_.chunks_ahead_ = chunks_ahead_.get();
  }
}

RestoreRun::~RestoreRun() {
  bf_.chunks_ahead_ = nullptr;
  volume_ = nullptr;
  volume_file_.reset();
  if (busy_set_) bf_.Busy_ = false;
}

bool RestoreRun::Execute() {
  bf_.ErrorCode_ = 0;
  bf_.FilesDone_ = 0;
  bf_.ContinueFlag_ = true;
  if (!stream_mode_ && !fs_.FileExists(archive_name_)) return false;
  OpenArchive();
  do_restore_ = true;

  ReadRecords();

  volume_ = nullptr;
  volume_file_.reset();
  if (directory_failed_ && bf_.ErrorCode_ == 0) bf_.ErrorCode_ = 1;
  const bool result = bf_.ErrorCode_ == 0 && bf_.ContinueFlag_;
  bf_.Progress("", 100);
  bf_.Busy_ = false;
  if (bf_.ErrorCode_ != 0) bf_.ReportError(bf_.ErrorCode_);
  return result;
}

void RestoreRun::Fail(int32_t code) {
  bf_.ErrorCode_ = code;
  bf_.ContinueFlag_ = false;
}

void RestoreRun::Notify(const std::string& stored_name, TRestoreNotice notice) {
  if (bf_.OnRestoreNotice_) {
    bf_.OnRestoreNotice_(&bf_, stored_name, bf_.CurrentFile_, notice, std::string());
  }
}

void RestoreRun::OpenArchive() {
  if (stream_mode_) {
    if (bf_.RestoreStream_ == nullptr) throw platform::Exception(kCannotReadArchive);
    volume_ = bf_.RestoreStream_;
  } else {
    try {
      volume_file_ = fs_.Open(archive_name_, platform::OpenMode::kRead);
    } catch (const std::exception&) {
      throw platform::Exception(kCannotReadArchive);
    }
    volume_ = volume_file_.get();
  }
  bf_.Busy_ = true;
  busy_set_ = true;
  try {
    ReadHeader();
  } catch (const std::exception&) {
    throw platform::Exception(kCannotReadArchive);
  }
}

void RestoreRun::ReadHeader() {
  const int32_t title_length = ReadInt32(*volume_);
  if (title_length < 0) throw platform::EReadError();
  // The title is not kept: read past it without holding it.
  SkipBytes(*volume_, title_length);
  bf_.TotalSize_ = ReadInt32(*volume_);
  bf_.FileCount_ = ReadInt32(*volume_);
  bf_.BytesDone_ = 0;
}

void RestoreRun::ReadRecords() {
  do {
    const int32_t length = ReadInt32(*volume_);
    if (length == 0) break;
    if (length < 0) continue;
    if (length > kMaxRecordLength) throw platform::EReadError();
    std::string name(static_cast<size_t>(length), '\0');
    volume_->ReadBuffer(name.data(), length);
    if (name.starts_with(kContinuationPrefix)) {
      ContinueOnNextVolume(name);
    } else {
      RestoreEntry(name);
    }
  } while (bf_.ContinueFlag_);
}

void RestoreRun::RestoreEntry(const std::string& stored_name) {
  stored_date_ = ReadInt32(*volume_);
  entry_seen_ = true;
  // The file-ID list is never written, so its name needs no check.
  const bool file_list = stored_name == kFileListName;
  if (!FormTargetName(stored_name, !file_list)) {
    Fail(1);
    return;
  }
  if (file_list) {
    do_restore_ = false;
  } else {
    do_restore_ = DecideByMode();
    const bool by_mode = do_restore_;
    if (bf_.OnRestoreFile_) bf_.OnRestoreFile_(&bf_, bf_.CurrentFile_, stored_date_, do_restore_);
    if (!do_restore_) Notify(stored_name, by_mode ? rnSkippedByHandler : rnSkippedByMode);
  }
  if (do_restore_) {
    const std::string directory = platform::ExtractFileDir(bf_.CurrentFile_);
    if (directory.empty()) throw platform::Exception(kUnableToCreateDirectory);
    // A directory that cannot be made shows in the test that follows.
    (void)fs_.ForceDirectories(directory);
    do_restore_ = fs_.DirectoryExists(directory);
    if (!do_restore_) {
      directory_failed_ = true;
      Notify(stored_name, rnNoDirectory);
    }
  }
  if (do_restore_) {
    WriteTarget();
  } else {
    bf_.ExtractFileData(*volume_, nullptr, false);
  }
}

bool RestoreRun::FormTargetName(const std::string& stored_name, bool check) {
  std::optional<TRestoreNotice> refusal;
  if (target_dir_.empty()) {
    bf_.CurrentFile_ = stored_name;
    if (check) {
      const char drive = DriveOf(fs_.ExpandFileName(stored_name));
      if (drive == 0 || bf_.RestoreDrives_.find(drive) == std::string::npos) {
        refusal = rnDriveRefused;
      }
    }
  } else {
    const std::string remainder = TargetRemainder(stored_name, bf_.RestoreFullPath_);
    bf_.CurrentFile_ = target_dir_ + remainder;
    if (check && !RemainderStaysInside(remainder)) refusal = rnNameRefused;
  }
  if (refusal) Notify(stored_name, *refusal);
  return !refusal;
}

bool RestoreRun::DecideByMode() {
  const std::string& target = bf_.CurrentFile_;
  switch (bf_.RestoreMode_) {
    case rmAll:
      return true;
    case rmNoOverwrite:
      return !fs_.FileExists(target);
    case rmNewer:
      return !fs_.FileExists(target) || fs_.FileAge(target) < stored_date_;
    case rmExisting:
      return fs_.FileExists(target);
    case rmExistingNewer:
      return fs_.FileExists(target) && fs_.FileAge(target) < stored_date_;
  }
  return false;
}

void RestoreRun::WriteTarget() {
  try {
    DatedTarget target(fs_.Open(bf_.CurrentFile_, platform::OpenMode::kCreate), stored_date_);
    bf_.ExtractFileData(*volume_, target.get(), true);
    ++bf_.FilesDone_;
  } catch (const std::exception&) {
    Fail(1);
  }
}

void RestoreRun::ContinueOnNextVolume(const std::string& record) {
  // Nothing to continue: the writer never puts a continuation first.
  if (!entry_seen_) throw platform::EReadError();
  // A caller's stream has no next volume to open: the run stops as when the
  // volume is declined, and the stream stays the caller's.
  if (stream_mode_) {
    bf_.ContinueFlag_ = false;
    return;
  }
  volume_ = nullptr;
  volume_file_.reset();
  const std::string digits = record.substr(kContinuationPrefix.size(), 3);
  // The digits become a file name's extension: nothing else may.
  if (!AllDigits(digits)) throw NotANumber(digits);
  if (!AskForVolume(digits)) return;

  volume_file_ = fs_.Open(archive_name_, platform::OpenMode::kRead);
  volume_ = volume_file_.get();
  if (do_restore_) {
    DatedTarget target(fs_.Open(bf_.CurrentFile_, platform::OpenMode::kWrite), stored_date_);
    if (target.get()->Seek(0, platform::SeekOrigin::kEnd) < 0) {
      throw platform::EFOpenError(bf_.CurrentFile_);
    }
    bf_.ExtractFileData(*volume_, target.get(), true);
  } else {
    bf_.ExtractFileData(*volume_, nullptr, false);
  }
}

bool RestoreRun::AskForVolume(const std::string& digits) {
  std::string disk_text = digits;
  while (!disk_text.empty() && disk_text.front() == '0') disk_text.erase(0, 1);
  do {
    if (bf_.OnNeedDisk_) {
      if (disk_text.empty()) throw NotANumber(disk_text);
      bf_.OnNeedDisk_(&bf_, static_cast<uint16_t>(std::stoi(disk_text)), bf_.ContinueFlag_);
    } else {
      const std::string question =
          "Please insert disk " + disk_text + " and click OK to continue.";
      bf_.ContinueFlag_ =
          bf_.services_.boxes->Show(question, "Information", platform::BoxIcon::kInformation,
                                    platform::BoxButtons::kOkCancel) == platform::BoxResult::kOk;
    }
    archive_name_ = platform::ChangeFileExt(archive_name_, "." + digits);
  } while (!fs_.FileExists(archive_name_) && bf_.ContinueFlag_);
  return bf_.ContinueFlag_;
}

}  // namespace engine
