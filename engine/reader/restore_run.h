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
// A target is written beside itself under a temporary name and put in place
// only when its data is complete; a failure, a stop, a declined volume or an
// exception removes it and leaves the previous file as it was. Its data is
// complete as soon as its block ends on a chunk of fewer than 16384 bytes
// (the writer goes on in a next volume only after a full chunk): it is put
// in place then, before the next record is read, so that an archive cut off
// after it still gives it. A block that ends on a full chunk, or without
// one, may go on in the next volume: its target stays open until the next
// record shows (a continuation record: the data goes on), and when that
// record cannot be read the entry fails with error 1 (its data may be
// incomplete). Should a continuation follow a file that was put in place
// (no writer does that), the file goes on in a staged copy of it, put in
// place in its turn. FilesDone counts the files put in place. A target written a second time
// in one run (two entries that flatten to one name) is told through
// rnWrittenTwice, with the earlier entry's stored name read back from its
// volume (WrittenTargets keeps a few bytes per target, not the names). At
// the end marker, what the archive held is compared with what its header
// announced (EntriesFound, BytesFound; rnCountsDiffer).
//
// Beyond restoring in place, the run guards against hostile archives: with a
// target directory no entry is written outside it: the directory is resolved
// once, when the first entry is written, and every target below it is
// reached through its TargetTree, which enters no link on an entry's way (a
// link planted there, or a folder swapped for one while the run goes on).
// Such an entry is refused (rnLinkRefused) and the run goes on but ends with
// error 1. Without a target directory no entry goes
// to a drive outside RestoreDrives (both refused with error 1, ending the
// run; a name that an OnRestoreFile handler gives is the caller's own and is
// not checked); a record length above kMaxRecordLength is taken as a damaged
// archive (EReadError), so that no name is read into memory of a size the
// archive dictates. An entry whose directory cannot be created is passed
// over, and the run goes on but ends with error 1. With PassOverDamage an
// entry whose data is damaged is passed over in the same way (error 6,
// naming the volume and the entry): the rest of its data, on further
// volumes too, is passed over undecoded, and the next entry is restored.
//
// Any failure while a target's data is written, on a further volume too,
// is that entry's (error 1, naming its target), so that the run names each
// file it began and did not restore; the archive ending inside the data of
// an entry (written or not) is error 1 naming the volume and the entry. A
// read that the host fails (ArchiveReadFailure, a failing disk) is no entry's
// failure and no damage: the run ends with error 3, "Cannot read archive",
// naming the volume with the host's words (an exception with them in the
// header). A file-ID list whose data cannot be decoded is told once
// (rnFileListUncounted) and the run goes on: it is never restored, only
// counted.
//
// A continuation record in a caller's stream ends the run as a declined
// volume would (the stream has no next volume and stays the caller's); one
// before any file entry has nothing to continue and is a read failure; its
// three digits must be decimal, since they name the next volume's file, and
// must name the volume after the current one: any other number could lead a
// chain of volumes round in a circle ("Cannot read archive").
//
// An archive given at a further volume (its first bytes a block magic) is
// "Cannot read archive" unless StartAtLaterVolume is set: then the data of
// the entry that goes on there is passed over undecoded (and on the volumes
// after, should it go on), rnStartsInsideEntry is told once, and the run
// goes on from the next entry with no header: no count is compared. The
// volume's number comes from its extension; without one, the first
// continuation record may name any further volume.
#ifndef VASTOR_ENGINE_READER_RESTORE_RUN_H_
#define VASTOR_ENGINE_READER_RESTORE_RUN_H_

#include <cstdint>
#include <memory>
#include <string>

#include "engine/backup_file.h"
#include "engine/format.h"
#include "engine/reader/archive_reader.h"
#include "engine/reader/block_run.h"
#include "engine/reader/inflate_pipeline.h"
#include "engine/reader/staged_target.h"
#include "engine/reader/written_targets.h"
#include "platform/file_system.h"
#include "platform/stream.h"

namespace engine {

class RestoreRun {
 public:
  RestoreRun(TBackupFile& owner, const std::string& archive_name, const std::string& target_dir);
  // Also after an exception: releases the volume and clears Busy.
  ~RestoreRun();
  RestoreRun(const RestoreRun&) = delete;
  RestoreRun& operator=(const RestoreRun&) = delete;

  // Performs the whole run; true when the end marker was reached without a
  // failure or a stop.
  bool Execute();

 private:
  // Records a failure: the code, what it concerns and why, and stops.
  void Fail(BackupError error, const std::string& file, const std::string& reason);
  // Records a failure of the archive inside the current entry: ErrorFile
  // names the volume, ErrorEntry the entry.
  void FailInArchive(BackupError error, const std::string& reason);
  void Notify(const std::string& stored_name, const std::string& file, TRestoreNotice notice,
              const std::string& detail = std::string());

