/*
 * Turns file specifications into a finished archive, or into totals alone when only measuring.
 * Execute drives the steps in a fixed order: Select fills selection_, Measure sums it, and
 * WriteEntries walks it through the queue opened_, whose front is the entry being written. Bytes
 * go out through volume_, which points at the caller's stream or at the file held in volume_file_.
 * A platform error while writing is not thrown on: Fail records its cause in the owner and clears
 * ContinueFlag_, which WriteEntries and Finish test. The destructor repeats the cleanup for runs
 * that an exception cuts short.
 */
#include "engine/writer/backup_run.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "engine/format.h"
#include "engine/writer/chunk_encoder.h"
#include "engine/writer/file_selection.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace engine {
namespace {

// Held in 64 bits so that sizes and their sums are compared before they are narrowed to the
// format's 32-bit fields, and so that std::min gets two arguments of one type.
constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();
// Prefix of the temporary file that stands in for the archive.
constexpr char kStagingPrefix[] = "BCK";

constexpr char kBeyondFormat[] = "the archive would pass the format's limit of 2 GiB";
constexpr char kVolumeTooSmall[] = "the volume limit is too small to hold a chunk of data";
constexpr char kVolumeName[] = "the archive's name is that of a further volume (.002 to .999)";
constexpr char kNoStream[] = "no stream was given to write the archive to";

}  // namespace

bool TBackupFile::Backup(const std::vector<std::string>& specs, const std::string& archive_name) {
  BackupRun run(*this, archive_name);
  return run.Execute(specs);
}

// Works on the list that a run with DeferArchiveFlag_ handed over; Clear empties it, so a second
// call has nothing to do. Notices go straight to the handler because no run, and so no Tell,
// exists here.
bool TBackupFile::ClearArchiveFlags() {
  return PendingMarks_.Clear(*services_.fs,
                             [this](const std::string& path, const std::string& reason) {
                               if (OnBackupNotice_)
                                 OnBackupNotice_(this, path, bnNotMarked, reason);
                             });
}

// Members are initialised in the order of their declaration, not of this list: stream_mode_ must
// stay declared before max_size_, and level_ before encoder_, since the later ones read the
// earlier.
BackupRun::BackupRun(TBackupFile& owner, const std::string& archive_name)
    : bf_(owner),
      fs_(*owner.services_.fs),
      given_archive_name_(archive_name),
      stream_mode_(archive_name == kStreamName),
      max_size_(stream_mode_ ? 0 : owner.MaxSize_),
      level_(ChunkZlibLevel(owner.CompressionLevel_)),
      input_(kChunkSize),
      output_(kChunkSize),
      encoder_(level_) {
  const int threads = EffectiveThreads(owner.Threads_);
  if (threads > 1) pipeline_ = MakeChunkPipeline(threads, level_);
}

// Streams are closed before the deletions, since a host may refuse to delete an open file. After a
// finished run staging_name_ is empty already, so an archive that was put in place is not touched.
BackupRun::~BackupRun() {
  opened_.clear();
  volume_file_.reset();
  if (!staging_name_.empty()) (void)fs_.DeleteFile(staging_name_);
  DeleteFileIdList();
  bf_.Busy_ = false;
}

bool BackupRun::Execute(const std::vector<std::string>& specs) {
  bf_.ErrorCode_ = ToCode(BackupError::kNone);
  bf_.ErrorFile_.clear();
  bf_.ErrorReason_.clear();
  bf_.ErrorKind_ = platform::FailureKind::kOther;
  bf_.ErrorEntry_.clear();
  bf_.FilesLeftOut_ = 0;
  // What an earlier run left to clear no longer describes the files.
  bf_.PendingMarks_ = ArchiveMarks();
  bf_.Busy_ = true;
  Select(specs);

  result_ = false;
  bf_.ContinueFlag_ = !stopped_;
  bf_.Progress("", 0);
  bf_.TotalSize_ = 0;
  bf_.FilesDone_ = 0;
  Measure();
  if (stopped_) bf_.ContinueFlag_ = false;
  if (bf_.SaveFileID_ && !stopped_ && !bf_.MeasureOnly_) SaveFileIdList();
  // The field is 32-bit: 3,000,000,000 measured bytes show here as 2,147,483,647. RefusedByLimits
  // therefore tests total_size_, which keeps the true sum.
  bf_.TotalSize_ = static_cast<int32_t>(std::min(total_size_, kMaxInt32));

  if (bf_.MeasureOnly_) {
    EndMeasuring();
  } else {
    StartArchive();
    WriteEntries();
    Finish();
    if (result_ && bf_.SetArchiveFlag_) ClearArchiveAttributes();
    // A failed or stopped run clears nothing, and leaves nothing to clear.
    DeleteFileIdList();
  }

  bf_.Progress("", 100);
  bf_.Busy_ = false;
  if (bf_.Error() != BackupError::kNone) bf_.ReportError(bf_.ErrorCode_);
  return result_;
}

