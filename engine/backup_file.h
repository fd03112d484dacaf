// TBackupFile: the archive engine as one non-visual component.
//
// Backup writes the archive of a list of file specifications (masks,
// recursion, incremental selection) into one file, a chain of volumes of
// bounded size, or a caller's stream (":STREAM"); Restore reads it back under
// a restore policy. Every failure takes one of two channels: ErrorCode with
// ContinueFlag cleared, reported once at the end of the operation through
// OnError or an error box; or an exception with an English message that
// leaves the operation at once.
//
// All names and texts are bytes in the ANSI code page of the platform.
#ifndef VASTOR_ENGINE_BACKUP_FILE_H_
#define VASTOR_ENGINE_BACKUP_FILE_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/error_code.h"
#include "engine/reader/restore_notice.h"
#include "engine/writer/archive_marks.h"
#include "engine/writer/backup_notice.h"
#include "platform/component.h"
#include "platform/services.h"
#include "platform/status.h"
#include "platform/stream.h"

namespace engine {

class ArchiveReader;
class ChunksAhead;
struct BlockOutcome;

using platform::TComponent;
using platform::TObject;

enum TBackupMode : uint8_t { bmAll, bmIncremental };
enum TRestoreMode : uint8_t { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };
enum TCompressionLevel : uint8_t { clFastest, clNone, clDefault, clMax };
using TPercentage = uint8_t;

using TProgressEvent = std::function<void(TObject* Sender, const std::string& Filename,
                                          TPercentage Percent, bool& Continue)>;
using TNeedDiskEvent = std::function<void(TObject* Sender, uint16_t DiskID, bool& Continue)>;
using TRestoreFileEvent =
    std::function<void(TObject* Sender, std::string& Filename, int32_t FA, bool& DoRestore)>;
using TBackupErrorEvent =
    std::function<void(TObject* Sender, int32_t Error, const std::string& ErrString)>;
// Asked by Backup while it selects, for each file that a specification
// would take and each directory it would enter: Filename is the drive path
// as the host spells it, Relative the part of it below the specification's
// folder ("sub\x.db"), Directory true for a directory. Clearing Select
// leaves the file, or the directory with all it holds, out without a
// notice: the caller chose so.
using TSelectFileEvent =
    std::function<void(TObject* Sender, const std::string& Filename, const std::string& Relative,
                       bool Directory, bool& Select)>;
// Told of each file that Backup stores, with its drive path as the host
// spells it and the bytes of its data, once its entry is complete; with
// MeasureOnly, of each file it would store, once measured. The file-ID list
// is not told.
using TFileStoredEvent =
    std::function<void(TObject* Sender, const std::string& Filename, int64_t Size)>;

// The zlib level of each compression level (the enumeration is not in level
// order); -2, which zlib refuses, for a value outside the enumeration.
int ZlibLevel(TCompressionLevel level);
// The text of the error box: the message, and under it what the failure
// concerns (the archive or the file, by the code; the archive and the entry
// when entry is given) with the host's reason, "Cannot write to
// archive\nArchive: A:\Vastor.bck (No space left on device)"; the message
// alone when neither is known. In UTF-8, for the box.
std::string ErrorBoxText(int32_t code, const std::string& file, const std::string& reason,
                         const std::string& entry = std::string());
// BytesDone × 100 ÷ TotalSize without overflow, within 0..100 (a file that
// grew during the run, or a TotalSize of 0, gives 100).
TPercentage Percentage(int64_t bytes_done, int64_t total_size);

class TBackupFile : public TComponent {
 public:
  // services: the file system, boxes and event loop to use; the process-wide
  // defaults when null.
  explicit TBackupFile(TComponent* owner = nullptr, const platform::Services* services = nullptr);

