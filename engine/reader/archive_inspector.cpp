#include "engine/reader/archive_inspector.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/format.h"
#include "engine/lzrw1kh/lzrw_decompress.h"
#include "engine/ordered_pipeline.h"
#include "engine/reader/file_id_list_check.h"
#include "engine/reader/inflate_pipeline.h"
#include "engine/reader/restore_run.h"
#include "engine/reader/zlib_chunk_inflater.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace engine {
namespace {

// Damage after which nothing more of the archive can be read.
struct WalkEnds {};

// One byte more than a chunk, so that a stream that would give more than a
// chunk shows.
constexpr int kInflateCapacity = kChunkSize + 1;

class Walk {
 public:
  Walk(platform::FileSystem* fs, const InspectionCallbacks& callbacks, std::string name,
       platform::Stream* stream, int threads, const std::atomic<bool>* stop)
      : fs_(fs),
        callbacks_(callbacks),
        stop_(stop),
        volume_name_(std::move(name)),
        volume_(stream),
        input_(lzrw1kh::kLzrwBufferSize),
        output_(lzrw1kh::kLzrwBufferSize) {
    chunk_.Prepare(kInflateCapacity);
    if (threads > 1) ahead_ = std::make_unique<ChunksAhead>(threads, kInflateCapacity);
  }

  InspectionSummary Run();

 private:
  void Problem(const std::string& what);
  [[noreturn]] void Stop(const std::string& what) {
    Problem(what);
    damaged_end_ = true;
    throw WalkEnds{};
  }
  // Ends the walk when a stop was requested.
  void TestStop() {
    if (stop_ == nullptr || !stop_->load()) return;
    summary_.stopped = true;
    throw WalkEnds{};
  }
  void Tell(const std::function<void(const ArchiveProblem&)>& callback, const std::string& entry,
            const std::string& what) const;
  void Mismatch(const std::string& entry, const std::string& what) {
    ++summary_.mismatches;
    Tell(callbacks_.mismatch, entry, what);
  }
  // The list's text, when the entry being read is the file-ID list.
  void TakeListText(const uint8_t* data, int64_t count) {
    if (reading_list_ && count > 0) list_.Take(data, static_cast<size_t>(count));
  }
  void CheckCounts();
  void Read(void* buffer, int64_t count, const char* what);
  int32_t ReadInt(const char* what);
  bool AtEndOfVolume();

  void OpenFirstVolume();
  void ReadHeader();
  void ReadRecords();
  void BeginEntry(const std::string& name);
  void FinishEntry();
  void ReadBlock();
  void ReadCurrentBlock();
  void ReadLegacyBlock();
  // Checks one record of a current block; false after its terminator.
  bool TakeChunk(const ChunkRecord& chunk);
  // Ends the walk for a record that could not be read.
  [[noreturn]] void ReadFailed(const ChunkRecord& chunk, const char* what);
  void CountChunk(int64_t produced);
  void NextVolume(const std::string& record);

  platform::FileSystem* fs_;
  const InspectionCallbacks& callbacks_;
  const std::atomic<bool>* stop_;
  InspectionSummary summary_;
  InspectedHeader header_;
  bool damaged_end_ = false;
  bool reading_list_ = false;
  bool list_seen_ = false;
  FileIdListCheck list_;

  std::string volume_name_;
  std::unique_ptr<platform::FileStream> volume_file_;
  platform::Stream* volume_;
  int volume_number_ = 1;

  bool in_entry_ = false;
  InspectedEntry entry_;
  int64_t chunk_number_ = 0;
  bool short_chunk_seen_ = false;

