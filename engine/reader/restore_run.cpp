#include "engine/reader/restore_run.h"

#include <optional>
#include <vector>

#include "engine/format.h"
#include "engine/reader/archive_damage.h"
#include "engine/reader/block_decoder.h"
#include "engine/reader/block_run.h"
#include "engine/reader/target_name.h"
#include "platform/code_page.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/target_tree.h"

namespace engine {
namespace {

constexpr char kCannotReadArchive[] = "Cannot read archive";
constexpr char kUnableToCreateDirectory[] = "Unable to create directory";
constexpr char kStartsInside[] = "the volume begins inside an entry of an earlier volume";
// Why an entry whose block ended on a full chunk fails when the record
// after it cannot be read: its data may go on in a next volume.
constexpr char kMayGoOn[] = "the archive is cut off where the file's data may go on";

// Passes a decoded block on to the target (or keeps nothing of it when
// there is none) and counts its bytes into found while that is known (not
// -1). Seen by the decoder as the target itself: a file stream when the
// target is one, with its reasons for a write that falls short.
class CountingSink final : public platform::Stream {
 public:
  CountingSink(platform::Stream* target, int64_t& found) : target_(target), found_(found) {}

  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override {
    const int64_t taken = target_ != nullptr ? target_->Write(buffer, count) : count;
    if (taken > 0) {
      written_ += taken;
      if (found_ >= 0) found_ += taken;
    }
    return taken;
  }
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) override {
    if (target_ != nullptr) return target_->Seek(offset, origin);
    return offset == 0 && origin != platform::SeekOrigin::kBegin ? written_ : -1;
  }
  int64_t Size() override { return target_ != nullptr ? target_->Size() : written_; }
  int64_t written() const { return written_; }
  bool IsFileStream() const override { return target_ != nullptr && target_->IsFileStream(); }
  std::string FailureReason() const override {
    return target_ != nullptr ? target_->FailureReason() : std::string();
  }

