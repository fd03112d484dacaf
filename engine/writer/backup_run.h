// One run of TBackupFile::Backup: the state it keeps from the selection to
// the report, and its steps in order.
//
// The run selects the files, raises the first progress event, measures the
// files (and saves the file-ID list to a temporary file), writes the header,
// then one entry per file with its data block (WriteFileData, which also
// changes volumes), and the end marker when nothing failed or stopped. It
// then cleans up, raises the last progress event, clears Busy and reports
// the recorded error once.
//
// Two safeguards go beyond writing in place. An archive written to a named
// file without volumes is written under a temporary name in its directory
// and put in the archive's place only when the run has succeeded, so a
// failed or stopped run leaves the previous archive as it was. With
// SetArchiveFlag, archive attributes are cleared only after a successful
// run, and only for files whose stamp (times to the host's resolution, size
// and identity) is still the one taken when they were opened for their
// entries, so that no file drops out of the next incremental backup unless
// an archive holds its present content. A file whose stamp after its last
// read differs from the one taken at its open changed while it was read:
// it is stored as read, told (bnChangedWhileRead) and keeps its attribute.
// A file whose attribute cannot be cleared is told (bnNotMarked). With
// DeferArchiveFlag the files to clear are handed to the component for
// ClearArchiveFlags instead.
//
// What the archive cannot hold is found while selecting and told through
// OnBackupNotice; the run goes on with the rest. A stop request is heeded
// while selecting and measuring as well as while writing. With MeasureOnly
// the run ends after measuring, having told each file it would store.
#ifndef VASTOR_ENGINE_WRITER_BACKUP_RUN_H_
#define VASTOR_ENGINE_WRITER_BACKUP_RUN_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/backup_file.h"
#include "engine/writer/archive_marks.h"
#include "engine/writer/chunk_encoder.h"
#include "engine/writer/chunk_pipeline.h"
#include "engine/writer/file_selection.h"
#include "platform/file_system.h"
#include "platform/stream.h"

namespace engine {

class BackupRun {
 public:
  BackupRun(TBackupFile& owner, const std::string& archive_name);
  // Also after an exception: releases the files, removes the temporary
  // files and clears Busy.
  ~BackupRun();
  BackupRun(const BackupRun&) = delete;
  BackupRun& operator=(const BackupRun&) = delete;

  // Performs the whole run; true exactly when the archive is complete.
  bool Execute(const std::vector<std::string>& specs);

 private:
  // A selected file on its way into the archive: found, then opened for its
  // entry, then read into chunks. With chunks compressed ahead, the files
  // after the one being written are opened and read while it is written.
  struct OpenedFile {
    size_t index = 0;  // in the selection
    bool exists = false;
    bool opened = false;
    bool open_failed = false;
    std::string failure;  // why it could not be opened
    platform::FailureKind failure_kind = platform::FailureKind::kOther;
    // Open while bytes of it are left to read.
    std::unique_ptr<platform::FileStream> source;
    platform::FileStamp stamp;
    int64_t size = -1;
    int32_t date = 0;
    int32_t unread = 0;  // bytes not yet read into chunks
    // Its stamp after the last read was not the one taken at the open.
    bool changed = false;
  };
  // Records a failure: ErrorCode := code, ContinueFlag cleared, and what it
  // concerns (a drive path) with the host's words for its cause and its kind.
  void Fail(BackupError error, const std::string& file, const std::string& reason,
            platform::FailureKind kind = platform::FailureKind::kOther);
  // A failure to write to the current volume.
  void FailArchive(const std::string& reason,
                   platform::FailureKind kind = platform::FailureKind::kOther);
  // A failure to write to the current volume, for the cause that e carries.
  void FailArchive(const std::exception& e);

  void Select(const std::vector<std::string>& specs);
  // OnSelectFile as the selection asks it; none when unassigned.
  FileSelection::Filter SelectFilter();
  void Tell(const std::string& filename, TBackupNotice notice, const std::string& detail);
  void Measure();
  void SaveFileIdList();
  // With MeasureOnly, in place of writing: the counts, and the result.
  void EndMeasuring();
  // Fails the run when the archive would pass the format's limits or the
  // volume limit cannot be used.
  bool RefusedByLimits();
  void StartArchive();
  void CreateFirstVolume();
  void WriteEntries();
  void WriteEntry(size_t index);
  void Finish();
  void ClearArchiveAttributes();
  void DeleteFileIdList();

  // Writes one data block of the source from its current position and, when
  // the volume is full before the source ends, changes the volume.
  void WriteFileData();
  bool VolumeHasRoom();
  // The next chunk of the source, read and compressed: on the calling
  // thread, or taken in order from the chunks compressed ahead.
  struct ReadyChunk {
    const uint8_t* input;
    const uint8_t* output;
    int count;  // 0 when the source delivered nothing
    EncodedChunk encoded;
  };
  ReadyChunk NextChunk();
  // Moves past the chunk NextChunk gave from the pipeline.
  void TakeChunk();
  // Reads ahead into the free slots of the pipeline.
  void ReadAhead();
  // Makes the last of opened_ a file with bytes to read, finding and
  // opening files as needed; false when reading ahead ended or waits.
  bool FileToRead();
  // Fills buffer with up to one chunk of the unread bytes of file; returns
  // the count, 0 when the source delivers nothing.
  int ReadChunk(OpenedFile& file, uint8_t* buffer);
  void ChangeVolume();
  void AddArchiveSize(int64_t bytes);
  void WriteText(const std::string& text);

  TBackupFile& bf_;
  platform::FileSystem& fs_;
  const std::string given_archive_name_;
  const bool stream_mode_;
  // The volume limit in force: 0 in stream mode, which has one volume.
  const int32_t max_size_;
  const int level_;

  std::vector<SelectedFile> selection_;
  std::string file_id_lines_;
  std::string file_id_name_;     // the file-ID list's temporary file
  bool file_id_listed_ = false;  // the list heads the selection
  bool stopped_ = false;         // a stop was requested before writing
  int64_t total_size_ = 0;

  std::string archive_name_;  // the current volume's file
  std::string staging_name_;  // temporary file standing in for the archive
  std::unique_ptr<platform::FileStream> volume_file_;
  platform::Stream* volume_ = nullptr;
  uint16_t volume_number_ = 0;

  // Finds the next selected file and puts it last in opened_; false when
  // none is left.
  bool FindNext();
  // Opens a file found, taking its stamp, size and date; a failure is kept
  // for its entry.
  void OpenFound(OpenedFile& file);

  // Front: the entry being written; back: the file being read.
  std::deque<OpenedFile> opened_;
  size_t next_index_ = 0;  // of the selected file to find next
  // The bytes of the entry being written that are still to come.
  int32_t remaining_ = 0;
  std::vector<uint8_t> input_;
  std::vector<uint8_t> output_;
  ChunkEncoder encoder_;
  // With more than one thread: the chunks compressed ahead, and whether
  // reading ahead has ended (a source gave nothing or could not be opened:
  // the run stops there, and nothing after it is read).
  std::unique_ptr<ChunkPipeline> pipeline_;
  size_t taken_ = 0;  // chunks of the oldest batch written
  bool read_ended_ = false;

  // The files whose entries were written in full, as they were when opened.
  ArchiveMarks written_;
  bool result_ = false;
};

}  // namespace engine

#endif  // VASTOR_ENGINE_WRITER_BACKUP_RUN_H_