  // Legacy chunks.
  std::vector<uint8_t> input_;
  std::vector<uint8_t> output_;
  // Current chunks, inflated here or, with more than one thread, ahead.
  ChunkRecord chunk_;
  ChunkInflater inflater_;
  std::unique_ptr<ChunksAhead> ahead_;
};

InspectionSummary Walk::Run() {
  try {
    OpenFirstVolume();
    ReadHeader();
    ReadRecords();
  } catch (const WalkEnds&) {
  }
  FinishEntry();
  CheckCounts();
  return summary_;
}

void Walk::Problem(const std::string& what) {
  ++summary_.problems;
  Tell(callbacks_.problem, in_entry_ ? entry_.name : std::string(), what);
}

void Walk::Tell(const std::function<void(const ArchiveProblem&)>& callback,
                const std::string& entry, const std::string& what) const {
  if (!callback) return;
  ArchiveProblem problem;
  problem.volume = volume_number_;
  problem.volume_name = volume_name_;
  problem.entry = entry;
  problem.what = what;
  callback(problem);
}

void Walk::CheckCounts() {
  if (!summary_.header_read || summary_.stopped) return;
  const std::string counts = std::to_string(summary_.entries) + " files; its header announces " +
                             std::to_string(header_.file_count);
  // More entries than the writer counted cannot come from one run.
  if (summary_.entries > header_.file_count) Problem("the archive holds " + counts);
  if (!summary_.end_marker || damaged_end_) return;
  if (summary_.entries < header_.file_count) Mismatch("", "the archive holds " + counts);
  if (summary_.bytes != header_.total_size) {
    Mismatch("", "the files hold " + std::to_string(summary_.bytes) +
                     " bytes; its header announces " + std::to_string(header_.total_size));
  }
  for (const std::string& name : list_.Unmet()) {
    Mismatch(name, "in the file-ID list, not in the archive");
  }
}

void Walk::Read(void* buffer, int64_t count, const char* what) {
  try {
    volume_->ReadBuffer(buffer, count);
  } catch (const platform::Exception&) {
    Stop(std::string("the volume ends inside ") + what);
  }
}

int32_t Walk::ReadInt(const char* what) {
  uint8_t b[4];
  Read(b, 4, what);
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 |
                              static_cast<uint32_t>(b[3]) << 24);
}

bool Walk::AtEndOfVolume() {
  uint8_t probe;
  return volume_->Read(&probe, 1) == 0;
}

void Walk::OpenFirstVolume() {
  if (volume_ == nullptr) {
    try {
      volume_file_ = fs_->Open(volume_name_, platform::OpenMode::kRead);
    } catch (const platform::Exception& e) {
      // Not damage: there is nothing to judge.
      summary_.open_reason = e.Reason();
      throw WalkEnds{};
    }
    volume_ = volume_file_.get();
  }
  summary_.opened = true;
  summary_.volumes = 1;
  if (callbacks_.volume) callbacks_.volume(1, volume_name_);
}

void Walk::ReadHeader() {
  InspectedHeader header;
  const int32_t title_length = ReadInt("the header");
  if (title_length < 0) Stop("the header's title length is negative");
  int64_t left = title_length;
  while (left > 0) {
    uint8_t piece[4096];
    const int64_t n = std::min<int64_t>(left, sizeof piece);
    Read(piece, n, "the header");
    const size_t room = ArchiveInspector::kMaxShownTitle - header.title.size();
    header.title.append(reinterpret_cast<const char*>(piece),
                        static_cast<size_t>(std::min<int64_t>(n, static_cast<int64_t>(room))));
    left -= n;
  }
  header.total_size = ReadInt("the header");
  header.file_count = ReadInt("the header");
  summary_.header_read = true;
  header_ = header;
  if (callbacks_.header) callbacks_.header(header);
}

void Walk::ReadRecords() {
  for (;;) {
    TestStop();
    const int32_t length = ReadInt("a record length");
    if (length == 0) {
      FinishEntry();
      summary_.end_marker = true;
      if (volume_file_ != nullptr && !AtEndOfVolume()) Problem("bytes follow the end marker");
      return;
    }
    // Never written, and passed over by every reader: no fault.
    if (length < 0) continue;
    if (length > kMaxRecordLength) {
      Stop("a record length of " + std::to_string(length) + " bytes");
    }
    std::string name(static_cast<size_t>(length), '\0');
    Read(name.data(), length, "a record's name");
    if (name.starts_with(kContinuationPrefix)) {
      NextVolume(name);
    } else {
      BeginEntry(name);
      entry_.date = ReadInt("an entry's date");
      ReadBlock();
    }
  }
}

