#include "engine/reader/archive_inspector.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

#include "engine/format.h"
#include "engine/lzrw1kh/lzrw_decompress.h"
#include "engine/reader/block_decoder.h"
#include "engine/reader/file_id_list_check.h"
#include "engine/reader/inflate_pipeline.h"
#include "engine/reader/zlib_chunk_inflater.h"
#include "platform/errors.h"

namespace engine {
namespace {

// Damage after which nothing more of the archive can be read.
struct WalkEnds {};

// One byte more than a chunk, so that a stream that would give more than a
// chunk shows.
constexpr int kInflateCapacity = kChunkSize + 1;

class Walk {
 public:
  // first_volume: the file of the first volume; empty for a caller's stream.
  Walk(ArchiveReader& reader, platform::FileSystem& fs, std::string first_volume,
       const InspectionCallbacks& callbacks, int threads, const std::atomic<bool>* stop)
      : reader_(reader),
        fs_(fs),
        first_volume_(std::move(first_volume)),
        callbacks_(callbacks),
        stop_(stop),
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
  // The damage that the reader found, in the walk's words.
  std::string Words(const ArchiveDamage& damage) const;
  // Ends the walk when a stop was requested.
  void TestStop() {
    if (stop_ == nullptr || !stop_->load()) return;
    summary_.stopped = true;
    throw WalkEnds{};
  }
  void Tell(const std::function<void(const ArchiveProblem&)>& callback, const std::string& entry,
            const std::string& what, int64_t count = 1) const;
  void Mismatch(const std::string& entry, const std::string& what, int64_t count = 1) {
    summary_.mismatches += count;
    Tell(callbacks_.mismatch, entry, what, count);
  }
  // A chunk's data: counted into the entry, told to the caller, and taken
  // as the list's text when the entry being read is the file-ID list.
  void TakeData(const uint8_t* data, int64_t count);
  void CheckCounts();
  // Tells the listed files that the archive does not hold: by name where the
  // list can be read again, else how many.
  void TellUnmet();
  // Names them from the list's text read again from the first volume; gives
  // how many it could not name.
  int64_t NameUnmet();

  void OpenFirstVolume();
  void ReadHeader();
  // Notes that the walk begins inside an entry of an earlier volume, and
  // passes over that entry's data.
  void StartInsideEntry();
  // Reads over the block where the reader stands without decoding it.
  void PassOverBlock();
  void ReadRecords();
  void BeginEntry(const std::string& name);
  void FinishEntry();
  // Holds a finished entry against the file-ID list, or takes the list.
  void CheckEntry();
  void ReadBlock();
  void ReadCurrentBlock();
  void ReadLegacyBlock();
  // Checks one record of a current block; false after its terminator.
  bool TakeChunk(const ChunkRecord& chunk);
  void NextVolume(const std::string& record);

  ArchiveReader& reader_;
  platform::FileSystem& fs_;
  const std::string first_volume_;
  const InspectionCallbacks& callbacks_;
  const std::atomic<bool>* stop_;
  InspectionSummary summary_;
  InspectedHeader header_;
  bool damaged_end_ = false;
  bool reading_list_ = false;
  bool list_seen_ = false;
  FileIdListCheck list_;