  // Design-time properties, in the order in which they are saved.
  // The engine's version, as the read-only property gives it.
  static constexpr char kVersion[] = "3.00";
  std::string Version() const { return kVersion; }
  void SetVersion(const std::string&) {}
  const std::string& BackupTitle() const { return BackupTitle_; }
  void SetBackupTitle(const std::string& value) { BackupTitle_ = value; }
  TBackupMode BackupMode() const { return BackupMode_; }
  // A change to bmIncremental also sets SetArchiveFlag.
  void SetBackupMode(TBackupMode value);
  TCompressionLevel CompressionLevel() const { return CompressionLevel_; }
  void SetCompressionLevel(TCompressionLevel value) { CompressionLevel_ = value; }
  TRestoreMode RestoreMode() const { return RestoreMode_; }
  void SetRestoreMode(TRestoreMode value) { RestoreMode_ = value; }
  int32_t MaxSize() const { return MaxSize_; }
  void SetMaxSize(int32_t value) { MaxSize_ = value; }
  bool SetArchiveFlag() const { return SetArchiveFlag_; }
  void SetSetArchiveFlag(bool value) { SetArchiveFlag_ = value; }
  const TProgressEvent& OnProgress() const { return OnProgress_; }
  void SetOnProgress(TProgressEvent handler) { OnProgress_ = std::move(handler); }
  const TNeedDiskEvent& OnNeedDisk() const { return OnNeedDisk_; }
  void SetOnNeedDisk(TNeedDiskEvent handler) { OnNeedDisk_ = std::move(handler); }
  const TRestoreFileEvent& OnRestoreFile() const { return OnRestoreFile_; }
  void SetOnRestoreFile(TRestoreFileEvent handler) { OnRestoreFile_ = std::move(handler); }
  const TBackupErrorEvent& OnError() const { return OnError_; }
  void SetOnError(TBackupErrorEvent handler) { OnError_ = std::move(handler); }
  bool RestoreFullPath() const { return RestoreFullPath_; }
  void SetRestoreFullPath(bool value) { RestoreFullPath_ = value; }
  bool SaveFileID() const { return SaveFileID_; }
  void SetSaveFileID(bool value) { SaveFileID_ = value; }