  void OpenArchive();
  void ReadHeader();
  // The archive begins inside an entry of an earlier volume: refused, or
  // (with StartAtLaterVolume) told and begun without a header.
  void StartInsideEntry();
  void ReadRecords();
  void RestoreEntry(const std::string& stored_name);
  // Forms CurrentFile; with check, false (and the run failed) when the
  // stored name is refused.
  bool FormTargetName(const std::string& stored_name, bool check);
  // The target that a stored name leads to, before any handler.
  std::string FormedTarget(const std::string& stored_name) const;
  bool DecideByMode();
  bool MakeDirectory(const std::string& stored_name);
  // True when target lies below the target directory, where its tree leads.
  bool InTree(const std::string& target) const;
  // The tree of the target directory, opened (and the directory made) when
  // first asked for and then kept; null while it cannot be.
  platform::TargetTree* Tree();
  // Records that an entry is not written and why: the run's error (error,
  // what it concerns, why, and with entry the entry in the archive) unless
  // a later failure takes its place.
  void PassOverEntry(BackupError error, const std::string& file, const std::string& reason,
                     const std::string& entry = std::string());
  // Gives up the pending target of an entry whose data is damaged (why),
  // the rest of whose data has been passed over: the file already there
  // stays, and the run goes on.
  void PassOverDamaged(const std::string& why);
  void WriteTarget(const std::string& stored_name);
  // Decodes the current block into the pending target, which it fails
  // (error 1) when the decoding or writing raises; a failed read of the
  // host's (ArchiveReadFailure) goes on to the run.
  void WritePending();
  // Decodes the block where the reader stands into target, or without
  // keeping it when target is null, and adds what it decoded to BytesFound.
  BlockOutcome DecodeCounted(platform::Stream* target);
  // Decodes the file-ID list's block to count its bytes into BytesFound; a
  // chunk that cannot be decoded makes them unknown, told once.
  void CountFileList();
  // Passes over the current block undecoded: BytesFound is no longer known.
  void PassOver();
  // Reads past the block of an entry that is not written: the file-ID
  // list's is counted, any other passed over. The archive ending inside
  // it, or a volume that cannot be moved in, fails the run (error 1,
  // naming the volume and the entry), as while an entry's data is written.
  void ReadUnwritten();
  // Puts the staged target, whose data is complete, in its place.
  void CommitPending();
  // Stages a copy of the target the entry read last put in place, for its
  // data to go on in.
  void Reopen();
  void ContinueOnNextVolume(const std::string& record);
  // Asks for the volume that next names, the reader's current one, until
  // its file exists or the question is declined; true when it is there.
  bool AskForVolume(const Continuation& next);
  void CompareCounts();

  TBackupFile& bf_;
  platform::FileSystem& fs_;
  std::string archive_name_;
  std::string target_dir_;
  // The target directory expanded and upper-cased, to tell what lies below.
  std::string target_key_;
  std::unique_ptr<platform::TargetTree> tree_;
  const bool stream_mode_;

  // The archive being read, from opening it to the end of the run.
  std::unique_ptr<ArchiveReader> reader_;

  // The stored name of the entry read last, and where it stands.
  std::string entry_name_;
  WrittenTargets::Place entry_place_;
  int32_t stored_date_ = 0;
  bool do_restore_ = true;
  // The entry read last is the file-ID list: its data is decoded only to be
  // counted.
  bool file_list_ = false;
  // The file-ID list could not be counted (told once).
  bool list_uncounted_ = false;
  // The entry read last was put in place when its block ended.
  bool entry_complete_ = false;
  // The pending target is a copy of one put in place already.
  bool reopened_ = false;
  bool entry_seen_ = false;
  // The run began at a further volume, inside an entry: no header was read.
  bool starts_inside_ = false;
  bool end_reached_ = false;
  bool busy_set_ = false;
  // The last entry passed over (its directory could not be made, a link
  // stood on its way, its data is damaged): the run's error unless a later
  // failure takes its place.
  BackupError passed_over_error_ = BackupError::kNone;
  std::string passed_over_file_;
  std::string passed_over_reason_;
  std::string passed_over_entry_;

  // The entry being written, until its data is complete and the next record
  // shows that it does not go on in another volume.
  std::unique_ptr<StagedTarget> pending_;
  std::string pending_stored_name_;
  WrittenTargets::Place pending_place_;
  int64_t pending_bytes_ = 0;
  // Targets put in place in this run, each with the entry written there.
  WrittenTargets written_;
  // With more than one thread: the workers lent to the block decoder for the
  // whole run.
  std::unique_ptr<ChunksAhead> chunks_ahead_;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_READER_RESTORE_RUN_H_