  bool in_entry_ = false;
  // The data being read is that of an entry of an earlier volume than the
  // walk began at.
  bool passing_over_ = false;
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
    if (summary_.starts_inside_entry) {
      StartInsideEntry();
    } else {
      ReadHeader();
    }
    ReadRecords();
  } catch (const WalkEnds&) {
  } catch (const ArchiveDamage& damage) {
    // After damage that the reader finds, nothing more can be read.
    Problem(Words(damage));
    damaged_end_ = true;
  } catch (const ArchiveReadFailure& failure) {
    // Nor after a read that the host failed; that is no damage.
    summary_.unreadable = true;
    summary_.read_reason = failure.Reason();
    summary_.read_volume = reader_.volume_number();
    summary_.read_volume_name = failure.volume();
    damaged_end_ = true;
  }
  FinishEntry();
  CheckCounts();
  return summary_;
}

void Walk::Problem(const std::string& what) {
  ++summary_.problems;
  Tell(callbacks_.problem, in_entry_ ? entry_.name : std::string(), what);
}

std::string Walk::Words(const ArchiveDamage& damage) const {
  const std::string chunk = "chunk " + std::to_string(chunk_number_);
  const std::string value = std::to_string(damage.value());
  switch (damage.kind()) {
    case Damage::kEndsEarly:
      return std::string("the volume ends inside ") + damage.field();
    case Damage::kNegativeTitle:
      return "the header's title length is negative";
    case Damage::kRecordTooLong:
      return "a record length of " + value + " bytes";
    case Damage::kChunkTooLong:
      return chunk + " is " + value + " bytes long";
    case Damage::kLegacyChunkLength:
      return chunk + " has the length " + value;
  }
  return "damage";
}

void Walk::Tell(const std::function<void(const ArchiveProblem&)>& callback,
                const std::string& entry, const std::string& what, int64_t count) const {
  if (!callback) return;
  ArchiveProblem problem;
  problem.volume = reader_.volume_number();
  problem.volume_name = reader_.volume_name();
  problem.entry = entry;
  problem.what = what;
  problem.of_entry = in_entry_ && !entry.empty() && entry == entry_.name;
  problem.count = count;
  callback(problem);
}

void Walk::TakeData(const uint8_t* data, int64_t count) {
  entry_.size += count;
  if (count <= 0) return;
  if (callbacks_.data) callbacks_.data(data, static_cast<size_t>(count));
  if (reading_list_) list_.Take(data, static_cast<size_t>(count));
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
  TellUnmet();
}

void Walk::TellUnmet() {
  const int64_t unmet = list_.UnmetCount();
  if (unmet == 0) return;
  const int64_t unnamed = reader_.in_stream() ? unmet : NameUnmet();
  if (unnamed == 0) return;
  // Each file is a difference, named or not.
  Mismatch(std::string(kFileListName),
           std::to_string(unnamed) + (unnamed < unmet ? " more" : "") +
               " files listed in it are not in the archive",
           unnamed);
}

int64_t Walk::NameUnmet() {
  FileIdListCheck::UnmetNames unmet(list_);
  const auto named = [this](const std::string& name) {
    Mismatch(name, "in the file-ID list, not in the archive");
  };
  try {
    ArchiveReader again(fs_, first_volume_);
    again.OpenVolume();
    again.ReadTitle(0);
    again.ReadTotalSize();
    again.ReadFileCount();
    ArchiveRecord record = again.NextRecord();
    while (record.kind == ArchiveRecord::Kind::kPassedOver) record = again.NextRecord();
    // The list that was checked leads the archive.
    if (record.kind != ArchiveRecord::Kind::kEntry || record.text != kFileListName) {
      return unmet.Unnamed();
    }
    again.ReadDate();
    for (;;) {
      BlockDecoder block(again, true, false, nullptr);
      DecodedChunk chunk;
      while (unmet.Unnamed() > 0 && block.Next(chunk)) {
        if (chunk.damaged) return unmet.Unnamed();
        unmet.Take(chunk.data, static_cast<size_t>(chunk.size), named);
      }
      if (unmet.Unnamed() == 0) break;
      record = again.NextRecord();
      if (record.kind != ArchiveRecord::Kind::kContinuation) break;
      const Continuation next = ParseContinuation(record.text);
      if (next.number < 0) break;
      again.TurnTo(next);
      again.OpenVolume();
    }
  } catch (const std::exception&) {
    // The list was read once; a volume that cannot be read again costs the
    // names, which are then counted.
  }
  return unmet.Unnamed();
}

void Walk::OpenFirstVolume() {
  if (!reader_.in_stream()) {
    try {
      reader_.OpenVolume();
    } catch (const platform::Exception& e) {
      // Not damage: there is nothing to judge.
      summary_.open_reason = e.Reason();
      throw WalkEnds{};
    }
  }
  summary_.opened = true;
  summary_.starts_inside_entry = reader_.ProbeStart() != BlockKind::kUnknown;
  summary_.volumes = 1;
  summary_.last_volume = reader_.volume_number();
  if (callbacks_.volume) callbacks_.volume(reader_.volume_number(), reader_.volume_name());
}

void Walk::StartInsideEntry() {
  Tell(callbacks_.note, "",
       "the archive starts here, inside an entry of an earlier volume whose data is passed over; "
       "without the header, the counts are not checked");
  passing_over_ = true;
  PassOverBlock();
}

void Walk::PassOverBlock() {
  switch (reader_.ReadBlockMagic()) {
    case BlockKind::kCurrent:
      do {
        TestStop();
        reader_.ReadChunk(chunk_, false);
        if (chunk_.Failed()) chunk_.Raise();
      } while (chunk_.length != 0);
      return;
    case BlockKind::kLegacy:
      for (int64_t remainder = reader_.ReadLegacyTotal(); remainder > 0;) {
        TestStop();
        remainder -= static_cast<int64_t>(reader_.ReadLegacyChunk(input_.data())) + 4;
      }
      return;
    case BlockKind::kUnknown:
      Stop("not a data block (unknown magic)");
  }
}

void Walk::ReadHeader() {
  header_.title = reader_.ReadTitle(ArchiveInspector::kMaxShownTitle);
  header_.total_size = reader_.ReadTotalSize();
  header_.file_count = reader_.ReadFileCount();
  summary_.header_read = true;
  if (callbacks_.header) callbacks_.header(header_);
}

void Walk::ReadRecords() {
  for (;;) {
    TestStop();
    const ArchiveRecord record = reader_.NextRecord();
    switch (record.kind) {
      case ArchiveRecord::Kind::kEnd:
        FinishEntry();
        summary_.end_marker = true;
        if (!reader_.AtEndOfVolume()) {
          Problem("bytes follow the end marker");
        }
        return;
      case ArchiveRecord::Kind::kPassedOver:
        // Never written, and passed over by every reader: no fault.
        break;
      case ArchiveRecord::Kind::kContinuation:
        NextVolume(record.text);
        break;
      case ArchiveRecord::Kind::kEntry:
        BeginEntry(record.text);
        entry_.date = reader_.ReadDate();
        ReadBlock();
        break;
    }
  }
}

void Walk::BeginEntry(const std::string& name) {
  FinishEntry();
  const bool file_list = name == kFileListName;
  entry_ = InspectedEntry{};
  entry_.name = name;
  entry_.file_list = file_list;
  entry_.first_volume = entry_.last_volume = reader_.volume_number();
  in_entry_ = true;
  passing_over_ = false;
  chunk_number_ = 0;
  short_chunk_seen_ = false;
  if (file_list && summary_.entries > 0) Problem("the file-ID list is not the first entry");
  // Only the list that leads the archive is the writer's.
  reading_list_ = file_list && summary_.entries == 0 && !list_seen_;
  list_seen_ = list_seen_ || file_list;
}

void Walk::FinishEntry() {
  if (!in_entry_) return;
  summary_.bytes += entry_.size;
  if (!entry_.file_list) ++summary_.entries;
  CheckEntry();
  in_entry_ = false;
  if (callbacks_.entry) callbacks_.entry(entry_);
}

void Walk::CheckEntry() {
  // What damage or a stop cut short says nothing about the list.
  if (damaged_end_ || summary_.stopped) return;
  if (reading_list_) {
    reading_list_ = false;
    if (!list_.Finish()) {
      Tell(callbacks_.note, entry_.name,
           "more than " + std::to_string(FileIdListCheck::kMaxLines) +
               " lines: the entries are not checked against it");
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
  switch (reader_.ReadBlockMagic()) {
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

void Walk::ReadCurrentBlock() {
  if (ahead_ == nullptr) {
    do {
      reader_.ReadChunk(chunk_, true);
      chunk_.Inflate(inflater_, kInflateCapacity);
    } while (TakeChunk(chunk_));
    return;
  }
  // A walk that ends inside the block leaves nothing in flight.
  struct DropOnExit {
    ChunksAhead& ahead;
    ~DropOnExit() { ahead.Drop(); }
  } drop{*ahead_};
  ahead_->Begin(reader_);
  for (;;) {
    const bool more = TakeChunk(ahead_->Next());
    ahead_->Advance();
    if (!more) return;
  }
}

bool Walk::TakeChunk(const ChunkRecord& record) {
  TestStop();
  if (record.read_failure) throw *record.read_failure;
  if (!record.length_read) throw *record.failure;
  if (record.length == 0) return false;
  ++chunk_number_;
  const std::string chunk = "chunk " + std::to_string(chunk_number_);
  // A length too long for a chunk ends the walk before the cut is judged.
  if (record.failure && record.failure->kind() == Damage::kChunkTooLong) throw *record.failure;
  if (short_chunk_seen_) Problem(chunk + " follows a chunk of fewer than 16384 bytes");
  if (record.failure) throw *record.failure;
  int64_t produced = 0;
  const uint8_t* data = record.input.data();
  if (record.length < 0) {
    produced = -static_cast<int64_t>(record.length);
  } else {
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
    produced = std::min(check.produced, kChunkSize);
    data = record.output.data();
  }
  if (produced == 0) Problem(chunk + " holds no data");
  if (produced < kChunkSize) short_chunk_seen_ = true;
  entry_.stored_size += record.length < 0 ? -static_cast<int64_t>(record.length) : record.length;
  TakeData(data, produced);
  return true;
}

void Walk::ReadLegacyBlock() {
  int64_t remainder = reader_.ReadLegacyTotal();
  while (remainder > 0) {
    TestStop();
    ++chunk_number_;
    const int32_t length = reader_.ReadLegacyChunk(input_.data());
    entry_.stored_size += length;
    const lzrw1kh::LzrwResult decoded =
        lzrw1kh::LzrwDecompress(input_.data(), output_.data(), static_cast<uint16_t>(length));
    if (!decoded.ok) {
      Problem("chunk " + std::to_string(chunk_number_) + ": the LZRW1-KH data is malformed");
    }
    TakeData(output_.data(), decoded.produced);
    remainder -= static_cast<int64_t>(length) + 4;
  }
  if (remainder < 0) Problem("the legacy block's length does not match its chunks");
}

void Walk::NextVolume(const std::string& record) {
  if (!in_entry_ && !passing_over_) Stop("a continuation record before any file entry");
  if (reader_.in_stream()) Stop("a continuation record in an archive of one volume");
  const Continuation next = ParseContinuation(record);
  if (next.number < 0) Stop("a malformed continuation record");
  if (!reader_.MayFollow(next)) {
    Stop("the continuation record names volume " + std::to_string(next.number));
  }
  // Fewer digits, or text after them, are not the writer's; Restore still
  // follows the digits to their volume, and so does the walk.
  if (!next.exact) Problem("a malformed continuation record");
  if (!reader_.AtEndOfVolume()) Problem("bytes follow the continuation record");

  reader_.TurnTo(next);
  if (!fs_.FileExists(reader_.volume_name())) Stop("the volume is missing");
  try {
    reader_.OpenVolume();
  } catch (const platform::Exception&) {
    Stop("the volume cannot be opened");
  }
  ++summary_.volumes;
  summary_.last_volume = next.number;
  if (callbacks_.volume) callbacks_.volume(next.number, reader_.volume_name());
  if (passing_over_) {
    PassOverBlock();
    return;
  }
  entry_.last_volume = next.number;
  ReadBlock();
}

}  // namespace

InspectionSummary ArchiveInspector::Inspect(const std::string& archive_name,
                                            const InspectionCallbacks& callbacks) {
  ArchiveReader reader(fs_, archive_name);
  return Walk(reader, fs_, archive_name, callbacks, threads_, stop_).Run();
}

InspectionSummary ArchiveInspector::Inspect(platform::Stream& stream,
                                            const InspectionCallbacks& callbacks) {
  ArchiveReader reader(stream);
  return Walk(reader, fs_, std::string(), callbacks, threads_, stop_).Run();
}

}  // namespace engine