void Walk::BeginEntry(const std::string& name) {
  FinishEntry();
  const bool file_list = name == kFileListName;
  entry_ = InspectedEntry{};
  entry_.name = name;
  entry_.file_list = file_list;
  entry_.first_volume = entry_.last_volume = volume_number_;
  in_entry_ = true;
  chunk_number_ = 0;
  short_chunk_seen_ = false;
  if (file_list && summary_.entries > 0) Problem("the file-ID list is not the first entry");
  // Only the list that leads the archive is the writer's.
  reading_list_ = file_list && summary_.entries == 0 && !list_seen_;
  list_seen_ = list_seen_ || file_list;
}

void Walk::FinishEntry() {
  if (!in_entry_) return;
  in_entry_ = false;
  summary_.bytes += entry_.size;
  if (!entry_.file_list) ++summary_.entries;
  if (callbacks_.entry) callbacks_.entry(entry_);
  // What damage or a stop cut short says nothing about the list.
  if (damaged_end_ || summary_.stopped) return;
  if (reading_list_) {
    reading_list_ = false;
    if (!list_.Finish()) {
      Tell(callbacks_.note, entry_.name,
           "longer than " + std::to_string(FileIdListCheck::kMaxTextBytes) +
               " bytes: the entries are not checked against it");
    } else if (list_.MalformedLines() > 0) {
      Mismatch(entry_.name, std::to_string(list_.MalformedLines()) + " malformed lines");
    }
    return;
  }
  if (entry_.file_list) return;
  for (const std::string& difference : list_.Check(entry_.name, entry_.date, entry_.size)) {
    Mismatch(entry_.name, difference);
  }
}

void Walk::ReadBlock() {
  uint8_t magic[4];
  Read(magic, 4, "a data block's magic");
  switch (ProbeBlockMagic(magic)) {
    case BlockKind::kCurrent:
      ReadCurrentBlock();
      return;
    case BlockKind::kLegacy:
      entry_.legacy = true;
      ReadLegacyBlock();
      return;
    case BlockKind::kUnknown:
      Stop("not a data block (unknown magic)");
  }
}

void Walk::CountChunk(int64_t produced) {
  if (produced == 0) Problem("chunk " + std::to_string(chunk_number_) + " holds no data");
  if (produced < kChunkSize) short_chunk_seen_ = true;
  entry_.size += produced;
}

void Walk::ReadCurrentBlock() {
  if (ahead_ == nullptr) {
    do {
      ReadChunkRecord(*volume_, chunk_, true);
      if (chunk_.NeedsInflating()) {
        chunk_.inflated = inflater_.Inflate(chunk_.input.data(), chunk_.length,
                                            chunk_.output.data(), kInflateCapacity);
      }
    } while (TakeChunk(chunk_));
    return;
  }
  // A walk that ends inside the block leaves nothing in flight.
  struct DropOnExit {
    ChunksAhead& ahead;
    ~DropOnExit() { ahead.Drop(); }
  } drop{*ahead_};
  ahead_->Begin(*volume_);
  for (;;) {
    const bool more = TakeChunk(ahead_->Next());
    ahead_->Advance();
    if (!more) return;
  }
}

void Walk::ReadFailed(const ChunkRecord& chunk, const char* what) {
  try {
    std::rethrow_exception(chunk.failure);
  } catch (const platform::Exception&) {
    Stop(std::string("the volume ends inside ") + what);
  }
}