void BackupRun::Fail(BackupError error, const std::string& file, const std::string& reason,
                     platform::FailureKind kind) {
  bf_.ErrorCode_ = ToCode(error);
  bf_.ErrorFile_ = file;
  bf_.ErrorReason_ = reason;
  bf_.ErrorKind_ = kind;
  bf_.ContinueFlag_ = false;
}

void BackupRun::FailArchive(const std::string& reason, platform::FailureKind kind) {
  Fail(BackupError::kCannotWriteArchive, archive_name_, reason, kind);
}

void BackupRun::FailArchive(const std::exception& e) {
  FailArchive(platform::ReasonOf(e), platform::KindOf(e));
}

void BackupRun::Select(const std::vector<std::string>& specs) {
  FileSelection selection(
      fs_, bf_.BackupMode_, given_archive_name_,
      [this](const std::string& filename, TBackupNotice notice, const std::string& detail) {
        Tell(filename, notice, detail);
      },
      [this] { return bf_.StopRequested(); }, SelectFilter());
  // Has to precede the first AddFileSpec, because files are judged as they are found: with a
  // volume limit, further volumes of this same archive are passed over without a notice instead of
  // being backed up into it.
  selection.SetVolumeSet(max_size_ > 0);
  for (const std::string& spec : specs) selection.AddFileSpec(spec);
  stopped_ = selection.Stopped();
  selection_ = selection.TakeFiles();
}

FileSelection::Filter BackupRun::SelectFilter() {
  if (!bf_.OnSelectFile_) return {};
  return [this](const std::string& path, const std::string& relative, bool directory) {
    bool select = true;
    bf_.OnSelectFile_(&bf_, path, relative, directory, select);
    return select;
  };
}

void BackupRun::Tell(const std::string& filename, TBackupNotice notice, const std::string& detail) {
  // A file that changed while read, or stayed unmarked, is in the archive.
  if (notice != bnNothingSelected && notice != bnChangedWhileRead && notice != bnNotMarked) {
    ++bf_.FilesLeftOut_;
  }
  if (bf_.OnBackupNotice_) bf_.OnBackupNotice_(&bf_, filename, notice, detail);
}

// Opens every existing selected file once; an open failure leaves Backup as
// its exception, before the archive exists.
void BackupRun::Measure() {
  for (const SelectedFile& file : selection_) {
    if (stopped_ || bf_.StopRequested()) {
      stopped_ = true;
      return;
    }
    if (!fs_.FileExists(file.path)) continue;
    // The stream is a temporary that closes at the end of this statement, so Measure holds one
    // file open at a time however many are selected.
    const int64_t size = fs_.Open(file.path, platform::OpenMode::kRead)->Size();
    total_size_ += size;
    if (bf_.MeasureOnly_ && bf_.OnFileStored_) bf_.OnFileStored_(&bf_, file.path, size);
    if (bf_.SaveFileID_) {
      file_id_lines_ += file.name + '\t' + std::to_string(fs_.FileAge(file.path)) + '=' +
                        std::to_string(size) + "\r\n";
    }
  }
}

void BackupRun::SaveFileIdList() {
  const std::string temp_dir = fs_.TempPath();
  file_id_name_ = fs_.CreateTempFile(temp_dir, "FID");
  if (file_id_name_.empty()) {
    return Fail(BackupError::kCannotCreateTempFile, temp_dir,
                "no temporary file can be created in this directory");
  }
  try {
    fs_.Open(file_id_name_, platform::OpenMode::kCreate)
        ->WriteBuffer(file_id_lines_.data(), static_cast<int64_t>(file_id_lines_.size()));
  } catch (const platform::Exception& e) {
    return Fail(BackupError::kCannotCreateTempFile, file_id_name_, platform::ReasonOf(e));
  }
  // The list must be element 0, because WriteEntry knows it by that index; inserting shifts the
  // other files, so this has to happen before FindNext hands out indices.
  selection_.insert(selection_.begin(), SelectedFile{file_id_name_, file_id_name_});
  file_id_listed_ = true;
  total_size_ += static_cast<int64_t>(file_id_lines_.size());
  file_id_lines_.clear();
}

void BackupRun::EndMeasuring() {
  archive_name_ = given_archive_name_;
  bf_.FileCount_ = static_cast<int32_t>(selection_.size());
  bf_.BytesDone_ = 0;
  bf_.ArchiveSize_ = 0;
  result_ = !stopped_ && !RefusedByLimits();
}