 private:
  platform::Stream* target_;
  int64_t& found_;
  int64_t written_ = 0;
};

std::string TargetKey(platform::FileSystem& fs, const std::string& target) {
  return platform::CodePage::Current().UpperCase(fs.ExpandFileName(target));
}

// What is wrong with the archive when its data failed inside an entry.
std::string ArchiveFailure(const std::exception& e) {
  const auto* damage = dynamic_cast<const ArchiveDamage*>(&e);
  if (damage == nullptr) return platform::ReasonOf(e);
  std::string what =
      damage->kind() == Damage::kEndsEarly
          ? std::string("the archive ends inside ") + damage->field()
          : "a length of " + std::to_string(damage->value()) + " bytes that no record can have";
  if (!damage->Reason().empty()) what += " (" + damage->Reason() + ")";
  return what;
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
      target_key_(target_dir.empty() ? std::string()
                                     : TargetKey(fs_, platform::IncludeTrailingBackslash(
                                                          fs_.ExpandFileName(target_dir)))),
      stream_mode_(archive_name == kStreamName),
      // A caller's stream cannot be read twice: there the hash decides.
      written_(stream_mode_ ? nullptr : &fs_,
               [this](const std::string& stored) { return TargetKey(fs_, FormedTarget(stored)); }) {
  if (!stream_mode_) written_.AddVolume(1, archive_name_);
  const int threads = EffectiveThreads(owner.Threads_);
  if (threads > 1) chunks_ahead_ = std::make_unique<ChunksAhead>(threads, kChunkSize);
}

RestoreRun::~RestoreRun() {
  // A file still being written when an exception leaves the run is removed.
  pending_.reset();
  tree_.reset();
  reader_.reset();
  if (busy_set_) bf_.Busy_ = false;
}

bool RestoreRun::Execute() {
  bf_.ErrorCode_ = ToCode(BackupError::kNone);
  bf_.FilesDone_ = 0;
  bf_.ContinueFlag_ = true;
  bf_.ErrorFile_.clear();
  bf_.ErrorReason_.clear();
  bf_.ErrorEntry_.clear();
  bf_.EntriesFound_ = 0;
  bf_.BytesFound_ = 0;
  bf_.BytesRestored_ = 0;
  if (!stream_mode_ && !fs_.FileExists(archive_name_)) return false;
  OpenArchive();
  do_restore_ = true;

  try {
    // The data that goes on from an earlier volume belongs to no entry here.
    if (starts_inside_) ReadUnwritten();
    ReadRecords();
  } catch (const ArchiveReadFailure& failure) {
    // The host cannot read the volume: no damage, and no entry's failure.
    pending_.reset();
    Fail(BackupError::kCannotReadArchive, failure.volume(), failure.Reason());
  }

  // What a failure or a stop left unfinished does not take the target's place.
  pending_.reset();
  reader_->ReleaseVolume();
  if (passed_over_error_ != BackupError::kNone && bf_.Error() == BackupError::kNone) {
    bf_.ErrorCode_ = ToCode(passed_over_error_);
    bf_.ErrorFile_ = passed_over_file_;
    bf_.ErrorReason_ = passed_over_reason_;
    bf_.ErrorEntry_ = passed_over_entry_;
  }
  if (end_reached_ && !starts_inside_) CompareCounts();
  const bool result = bf_.Error() == BackupError::kNone && bf_.ContinueFlag_;
  bf_.Progress("", 100);
  bf_.Busy_ = false;
  if (bf_.Error() != BackupError::kNone) bf_.ReportError(bf_.ErrorCode_);
  return result;
}

void RestoreRun::Fail(BackupError error, const std::string& file, const std::string& reason) {
  bf_.ErrorCode_ = ToCode(error);
  bf_.ErrorFile_ = file;
  bf_.ErrorReason_ = reason;
  bf_.ErrorEntry_.clear();
  bf_.ContinueFlag_ = false;
}

void RestoreRun::FailInArchive(BackupError error, const std::string& reason) {
  Fail(error, reader_->volume_name(), reason);
  bf_.ErrorEntry_ = entry_name_;
}

void RestoreRun::Notify(const std::string& stored_name, const std::string& file,
                        TRestoreNotice notice, const std::string& detail) {
  if (bf_.OnRestoreNotice_) bf_.OnRestoreNotice_(&bf_, stored_name, file, notice, detail);
}

void RestoreRun::CompareCounts() {
  const bool entries_differ = bf_.EntriesFound_ != bf_.FileCount_;
  const bool bytes_differ = bf_.BytesFound_ >= 0 && bf_.BytesFound_ != bf_.TotalSize_;
  if (entries_differ || bytes_differ) Notify("", "", rnCountsDiffer);
}

void RestoreRun::OpenArchive() {
  if (stream_mode_) {
    if (bf_.RestoreStream_ == nullptr) throw platform::Exception(kCannotReadArchive);
    reader_ = std::make_unique<ArchiveReader>(*bf_.RestoreStream_);
  } else {
    reader_ = std::make_unique<ArchiveReader>(fs_, archive_name_);
    try {
      reader_->OpenVolume();
    } catch (const platform::Exception& e) {
      throw platform::Exception(kCannotReadArchive, e.Reason());
    } catch (const std::exception&) {
      throw platform::Exception(kCannotReadArchive);
    }
  }
  bf_.Busy_ = true;
  busy_set_ = true;
  BlockKind start = BlockKind::kUnknown;
  try {
    start = reader_->ProbeStart();
    if (start == BlockKind::kUnknown) ReadHeader();
  } catch (const ArchiveReadFailure& failure) {
    // With the host's words: a failing disk is not a damaged header.
    throw platform::Exception(kCannotReadArchive, failure.Reason());
  } catch (const std::exception&) {
    throw platform::Exception(kCannotReadArchive);
  }
  if (start != BlockKind::kUnknown) StartInsideEntry();
}

void RestoreRun::StartInsideEntry() {
  if (!bf_.StartAtLaterVolume_) throw platform::Exception(kCannotReadArchive, kStartsInside);
  starts_inside_ = true;
  bf_.TotalSize_ = 0;
  bf_.FileCount_ = 0;
  bf_.BytesDone_ = 0;
  bf_.CurrentFile_.clear();
  // The entry whose data goes on here is one to pass over, on the volumes
  // after too.
  entry_seen_ = true;
  Notify("", "", rnStartsInsideEntry, reader_->volume_name());
}

void RestoreRun::ReadHeader() {
  // The title is not kept: it is read past without holding it.
  reader_->ReadTitle(0);
  bf_.TotalSize_ = reader_->ReadTotalSize();
  bf_.FileCount_ = reader_->ReadFileCount();
  bf_.BytesDone_ = 0;
}

void RestoreRun::ReadRecords() {
  while (!bf_.StopRequested() && bf_.ContinueFlag_) {
    ArchiveRecord record;
    // Where an entry stands, for reading its name back (WrittenTargets).
    const int64_t record_at = reader_->Offset();
    try {
      record = reader_->NextRecord();
    } catch (const ArchiveDamage&) {
      if (!pending_) throw;
      // The entry's block ended on a full chunk: the record that would tell
      // whether its data goes on is not there.
      const std::string target = pending_->target();
      pending_.reset();
      Fail(BackupError::kCannotReadFile, target, kMayGoOn);
      return;
    }
    switch (record.kind) {
      case ArchiveRecord::Kind::kEnd:
        end_reached_ = true;
        CommitPending();
        return;
      case ArchiveRecord::Kind::kPassedOver:
        break;
      case ArchiveRecord::Kind::kContinuation:
        ContinueOnNextVolume(record.text);
        break;
      case ArchiveRecord::Kind::kEntry:
        // The entry before this one does not go on: its data is complete.
        CommitPending();
        if (!bf_.ContinueFlag_) return;
        entry_place_ = WrittenTargets::Place{reader_->volume_number(), record_at, true};
        RestoreEntry(record.text);
        break;
    }
  }
}

void RestoreRun::RestoreEntry(const std::string& stored_name) {
  entry_name_ = stored_name;
  stored_date_ = reader_->ReadDate();
  entry_seen_ = true;
  entry_complete_ = false;
  // The file-ID list is never written, so its name needs no check.
  file_list_ = stored_name == kFileListName;
  if (!file_list_) ++bf_.EntriesFound_;
  if (!FormTargetName(stored_name, !file_list_)) return;
  if (file_list_) {
    do_restore_ = false;
  } else {
    do_restore_ = DecideByMode();
    const bool by_mode = do_restore_;
    const std::string formed = bf_.CurrentFile_;
    if (bf_.OnRestoreFile_) bf_.OnRestoreFile_(&bf_, bf_.CurrentFile_, stored_date_, do_restore_);
    entry_place_.keyed = bf_.CurrentFile_ == formed;
    if (!do_restore_) {
      Notify(stored_name, bf_.CurrentFile_, by_mode ? rnSkippedByHandler : rnSkippedByMode);
    }
  }
  if (do_restore_) do_restore_ = MakeDirectory(stored_name);
  if (do_restore_) {
    WriteTarget(stored_name);
  } else {
    ReadUnwritten();
  }
}

bool RestoreRun::FormTargetName(const std::string& stored_name, bool check) {
  std::optional<TRestoreNotice> refusal;
  const char* why = "";
  bf_.CurrentFile_ = FormedTarget(stored_name);
  if (target_dir_.empty()) {
    if (check) {
      const char drive = DriveOf(fs_.ExpandFileName(stored_name));
      if (drive == 0 || bf_.RestoreDrives_.find(drive) == std::string::npos) {
        refusal = rnDriveRefused;
        why = "the name leads to a drive that stored names may not reach";
      }
    }
  } else {
    if (check && !RemainderStaysInside(TargetRemainder(stored_name, bf_.RestoreFullPath_))) {
      refusal = rnNameRefused;
      why = "the name leads outside the target directory";
    }
  }
  if (!refusal) return true;
  Notify(stored_name, bf_.CurrentFile_, *refusal);
  Fail(BackupError::kCannotReadFile, bf_.CurrentFile_, why);
  return false;
}

std::string RestoreRun::FormedTarget(const std::string& stored_name) const {
  if (target_dir_.empty()) return stored_name;
  return target_dir_ + TargetRemainder(stored_name, bf_.RestoreFullPath_);
}

bool RestoreRun::DecideByMode() {
  const std::string& target = bf_.CurrentFile_;
  // Nothing that a link below the target directory leads to decides: an
  // entry with one on its way is taken, and refused when it is written.
  if (bf_.RestoreMode_ != rmAll && InTree(target)) {
    if (!tree_) tree_ = fs_.OpenTargetTree(target_dir_);
    if (tree_ && !tree_->LinkOnTheWayTo(target).empty()) return true;
  }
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

bool RestoreRun::MakeDirectory(const std::string& stored_name) {
  const std::string directory = platform::ExtractFileDir(bf_.CurrentFile_);
  if (directory.empty()) throw platform::Exception(kUnableToCreateDirectory);
  platform::Status made;
  if (!InTree(bf_.CurrentFile_)) {
    made = fs_.ForceDirectories(directory);
  } else if (platform::TargetTree* tree = Tree()) {
    made = tree->ForceDirectories(directory);
    if (made.code() == platform::kErrorStoppedOnLink) {
      PassOverEntry(BackupError::kCannotReadFile, bf_.CurrentFile_, "a link stands on its way");
      Notify(stored_name, bf_.CurrentFile_, rnLinkRefused, platform::LinkNamedBy(made));
      return false;
    }
  } else {
    made = platform::Status::Error(platform::kErrorPathNotFound,
                                   target_dir_ + ": the target directory could not be made");
  }
  // A directory that cannot be made shows in the test that follows; below
  // the target directory the tree is walked again when the file is made.
  if (made.ok() || fs_.DirectoryExists(directory)) return true;
  PassOverEntry(BackupError::kCannotReadFile, directory,
                made.ok() ? std::string("the directory could not be made") : made.reason());
  Notify(stored_name, bf_.CurrentFile_, rnNoDirectory);
  return false;
}

void RestoreRun::PassOverEntry(BackupError error, const std::string& file,
                               const std::string& reason, const std::string& entry) {
  passed_over_error_ = error;
  passed_over_file_ = file;
  passed_over_reason_ = reason;
  passed_over_entry_ = entry;
}

void RestoreRun::PassOverDamaged(const std::string& why) {
  const std::string target = pending_->target();
  pending_.reset();
  // What the rest of the entry's data holds is not known.
  bf_.BytesFound_ = -1;
  PassOverEntry(BackupError::kCompressionError, reader_->volume_name(), why, entry_name_);
  Notify(entry_name_, target, rnDamagedPassedOver, why);
}

bool RestoreRun::InTree(const std::string& target) const {
  return !target_key_.empty() && TargetKey(fs_, target).starts_with(target_key_);
}

platform::TargetTree* RestoreRun::Tree() {
  // Until it is there, each entry tries again, as each would make its own
  // directory.
  if (!tree_) tree_ = fs_.OpenTargetTree(target_dir_);
  if (!tree_ && fs_.ForceDirectories(target_dir_).ok()) tree_ = fs_.OpenTargetTree(target_dir_);
  return tree_.get();
}

void RestoreRun::WriteTarget(const std::string& stored_name) {
  const std::string target = bf_.CurrentFile_;
  try {
    pending_ = std::make_unique<StagedTarget>(fs_, InTree(target) ? Tree() : nullptr, target,
                                              stored_date_);
  } catch (const std::exception& e) {
    Fail(BackupError::kCannotReadFile, target, platform::ReasonOf(e));
    return;
  }
  pending_stored_name_ = stored_name;
  pending_place_ = entry_place_;
  pending_bytes_ = 0;
  reopened_ = false;
  WritePending();
}

void RestoreRun::WritePending() {
  BlockOutcome outcome;
  try {
    outcome = DecodeCounted(&pending_->stream());
  } catch (const ArchiveReadFailure&) {
    throw;
  } catch (const platform::EWriteError& e) {
    const std::string target = pending_->target();
    pending_.reset();
    Fail(BackupError::kCannotReadFile, target, platform::ReasonOf(e));
    return;
  } catch (const std::exception& e) {
    // Anything else that ends the data is the archive's fault: it gave out
    // inside the entry, or holds what no block can be.
    pending_.reset();
    FailInArchive(BackupError::kCannotReadFile, ArchiveFailure(e));
    return;
  }
  if (!outcome.damage.empty()) {
    PassOverDamaged(outcome.damage);
    return;
  }
  // A block that ends on a short chunk ends the file: it takes its place
  // now, before the next record is read.
  if (outcome.ended && !outcome.may_go_on && !bf_.StopRequested() && bf_.ContinueFlag_ &&
      bf_.Error() == BackupError::kNone) {
    CommitPending();
    entry_complete_ = true;
  }
}

BlockOutcome RestoreRun::DecodeCounted(platform::Stream* target) {
  CountingSink sink(target, bf_.BytesFound_);
  const BlockOutcome outcome =
      RunBlock(bf_, *reader_, &sink, true, chunks_ahead_.get(), bf_.PassOverDamage_);
  if (target != nullptr) pending_bytes_ += sink.written();
  // Damaged data is the archive's fault, not the target's.
  if (bf_.Error() == BackupError::kCompressionError) {
    const std::string reason = bf_.ErrorReason_;
    FailInArchive(bf_.Error(), reason);
  }
  return outcome;
}

void RestoreRun::CountFileList() {
  BlockDecoder block(*reader_, true, false, chunks_ahead_.get());
  DecodedChunk chunk;
  while (bf_.ContinueFlag_ && block.Next(chunk)) {
    if (chunk.damaged && !list_uncounted_) {
      list_uncounted_ = true;
      Notify(std::string(kFileListName), "", rnFileListUncounted, chunk.flaw);
    }
    if (list_uncounted_) {
      bf_.BytesFound_ = -1;
    } else if (bf_.BytesFound_ >= 0) {
      bf_.BytesFound_ += chunk.size;
    }
    bf_.ProcessMessages();
  }
  block.Finish();
}

void RestoreRun::PassOver() {
  bf_.BytesFound_ = -1;
  RunBlock(bf_, *reader_, nullptr, false, nullptr, false);
}

void RestoreRun::ReadUnwritten() {
  try {
    if (file_list_) {
      CountFileList();
    } else {
      PassOver();
    }
  } catch (const platform::EReadError& e) {
    // The archive's fault inside the entry, as while an entry is written.
    FailInArchive(BackupError::kCannotReadFile, ArchiveFailure(e));
  }
}

void RestoreRun::Reopen() {
  entry_complete_ = false;
  const std::string target = bf_.CurrentFile_;
  try {
    auto staged = std::make_unique<StagedTarget>(fs_, InTree(target) ? Tree() : nullptr, target,
                                                 stored_date_);
    const std::unique_ptr<platform::FileStream> placed =
        fs_.Open(target, platform::OpenMode::kRead);
    std::vector<uint8_t> piece(kChunkSize);
    for (int64_t n; (n = placed->Read(piece.data(), kChunkSize)) > 0;) {
      staged->stream().WriteBuffer(piece.data(), n);
    }
    if (!placed->FailureReason().empty()) throw platform::EReadError(placed->FailureReason());
    pending_ = std::move(staged);
    reopened_ = true;
  } catch (const std::exception& e) {
    Fail(BackupError::kCannotReadFile, target, platform::ReasonOf(e));
  }
}

void RestoreRun::CommitPending() {
  if (!pending_) return;
  const std::unique_ptr<StagedTarget> staged = std::move(pending_);
  // A reopened file was counted when it was first put in place.
  const bool again = reopened_;
  reopened_ = false;
  try {
    staged->Commit();
  } catch (const std::exception& e) {
    Fail(BackupError::kCannotReadFile, staged->target(), platform::ReasonOf(e));
    return;
  }
  bf_.BytesRestored_ += pending_bytes_;
  const int64_t bytes = pending_bytes_;
  pending_bytes_ = 0;
  if (again) return;
  if (bf_.OnFileRestored_) bf_.OnFileRestored_(&bf_, staged->target(), bytes);
  const std::optional<std::string> earlier =
      written_.Record(TargetKey(fs_, staged->target()), pending_place_);
  // A target written again is still one file.
  if (!earlier) {
    ++bf_.FilesDone_;
  } else {
    Notify(pending_stored_name_, staged->target(), rnWrittenTwice, *earlier);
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
  reader_->ReleaseVolume();
  const Continuation next = ParseContinuation(record);
  // The digits become a file name's extension: nothing else may.
  if (next.number < 0) throw NotANumber(next.digits);
  // Only the volume after this one may follow; going back, or skipping
  // ahead, is damage (and a chain going back would never end).
  if (!reader_->MayFollow(next)) {
    const int volume = reader_->volume_number();
    throw platform::Exception(kCannotReadArchive,
                              "volume " +
                                  (volume > 0 ? std::to_string(volume) : reader_->volume_name()) +
                                  " names volume " + next.digits + " to follow it");
  }
  reader_->TurnTo(next);
  written_.AddVolume(next.number, reader_->volume_name());
  if (!AskForVolume(next)) return;

  reader_->OpenVolume();
  // No writer goes on after a file's last, short chunk, where the file was
  // put in place; should an archive do so, the file goes on in a copy.
  if (entry_complete_) {
    Reopen();
    if (!bf_.ContinueFlag_) return;
  }
  // The entry's temporary file stays open across the change, so its data
  // goes on where it ended.
  if (pending_) {
    WritePending();
  } else {
    ReadUnwritten();
  }
}

bool RestoreRun::AskForVolume(const Continuation& next) {
  std::string disk_text = next.digits;
  while (!disk_text.empty() && disk_text.front() == '0') disk_text.erase(0, 1);
  do {
    if (bf_.OnNeedDisk_) {
      if (disk_text.empty()) throw NotANumber(disk_text);
      bf_.OnNeedDisk_(&bf_, static_cast<uint16_t>(std::stoi(disk_text)), bf_.ContinueFlag_);
    } else {
      const std::string question = "Please insert disk " + disk_text + " and click OK to continue.";
      bf_.ContinueFlag_ =
          bf_.services_.boxes->Show(question, "Information", platform::BoxIcon::kInformation,
                                    platform::BoxButtons::kOkCancel) == platform::BoxResult::kOk;
    }
  } while (!bf_.StopRequested() && bf_.ContinueFlag_ && !fs_.FileExists(reader_->volume_name()));
  return bf_.ContinueFlag_;
}

}  // namespace engine
