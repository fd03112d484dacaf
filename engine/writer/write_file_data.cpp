// WriteFileData: one data block of the current source, cut into chunks, and
// the change to the next volume when the current one is full.
#include <cstdlib>
#include <exception>
#include <limits>
#include <string>

#include "engine/format.h"
#include "engine/writer/backup_run.h"
#include "engine/writer/chunk_encoder.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace engine {
namespace {

// Files found at once while reading ahead, the one being written
// included. Empty files take no room among the chunks: without this bound a
// folder of them would all be found before the entry of the first one.
constexpr size_t kMostFilesAhead = 256;

}  // namespace

void BackupRun::WriteFileData() {
  try {
    volume_->WriteBuffer(kCurrentMagic, 4);
    AddArchiveSize(4);
    while (remaining_ > 0 && bf_.ContinueFlag_ && VolumeHasRoom()) {
      const ReadyChunk chunk = NextChunk();
      if (chunk.count == 0) {
        // The source shrank or failed to read: end the block here rather
        // than turn the loop without input.
        const platform::FileStream& source = *opened_.front().source;
        const std::string reason = source.FailureReason();
        Fail(BackupError::kCannotReadFile, source.FileName(),
             reason.empty() ? "the file became shorter while it was read" : reason,
             source.LastFailureKind());
        break;
      }
      remaining_ -= chunk.count;
      bf_.BytesDone_ += chunk.count;
      const int32_t length = chunk.encoded.length;
      if (chunk.encoded.kind == EncodedChunk::kError) {
        Fail(BackupError::kCompressionError, selection_[opened_.front().index].path,
             "the compressor refused the chunk");
      } else {
        WriteInt32(*volume_, length);
        const uint8_t* payload =
            chunk.encoded.kind == EncodedChunk::kCompressed ? chunk.output : chunk.input;
        volume_->WriteBuffer(payload, std::abs(length));
        AddArchiveSize(4 + std::abs(static_cast<int64_t>(length)));
      }
      if (pipeline_) TakeChunk();
      bf_.ProcessMessages();
      bf_.Progress(bf_.CurrentFile_, Percentage(bf_.BytesDone_, bf_.TotalSize_));
    }
    WriteInt32(*volume_, 0);
    if (remaining_ > 0 && bf_.ContinueFlag_) ChangeVolume();
  } catch (const platform::Exception& e) {
    // A write the volume did not take whole, or a volume that could not be
    // created.
    FailArchive(e);
  } catch (const std::exception& e) {
    FailArchive(std::string("an event handler failed: ") + e.what());
  } catch (...) {
    FailArchive("an event handler failed");
  }
}

bool BackupRun::VolumeHasRoom() {
  if (max_size_ == 0) return true;
  const int64_t position = volume_->Position();
  // A volume whose position cannot be told may be full already.
  if (position < 0) throw platform::EWriteError();
  return position < static_cast<int64_t>(max_size_) - kVolumeReserve;
}

BackupRun::ReadyChunk BackupRun::NextChunk() {
  if (!pipeline_) {
    const int n = ReadChunk(opened_.front(), input_.data());
    const EncodedChunk encoded =
        n > 0 ? encoder_.Encode(input_.data(), n, output_.data()) : EncodedChunk{};
    return {input_.data(), output_.data(), n, encoded};
  }
  ReadAhead();
  ChunkToCompress& chunk = pipeline_->Front().chunks[taken_];
  // A read that threw fails the run at the chunk where it happened.
  if (chunk.failure) std::rethrow_exception(chunk.failure);
  return {chunk.input.data(), chunk.output.data(), chunk.count, chunk.encoded};
}

void BackupRun::TakeChunk() {
  if (++taken_ < pipeline_->Front().count) return;
  pipeline_->Pop();
  taken_ = 0;
}

// Reads on past the end of the file being written into the files after it,
// so that the workers never wait for an entry to begin.
void BackupRun::ReadAhead() {
  while (!pipeline_->Full()) {
    ChunkBatch& batch = pipeline_->Back();
    batch.count = 0;
    bool work = false;
    while (batch.count < ChunkBatch::kSize && FileToRead()) {
      ChunkToCompress& chunk = batch.chunks[batch.count++];
      chunk.failure = nullptr;
      try {
        chunk.count = ReadChunk(opened_.back(), chunk.input.data());
      } catch (...) {
        chunk.count = 0;
        chunk.failure = std::current_exception();
      }
      // The single-threaded writer reads no further than a chunk without
      // bytes; neither does the reading ahead.
      if (chunk.count == 0) read_ended_ = true;
      work = work || chunk.count > 0;
    }
    if (batch.count == 0) return;
    pipeline_->Push(work);
  }
}

bool BackupRun::FileToRead() {
  while (!read_ended_) {
    OpenedFile& file = opened_.back();
    if (!file.opened && file.exists) OpenFound(file);
    if (file.open_failed) {
      // Its entry tells why; nothing after it is read.
      read_ended_ = true;
      break;
    }
    if (file.unread > 0) return true;
    if (opened_.size() >= kMostFilesAhead || !FindNext()) break;
  }
  return false;
}

int BackupRun::ReadChunk(OpenedFile& file, uint8_t* buffer) {
  const int wanted = file.unread < kChunkSize ? file.unread : kChunkSize;
  int got = 0;
  while (got < wanted) {
    const int64_t n = file.source->Read(buffer + got, wanted - got);
    if (n <= 0) break;
    got += static_cast<int>(n);
  }
  file.unread -= got;
  if (file.unread == 0) {
    // A stamp taken at the open that cannot be confirmed now counts as a
    // change: the stored copy is then not known to be one state of the file.
    file.changed = file.stamp.known && !(file.source->Stamp() == file.stamp);
    // A file read whole is closed at once: the files read ahead of the
    // entry being written hold no handles.
    file.source.reset();
  }
  return got;
}

void BackupRun::ChangeVolume() {
  if (volume_number_ >= kMaxVolumes) {
    // The volume digits would repeat; the archive stays without its end.
    return FailArchive("the archive would need more than 999 volumes");
  }
  ++volume_number_;
  const std::string number = "00" + std::to_string(volume_number_);
  const std::string digits = number.substr(number.size() - 3);
  const std::string continuation = std::string(kContinuationPrefix) + digits;
  WriteText(continuation);
  volume_file_.reset();
  volume_ = nullptr;
  // Named before the request, so that a failure of its handler names the
  // volume being written.
  archive_name_ = platform::ChangeFileExt(archive_name_, "." + digits);

  if (bf_.OnNeedDisk_) {
    bf_.OnNeedDisk_(&bf_, volume_number_, bf_.ContinueFlag_);
  } else {
    const std::string question =
        "Please insert disk " + std::to_string(volume_number_) + " and click OK to continue.";
    bf_.ContinueFlag_ =
        bf_.services_.boxes->Show(question, "Information", platform::BoxIcon::kInformation,
                                  platform::BoxButtons::kOkCancel) == platform::BoxResult::kOk;
  }
  if (!bf_.ContinueFlag_) return;
  volume_file_ = fs_.Open(archive_name_, platform::OpenMode::kCreate);
  volume_ = volume_file_.get();
}

void BackupRun::AddArchiveSize(int64_t bytes) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  const int64_t sum = bf_.ArchiveSize_ + bytes;
  bf_.ArchiveSize_ = static_cast<int32_t>(sum < kMax ? sum : kMax);
}

}  // namespace engine