  // Run-time values, written by the operations.
  int32_t FileCount() const { return FileCount_; }
  int32_t FilesDone() const { return FilesDone_; }
  int32_t TotalSize() const { return TotalSize_; }
  int32_t BytesDone() const { return BytesDone_; }
  int32_t ArchiveSize() const { return ArchiveSize_; }
  const std::string& CurrentFile() const { return CurrentFile_; }
  bool Busy() const { return Busy_; }
  bool ContinueFlag() const { return ContinueFlag_; }
  void SetContinueFlag(bool value) { ContinueFlag_ = value; }
  int32_t ErrorCode() const { return ErrorCode_; }
  BackupError Error() const { return static_cast<BackupError>(ErrorCode_); }
  // Borrowed streams for the ":STREAM" pseudo-name; never released here.
  platform::Stream* RestoreStream() const { return RestoreStream_; }
  void SetRestoreStream(platform::Stream* stream) { RestoreStream_ = stream; }
  platform::Stream* BackupStream() const { return BackupStream_; }
  void SetBackupStream(platform::Stream* stream) { BackupStream_ = stream; }
  // Drive letters (upper case) that stored names may reach when Restore has
  // no target directory; an entry bound for another drive is refused.
  const std::string& RestoreDrives() const { return RestoreDrives_; }
  void SetRestoreDrives(const std::string& letters) { RestoreDrives_ = letters; }
  // Restore passes over an entry whose data is damaged (a chunk that
  // cannot be decoded) and goes on with the next: the previous file stays as
  // it was, the entry is told (rnDamagedPassedOver), and the run ends
  // false with error 6 naming the last such entry. Off (the default), the
  // first damaged entry ends the run. Damage that leaves the reader out of
  // step with the archive ends the run either way.
  bool PassOverDamage() const { return PassOverDamage_; }
  void SetPassOverDamage(bool value) { PassOverDamage_ = value; }
  // Restore may begin at a further volume of a set, one that begins with
  // the data that goes on from the volume before instead of the header: it
  // passes over that data undecoded, tells rnStartsInsideEntry once and
  // restores the entries that begin there and after. Without the header
  // TotalSize and FileCount are 0, so OnProgress's percentage says nothing,
  // and nothing is held against them. Off (the default), such a volume is
  // "Cannot read archive".
  bool StartAtLaterVolume() const { return StartAtLaterVolume_; }
  void SetStartAtLaterVolume(bool value) { StartAtLaterVolume_ = value; }
  // Told why Restore passes over or refuses an entry.
  const TRestoreNoticeEvent& OnRestoreNotice() const { return OnRestoreNotice_; }
  void SetOnRestoreNotice(TRestoreNoticeEvent handler) { OnRestoreNotice_ = std::move(handler); }
  // Told which files Backup leaves out, and why, while it selects them;
  // then of each stored file that changed while it was read, and of each
  // whose archive attribute could not be cleared (backup_notice.h).
  const TBackupNoticeEvent& OnBackupNotice() const { return OnBackupNotice_; }
  void SetOnBackupNotice(TBackupNoticeEvent handler) { OnBackupNotice_ = std::move(handler); }
  // Consulted while Backup selects; unassigned (the default), every file
  // that the specifications select is taken.
  const TSelectFileEvent& OnSelectFile() const { return OnSelectFile_; }
  void SetOnSelectFile(TSelectFileEvent handler) { OnSelectFile_ = std::move(handler); }
  const TFileStoredEvent& OnFileStored() const { return OnFileStored_; }
  void SetOnFileStored(TFileStoredEvent handler) { OnFileStored_ = std::move(handler); }
  // Told of each file that Restore puts in place, its data complete, with
  // its target name and its bytes; a target written twice is told twice.
  const TFileStoredEvent& OnFileRestored() const { return OnFileRestored_; }
  void SetOnFileRestored(TFileStoredEvent handler) { OnFileRestored_ = std::move(handler); }
  // Backup only selects and measures: it tells what it leaves out and what
  // it would store, sets FileCount and TotalSize, raises its first and last
  // progress events, and writes nothing (no archive, no temporary file, no
  // attribute). Its result is then true when the selection and measuring
  // ended without a stop and the archive would stay within the format.
  bool MeasureOnly() const { return MeasureOnly_; }
  void SetMeasureOnly(bool value) { MeasureOnly_ = value; }
  // Files (and linked directories) the last Backup left out, as told
  // through OnBackupNotice; a specification that selected nothing is not
  // counted.
  int32_t FilesLeftOut() const { return FilesLeftOut_; }
  // What the last failure concerns (the drive path of the archive volume or
  // of the file) and the host's words for its cause; empty when not known.
  // Set together with ErrorCode.
  const std::string& ErrorFile() const { return ErrorFile_; }
  const std::string& ErrorReason() const { return ErrorReason_; }
  // The kind of that cause, for a caller that words it in its own language;
  // kOther when not known. Set by Backup together with ErrorReason.
  platform::FailureKind ErrorKind() const { return ErrorKind_; }
  // The stored name of the entry whose data the archive failed to give
  // (it ends inside it, or a chunk is damaged): ErrorFile then names the
  // archive's volume, not the target. Empty for any other failure.
  const std::string& ErrorEntry() const { return ErrorEntry_; }
  // Of the last Restore: the file entries read (the file-ID list not
  // counted), and the bytes their data decoded to, or -1 when the data of
  // some entry was passed over undecoded.
  int64_t EntriesFound() const { return EntriesFound_; }
  int64_t BytesFound() const { return BytesFound_; }
  // Of the last Restore: the bytes of the files put in place.
  int64_t BytesRestored() const { return BytesRestored_; }
  // A flag that another thread or a signal handler sets to stop the running
  // operation as a handler that clears Continue would: it is tested while
  // selecting and measuring, before every event and after every chunk.
  // Borrowed; null (the default) for none.
  void SetStopRequest(const std::atomic<bool>* flag) { StopRequest_ = flag; }
  // True when a stop was requested; clears ContinueFlag then.
  bool StopRequested();
  // Threads that compress (Backup) or inflate (Restore) chunks ahead of the
  // calling thread, which still reads, writes and raises every event in
  // order: 1 does all on the calling thread, 0 takes one per core.
  int Threads() const { return Threads_; }
  void SetThreads(int value) { Threads_ = value < 0 ? 1 : value; }
  // With SetArchiveFlag, a successful Backup clears no archive attribute
  // itself but keeps the files it stored (a name and a stamp each) until
  // ClearArchiveFlags, so that a caller can first read the archive back and
  // leave every attribute set when it is not intact. Off (the default),
  // Backup clears them at its end.
  bool DeferArchiveFlag() const { return DeferArchiveFlag_; }
  void SetDeferArchiveFlag(bool value) { DeferArchiveFlag_ = value; }
  // Clears the archive attributes that the last Backup left to clear
  // (DeferArchiveFlag): of each file still as it was when it was read, as
  // Backup would have; tells each file whose attribute could not be cleared
  // through OnBackupNotice (bnNotMarked). Nothing is left to clear
  // afterwards, nor after a Backup that did not succeed. False when a file
  // was told.
  bool ClearArchiveFlags();

