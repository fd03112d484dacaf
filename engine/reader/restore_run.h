// One run of TBackupFile::Restore: the state it keeps from opening the
// archive to the report, and its steps in order.
//
// The run opens the archive (or takes RestoreStream), reads the header, then
// walks the records: a file entry is restored or its data passed over, a
// continuation record moves to the next volume (asking for it) and goes on
// with the interrupted entry's data. At the end marker, or once ContinueFlag
// is clear, it releases the volume, raises the last progress event, clears
// Busy and reports the recorded error once. Failures the run does not
// record leave it as exceptions; the volume and target are released and
// Busy cleared on that way out too.
//
// Beyond restoring in place, the run guards against hostile archives: with a
// target directory no entry is written outside it, without one no entry goes
// to a drive outside RestoreDrives (both refused with error 1, ending the
// run; a name that an OnRestoreFile handler gives is the caller's own and is
// not checked); a record length above kMaxRecordLength is taken as a damaged
// archive (EReadError), so that no name is read into memory of a size the
// archive dictates. An entry whose directory cannot be created is passed
// over, and the run goes on but ends with error 1.
//
// A continuation record in a caller's stream ends the run as a declined
// volume would (the stream has no next volume and stays the caller's); one
// before any file entry has nothing to continue and is a read failure; its
// three digits must be decimal, since they name the next volume's file.
#ifndef VASTOR_ENGINE_READER_RESTORE_RUN_H_
#define VASTOR_ENGINE_READER_RESTORE_RUN_H_

#include <cstdint>
#include <memory>
#include <string>

#include "engine/backup_file.h"
#include "engine/reader/inflate_pipeline.h"
#include "platform/file_system.h"
#include "platform/stream.h"

namespace engine {

// Longer than any Windows path: a longer record is damage.
inline constexpr int32_t kMaxRecordLength = 32767;

class RestoreRun {
 public:
  RestoreRun(TBackupFile& owner, const std::string& archive_name,
             const std::string& target_dir);
  // Also after an exception: releases the volume and clears Busy.
  ~RestoreRun();
  RestoreRun(const RestoreRun&) = delete;
  RestoreRun& operator=(const RestoreRun&) = delete;

  // Performs the whole run; true when the end marker was reached without a
  // failure or a stop.
  bool Execute();

 private:
  void Fail(int32_t code);
  void Notify(const std::string& stored_name, TRestoreNotice notice);

  void OpenArchive();
  void ReadHeader();
  void ReadRecords();
  void RestoreEntry(const std::string& stored_name);
  // Forms CurrentFile; with check, false when the stored name is refused.
  bool FormTargetName(const std::string& stored_name, bool check);
  bool DecideByMode();
  void WriteTarget();
  void ContinueOnNextVolume(const std::string& record);
  // Asks for the volume named by disk_digits until its file exists or the
  // question is declined; true when it is there.
  bool AskForVolume(const std::string& disk_digits);

  TBackupFile& bf_;
  platform::FileSystem& fs_;
  std::string archive_name_;
  std::string target_dir_;
  const bool stream_mode_;

  std::unique_ptr<platform::FileStream> volume_file_;
  platform::Stream* volume_ = nullptr;

  int32_t stored_date_ = 0;
  bool do_restore_ = true;
  bool entry_seen_ = false;
  bool directory_failed_ = false;
  bool busy_set_ = false;
  // With more than one thread: the workers lent to the block decoder for the
  // whole run.
  std::unique_ptr<ChunksAhead> chunks_ahead_;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_RESTORE_RUN_H_