bool BackupRun::RefusedByLimits() {
  // Sizes and counts of the format are signed 32-bit; a limit that lets no
  // chunk onto a volume would chain empty volumes; a first volume named like
  // a further one would be overwritten by it.
  if (total_size_ > kMaxInt32) {
    FailArchive(kBeyondFormat);
  } else if (max_size_ != 0 && max_size_ < kMinVolumeSize) {
    FailArchive(kVolumeTooSmall);
  } else if (max_size_ != 0 && FurtherVolumeNumber(archive_name_) != 0) {
    FailArchive(kVolumeName);
  } else {
    return false;
  }
  return true;
}

void BackupRun::StartArchive() {
  volume_number_ = 1;
  archive_name_ = given_archive_name_;
  // The list gets an entry but is not counted: three files and the list give a selection of 4 and
  // a count of 3.
  bf_.FileCount_ = static_cast<int32_t>(selection_.size() - (file_id_listed_ ? 1 : 0));
  bf_.BytesDone_ = 0;
  bf_.ArchiveSize_ = 0;
  // None is started beyond the limits.
  if (RefusedByLimits()) return;
  try {
    if (stream_mode_) {
      if (bf_.BackupStream_ == nullptr) return FailArchive(kNoStream);
      // Borrowed: volume_file_ stays empty, so Finish drops the pointer without closing the
      // caller's stream.
      volume_ = bf_.BackupStream_;
    } else {
      CreateFirstVolume();
    }
    WriteText(bf_.BackupTitle_);
    WriteInt32(*volume_, bf_.TotalSize_);
    WriteInt32(*volume_, bf_.FileCount_);
  } catch (const platform::Exception& e) {
    FailArchive(e);
  }
}

void BackupRun::CreateFirstVolume() {
  if (max_size_ != 0) {
    volume_file_ = fs_.Open(archive_name_, platform::OpenMode::kCreate);
  } else {
    // What creating the archive in place would refuse is refused here too.
    const int attributes = fs_.GetAttributes(archive_name_);
    // The sign is tested first because a negative result such as -1 has every bit set and would
    // pass for a directory.
    if (attributes >= 0 && (attributes & platform::kFaDirectory)) {
      throw platform::EFCreateError(archive_name_, "a directory has this name");
    }
    if (attributes >= 0 && (attributes & platform::kFaReadOnly)) {
      throw platform::EFCreateError(archive_name_, "the file is read-only",
                                    platform::FailureKind::kReadOnly);
    }
    const std::string dir = platform::ExtractFilePath(fs_.ExpandFileName(archive_name_));
    // The same directory keeps both names on one drive, as a rename needs. The name goes into the
    // member before the file is opened, so that cleanup finds it if Open throws.
    staging_name_ = fs_.CreateTempFile(dir, kStagingPrefix);
    if (staging_name_.empty()) {
      if (!fs_.DirectoryExists(dir)) {
        throw platform::EFCreateError(archive_name_, "its directory does not exist",
                                      platform::FailureKind::kMissing);
      }
      throw platform::EFCreateError(archive_name_, "no file can be created in its directory");
    }
    volume_file_ = fs_.Open(staging_name_, platform::OpenMode::kCreate);
  }
  volume_ = volume_file_.get();
}

void BackupRun::WriteEntries() {
  while (bf_.ContinueFlag_) {
    if (opened_.empty() && !FindNext()) break;
    if (opened_.front().exists) WriteEntry(opened_.front().index);
    // What was read ahead of a stop or a failure is never written.
    if (!bf_.ContinueFlag_) break;
    opened_.pop_front();
  }
  // Batches, offset and sources are dropped together: taken_ counts within the oldest batch, and
  // sources still open are closed here, before the file-ID list is deleted.
  if (pipeline_) pipeline_->Discard();
  taken_ = 0;
  opened_.clear();
}

bool BackupRun::FindNext() {
  if (next_index_ >= selection_.size()) return false;
  // Appending to a deque leaves references to its elements valid, so WriteEntry can hold the front
  // while files are added behind it.
  OpenedFile& file = opened_.emplace_back();
  file.index = next_index_++;
  file.exists = fs_.FileExists(selection_[file.index].path);
  return true;
}