  // Writes the archive of the files that specs select; true exactly when the
  // end marker was written.
  bool Backup(const std::vector<std::string>& specs, const std::string& archive_name);
  // Restores the archive into target_dir (empty: the stored paths); true when
  // the end marker was reached without a failure or a stop.
  bool Restore(const std::string& archive_name, const std::string& target_dir);

  // Reports code through OnError (with the message alone), or an error box
  // with ErrorBoxText when OnError is unassigned.
  void ReportError(int32_t code);
  // Decodes one data block from source into target (given exactly when write
  // is set), or skips it, keeping BytesDone, the progress events and the
  // error as a Restore run does.
  void ExtractFileData(platform::Stream& source, platform::Stream* target, bool write);

  const platform::Services& Services() const { return services_; }

 private:
  friend class BackupRun;
  friend class RestoreRun;
  friend BlockOutcome RunBlock(TBackupFile& bf, ArchiveReader& reader, platform::Stream* target,
                               bool write, ChunksAhead* ahead, bool pass_over_damage);

  // Raises OnProgress, when assigned, with ContinueFlag as Continue.
  void Progress(const std::string& filename, TPercentage percent);
  // Lets the event loop process pending messages.
  void ProcessMessages();

  platform::Services services_;

  // Fields in declaration order.
  std::string BackupTitle_;
  int32_t MaxSize_ = 0;
  TBackupMode BackupMode_ = bmAll;
  TRestoreMode RestoreMode_ = rmAll;
  TCompressionLevel CompressionLevel_ = clFastest;
  bool SetArchiveFlag_ = false;
  int32_t FileCount_ = 0;
  int32_t FilesDone_ = 0;
  int32_t TotalSize_ = 0;
  int32_t BytesDone_ = 0;
  int32_t ArchiveSize_ = 0;
  std::string CurrentFile_;
  bool Busy_ = false;
  bool ContinueFlag_ = false;
  int32_t ErrorCode_ = 0;
  platform::Stream* RestoreStream_ = nullptr;
  platform::Stream* BackupStream_ = nullptr;
  bool RestoreFullPath_ = false;
  bool SaveFileID_ = false;
  TProgressEvent OnProgress_;
  TNeedDiskEvent OnNeedDisk_;
  TRestoreFileEvent OnRestoreFile_;
  TBackupErrorEvent OnError_;
  // Not part of the saved fields: safety and reporting of Restore.
  std::string RestoreDrives_ = kDefaultRestoreDrives;
  bool PassOverDamage_ = false;
  bool StartAtLaterVolume_ = false;
  TRestoreNoticeEvent OnRestoreNotice_;
  TBackupNoticeEvent OnBackupNotice_;
  TSelectFileEvent OnSelectFile_;
  TFileStoredEvent OnFileStored_;
  TFileStoredEvent OnFileRestored_;
  bool MeasureOnly_ = false;
  int32_t FilesLeftOut_ = 0;
  std::string ErrorFile_;
  std::string ErrorReason_;
  platform::FailureKind ErrorKind_ = platform::FailureKind::kOther;
  std::string ErrorEntry_;
  int64_t EntriesFound_ = 0;
  int64_t BytesFound_ = 0;
  int64_t BytesRestored_ = 0;
  const std::atomic<bool>* StopRequest_ = nullptr;
  int Threads_ = 1;
  bool DeferArchiveFlag_ = false;
  // What the last successful Backup stored, with DeferArchiveFlag.
  ArchiveMarks PendingMarks_;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_BACKUP_FILE_H_