bool Walk::TakeChunk(const ChunkRecord& record) {
  TestStop();
  if (!record.length_read) ReadFailed(record, "a chunk length");
  if (record.length == 0) return false;
  ++chunk_number_;
  const std::string chunk = "chunk " + std::to_string(chunk_number_);
  const int64_t size = std::llabs(static_cast<int64_t>(record.length));
  if (size > kChunkSize) Stop(chunk + " is " + std::to_string(size) + " bytes long");
  if (short_chunk_seen_) Problem(chunk + " follows a chunk of fewer than 16384 bytes");
  if (record.failure) ReadFailed(record, "a chunk");
  if (record.length < 0) {
    TakeListText(record.input.data(), size);
    CountChunk(size);
    return true;
  }
  const InflateResult& check = record.inflated;
  if (!check.ok) {
    Problem(chunk + ": the zlib stream is damaged (" + check.error + ")");
  } else if (check.produced > kChunkSize) {
    Problem(chunk + ": the zlib stream gives more than 16384 bytes");
  } else if (!check.complete) {
    Problem(chunk + ": the zlib stream ends early");
  } else if (check.unused_input > 0) {
    Problem(chunk + ": " + std::to_string(check.unused_input) + " bytes follow the zlib stream");
  }
  const int64_t produced = std::min(check.produced, kChunkSize);
  TakeListText(record.output.data(), produced);
  CountChunk(produced);
  return true;
}

void Walk::ReadLegacyBlock() {
  int64_t remainder = ReadInt("a legacy block's length");
  while (remainder > 0) {
    TestStop();
    const int32_t length = ReadInt("a chunk length");
    ++chunk_number_;
    const std::string chunk = "chunk " + std::to_string(chunk_number_);
    if (length < 1 || length > lzrw1kh::kLzrwBufferSize) {
      Stop(chunk + " has the length " + std::to_string(length));
    }
    Read(input_.data(), length, "a chunk");
    const lzrw1kh::LzrwResult decoded =
        lzrw1kh::LzrwDecompress(input_.data(), output_.data(), static_cast<uint16_t>(length));
    if (!decoded.ok) Problem(chunk + ": the LZRW1-KH data is malformed");
    TakeListText(output_.data(), decoded.produced);
    entry_.size += decoded.produced;
    remainder -= static_cast<int64_t>(length) + 4;
  }
  if (remainder < 0) Problem("the legacy block's length does not match its chunks");
}

void Walk::NextVolume(const std::string& record) {
  if (!in_entry_) Stop("a continuation record before any file entry");
  if (volume_file_ == nullptr) Stop("a continuation record in an archive of one volume");
  const std::string digits = record.substr(kContinuationPrefix.size());
  const bool well_formed =
      digits.size() == 3 &&
      std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!well_formed) Stop("a malformed continuation record");
  const int next = std::stoi(digits);
  if (next != volume_number_ + 1) {
    Stop("the continuation record names volume " + std::to_string(next));
  }
  if (!AtEndOfVolume()) Problem("bytes follow the continuation record");

  const std::string next_name = platform::ChangeFileExt(volume_name_, "." + digits);
  volume_ = nullptr;
  volume_file_.reset();
  volume_number_ = next;
  volume_name_ = next_name;
  if (!fs_->FileExists(next_name)) Stop("the volume is missing");
  try {
    volume_file_ = fs_->Open(next_name, platform::OpenMode::kRead);
  } catch (const platform::Exception&) {
    Stop("the volume cannot be opened");
  }
  volume_ = volume_file_.get();
  ++summary_.volumes;
  if (callbacks_.volume) callbacks_.volume(next, next_name);
  entry_.last_volume = next;
  ReadBlock();
}

}  // namespace

InspectionSummary ArchiveInspector::Inspect(const std::string& archive_name,
                                            const InspectionCallbacks& callbacks) {
  return Walk(&fs_, callbacks, archive_name, nullptr, threads_, stop_).Run();
}

InspectionSummary ArchiveInspector::Inspect(platform::Stream& stream,
                                            const InspectionCallbacks& callbacks) {
  return Walk(&fs_, callbacks, std::string(kStreamName), &stream, threads_, stop_).Run();
}

}  // namespace engine