void BackupRun::OpenFound(OpenedFile& file) {
  // Set even if the open fails, so that WriteEntry reports the kept failure when the entry's turn
  // comes instead of trying again.
  file.opened = true;
  try {
    file.source = fs_.Open(selection_[file.index].path, platform::OpenMode::kRead);
  } catch (const platform::Exception& e) {
    file.open_failed = true;
    file.failure = platform::ReasonOf(e);
    file.failure_kind = platform::KindOf(e);
    return;
  }
  // Taken before the first read: a change from here on keeps the file's
  // archive attribute.
  file.stamp = file.source->Stamp();
  file.size = file.source->Size();
  if (file.size >= 0 && file.size <= kMaxInt32) {
    file.date = file.source->GetDate();
    file.unread = static_cast<int32_t>(file.size);
  }
  // Closes an empty file, and also one whose size is negative or above the limit, for which unread
  // stayed 0; WriteEntry turns the latter two into failures.
  if (file.unread == 0) file.source.reset();
}

void BackupRun::WriteEntry(size_t index) {
  const bool is_file_id_list = file_id_listed_ && index == 0;
  const std::string name = platform::Trim(selection_[index].name);
  const std::string& path = selection_[index].path;
  bf_.CurrentFile_ = is_file_id_list ? std::string(kFileListName) : name;
  try {
    WriteText(bf_.CurrentFile_);
  } catch (const platform::Exception& e) {
    return FailArchive(e);
  }
  bf_.CurrentFile_ = name;
  OpenedFile& file = opened_.front();
  if (!file.opened) OpenFound(file);
  if (file.open_failed) {
    return Fail(BackupError::kCannotReadFile, path, file.failure, file.failure_kind);
  }
  if (file.size < 0) return Fail(BackupError::kCannotReadFile, path, "its size cannot be read");
  // The 64-bit file.size widens the sum, so it does not wrap at 32 bits: 2,000,000,000 bytes done
  // plus a file of 200,000,000 gives 2,200,000,000, which is refused.
  if (bf_.BytesDone_ + file.size > kMaxInt32) {
    // The file grew past what the format can hold since it was measured.
    return FailArchive(kBeyondFormat);
  }
  try {
    WriteInt32(*volume_, file.date);
  } catch (const platform::Exception& e) {
    return FailArchive(e);
  }
  remaining_ = static_cast<int32_t>(file.size);
  const int32_t bytes_before = bf_.BytesDone_;
  // An empty file still gets one data block. A block ends where its volume is full, so a larger
  // file may take several.
  do {
    WriteFileData();
  } while (remaining_ > 0 && bf_.ContinueFlag_);
  if (!is_file_id_list) ++bf_.FilesDone_;
  if (bf_.ContinueFlag_ && !is_file_id_list) {
    // A file that changed while it was read keeps its archive attribute.
    if (file.changed) {
      Tell(path, bnChangedWhileRead, "");
    } else {
      written_.Add(path, file.stamp);
    }
    if (bf_.OnFileStored_) bf_.OnFileStored_(&bf_, path, bf_.BytesDone_ - bytes_before);
  }
}

void BackupRun::Finish() {
  bool complete = false;
  if (bf_.ContinueFlag_ && volume_ != nullptr) {
    try {
      // A zero stands where the length of the next entry's name would be, which marks the end of
      // the entries.
      WriteInt32(*volume_, 0);
      complete = true;
    } catch (const platform::Exception& e) {
      FailArchive(e);
    }
  }
  selection_.clear();
  // Closed before the temporary file is swapped in or deleted below; volume_ may point into it and
  // is reset with it.
  volume_file_.reset();
  volume_ = nullptr;
  if (!staging_name_.empty()) {
    if (complete) {
      const platform::Status replaced = fs_.ReplaceFile(staging_name_, given_archive_name_);
      if (!replaced.ok()) {
        complete = false;
        Fail(BackupError::kCannotWriteArchive, given_archive_name_, replaced.message(),
             replaced.kind());
      }
    }
    if (!complete) (void)fs_.DeleteFile(staging_name_);
    staging_name_.clear();
  }
  result_ = complete;
}

void BackupRun::ClearArchiveAttributes() {
  if (bf_.DeferArchiveFlag_) {
    // The list has to outlive this run. The next Execute empties it, so ClearArchiveFlags must be
    // called before then.
    bf_.PendingMarks_ = std::move(written_);
    return;
  }
  written_.Clear(fs_, [this](const std::string& path, const std::string& reason) {
    Tell(path, bnNotMarked, reason);
  });
}

void BackupRun::DeleteFileIdList() {
  if (!file_id_name_.empty() && fs_.FileExists(file_id_name_)) {
    (void)fs_.DeleteFile(file_id_name_);
  }
}

void BackupRun::WriteText(const std::string& text) {
  // Length first, then the bytes without a terminator: abc becomes the number 3 and three bytes.
  WriteInt32(*volume_, static_cast<int32_t>(text.size()));
  volume_->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

}  // namespace engine
