/*
 * Feeds blocks built in memory to TBackupFile::ExtractFileData and checks the target's bytes, the
 * source's position, the progress events, and the error and continue flag left behind. A current
 * block is a magic, chunks each led by a signed length, and a zero length; a legacy block has its
 * own magic and a size before its chunks. Two fixtures repeat their tests for several piece sizes,
 * so results must not depend on how a read is split. Refused lengths and short writes surface as
 * exceptions, while undecodable chunks set an error and clear the flag. The last test drives
 * BlockDecoder directly.
 */
#include "engine/reader/block_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/backup_file.h"
#include "platform/errors.h"
#include "platform/scripted_message_boxes.h"
#include "tests/engine/reader/archive_bytes.h"
#include "tests/engine/reader/lzrw_test_encoder.h"
#include "tests/engine/reader/test_streams.h"

namespace {

using namespace testing_support;
using engine::TBackupFile;

// Stands in for the host's message loop, so that a test can compare the number of times messages
// were pumped with the number of progress events.
class CountingLoop : public platform::EventLoop {
 public:
  void ProcessMessages() override { ++calls; }
  int calls = 0;
};

// Piece sizes in which every source is fed: whole, one byte at a time, and
// prime-sized pieces that cut lengths and payloads at odd places.
const int64_t kPieces[] = {1 << 30, 1, 7, 4099};

// The parameter is the piece size in which the source hands out its bytes. The services and what
// they point to are declared before bf_, so they are destroyed after it and its pointer to them
// stays valid for its whole life.
class BlockDecoderTest : public testing::TestWithParam<int64_t> {
 protected:
  // ExtractFileData is called here without a Restore around it, so the continue flag has to be set
  // by hand; with the flag cleared, extraction would stop before the first chunk.
  BlockDecoderTest() {
    services_.boxes = &boxes_;
    services_.loop = &loop_;
    bf_ = std::make_unique<TBackupFile>(nullptr, &services_);
    bf_->SetContinueFlag(true);
  }

  // The handler leaves its last argument alone, so counting does not stop the run. Tests that do
  // not call this leave events_ at 0 whatever happens.
  void CountEvents() {
    bf_->SetOnProgress(
        [this](platform::TObject*, const std::string&, engine::TPercentage, bool&) { ++events_; });
  }

  PieceStream Source(Bytes bytes) { return PieceStream(std::move(bytes), GetParam()); }

  platform::ScriptedMessageBoxes boxes_;
  CountingLoop loop_;
  platform::Services services_;
  std::unique_ptr<TBackupFile> bf_;
  int events_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Pieces, BlockDecoderTest, testing::ValuesIn(kPieces));

// Mixes both chunk kinds and ends with a short one, so a chunk that is not full must neither end
// the block nor be padded.
TEST_P(BlockDecoderTest, StoredAndCompressedChunksAreWrittenInOrder) {
  const Bytes stored = Noise(16384, 1);
  const Bytes prose = Prose(16384);
  const Bytes tail = TextBytes("abc");
  // The four bytes of "next" stand for whatever follows in an archive: the source must stop just
  // before them, hence Size() - 4 below.
  PieceStream source = Source(
      Cat({CurrentBlock({StoredChunk(stored), CompressedChunk(prose), CompressedChunk(tail)}),
           TextBytes("next")}));
  MemoryFileStream target;
  CountEvents();
  bf_->ExtractFileData(source, &target, true);
  EXPECT_EQ(target.Bytes(), Cat({stored, prose, tail}));
  EXPECT_EQ(bf_->Error(), engine::BackupError::kNone);
  EXPECT_TRUE(bf_->ContinueFlag());
  EXPECT_EQ(source.Position(), source.Size() - 4);
  // One event per chunk and one after the terminator.
  EXPECT_EQ(events_, 4);
  // Messages are pumped once for each event, so the count equals that of the events: three chunks
  // and the terminator.
  EXPECT_EQ(loop_.calls, 4);
  // BytesDone counts bytes after decompression: 16384 + 16384 + 3 = 32771, not the smaller number
  // read from the source.
  EXPECT_EQ(bf_->BytesDone(), 16384 + 16384 + 3);
}

// The block is just the magic and the zero length, 4 + 4 = 8 bytes. The single event is the one
// that follows the terminator.
TEST_P(BlockDecoderTest, EmptyBlockRaisesOneEventAndWritesNothing) {
  PieceStream source = Source(CurrentBlock({}));
  MemoryFileStream target;
  CountEvents();
  bf_->ExtractFileData(source, &target, true);
  EXPECT_TRUE(target.Bytes().empty());
  EXPECT_EQ(events_, 1);
  EXPECT_EQ(bf_->BytesDone(), 0);
  EXPECT_EQ(source.Position(), 8);
}

// A plain MemoryStream gets the same decoded bytes as a MemoryFileStream, but neither events nor
// BytesDone move for it, even with a handler set.
TEST_P(BlockDecoderTest, NonFileTargetRaisesNoEvents) {
  PieceStream source = Source(CurrentBlock({CompressedChunk(Prose(100))}));
  platform::MemoryStream target;
  CountEvents();
  bf_->ExtractFileData(source, &target, true);
  EXPECT_EQ(target.Bytes(), Prose(100));
  EXPECT_EQ(events_, 0);
  EXPECT_EQ(bf_->BytesDone(), 0);
}

// A compressed chunk is taken only when its zlib stream ends, with a
// matching check value, within the chunk's bytes and gives at most 16384
// bytes; any other stream is a decompression error, as bck test finds it.
struct UnsoundCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  Bytes stream;        // the chunk's bytes
  std::string reason;  // ErrorReason afterwards
};

Bytes CutInHalf(Bytes stream) {
  stream.resize(stream.size() / 2);
  return stream;
}

// A zlib stream ends with its Adler-32 check value, so changing the last byte leaves all the data
// decodable and makes only the final comparison fail.
Bytes WithCheckFlipped(Bytes stream) {
  stream.back() ^= 0x01;
  return stream;
}

// Pairs each unsound stream with each piece size. Progress is counted from the start, since the
// number of events shows how far the block was followed.
class UnsoundChunkTest : public testing::TestWithParam<std::tuple<UnsoundCase, int64_t>> {
 protected:
  UnsoundChunkTest() {
    services_.boxes = &boxes_;
    services_.loop = &loop_;
    bf_ = std::make_unique<TBackupFile>(nullptr, &services_);
    bf_->SetContinueFlag(true);
    bf_->SetOnProgress(
        [this](platform::TObject*, const std::string&, engine::TPercentage, bool&) { ++events_; });
  }

  platform::ScriptedMessageBoxes boxes_;
  CountingLoop loop_;
  platform::Services services_;
  std::unique_ptr<TBackupFile> bf_;
  int events_ = 0;
};

TEST_P(UnsoundChunkTest, IsError6AndStopsTheBlock) {
  const UnsoundCase& unsound = std::get<0>(GetParam());
  // The unsound stream sits between two good chunks: the first proves that earlier output is kept,
  // the last that nothing after the damage is written. RawChunk puts the stream's size in front as
  // a positive length, which marks a compressed chunk; stored chunks carry a negative one.
  const Bytes block =
      CurrentBlock({CompressedChunk(TextBytes("first ")),
                    RawChunk(static_cast<int32_t>(unsound.stream.size()), unsound.stream),
                    CompressedChunk(TextBytes("never"))});
  PieceStream source(block, std::get<1>(GetParam()));
  MemoryFileStream target;
  bf_->ExtractFileData(source, &target, true);
  EXPECT_EQ(bf_->Error(), engine::BackupError::kCompressionError);
  EXPECT_FALSE(bf_->ContinueFlag());
  EXPECT_EQ(bf_->ErrorReason(), unsound.reason);
  // One event for the first chunk and one for the chunk that failed. The terminator, which would
  // raise another, is not reached.
  EXPECT_EQ(events_, 2);
  ASSERT_GE(target.Bytes().size(), 6u);
  EXPECT_EQ(Prefix(target.Bytes(), 6), TextBytes("first "));
  // How much comes out before the flaw shows differs from case to case, so only limits are
  // checked: at least the 6 bytes of "first ", at most 6 + 16384 = 16390, even for a stream that
  // would give 20000.
  EXPECT_LE(target.Bytes().size(), 6u + engine::kChunkSize);
  // The chunk after it is not read.
  EXPECT_EQ(source.Position(), static_cast<int64_t>(4 + 4 + ZlibStream(TextBytes("first ")).size() +
                                                    4 + unsound.stream.size()));
}

// Five streams times four piece sizes give 20 tests. 16385 bytes is the smallest output over the
// limit. Dropping the last 4 bytes removes just the check value, so that stream gives all its data
// and still counts as ending early.
INSTANTIATE_TEST_SUITE_P(
    Streams, UnsoundChunkTest,
    testing::Combine(
        testing::Values(UnsoundCase{"GivesMoreThanAChunk", ZlibStream(Prose(20000)),
                                    "the compressed data gives more than 16384 bytes"},
                        UnsoundCase{"GivesOneByteMore", ZlibStream(Prose(16385)),
                                    "the compressed data gives more than 16384 bytes"},
                        UnsoundCase{"EndsEarly", CutInHalf(ZlibStream(Noise(3000, 9), 0)),
                                    "the compressed data ends early"},
                        UnsoundCase{
                            "EndsBeforeItsCheckValue",
                            Prefix(ZlibStream(Prose(5000)), ZlibStream(Prose(5000)).size() - 4),
                            "the compressed data ends early"},
                        UnsoundCase{"CheckValueDiffers", WithCheckFlipped(ZlibStream(Prose(5000))),
                                    "the compressed data is damaged (incorrect data check)"}),
        testing::ValuesIn(kPieces)),
    [](const testing::TestParamInfo<std::tuple<UnsoundCase, int64_t>>& info) {
      // The piece size is appended because each stream occurs once per size and test names must be
      // unique, as in EndsEarly_4099.
      return std::string(std::get<0>(info.param).name) + "_" +
             std::to_string(std::get<1>(info.param));
    });

// Bytes after the end of a stream are allowed: the stream gives its data.
TEST_P(BlockDecoderTest, BytesAfterTheStreamAreAllowed) {
  // The next chunk is found by the length in front of the chunk, not by where the zlib stream
  // ends. The 8 bytes of "trailing" are therefore passed over and "xyz" still decodes.
  const Bytes data = Prose(5000);
  const Bytes stream = Cat({ZlibStream(data), TextBytes("trailing")});
  PieceStream source = Source(CurrentBlock(
      {RawChunk(static_cast<int32_t>(stream.size()), stream), CompressedChunk(TextBytes("xyz"))}));
  MemoryFileStream target;
  bf_->ExtractFileData(source, &target, true);
  EXPECT_EQ(bf_->Error(), engine::BackupError::kNone);
  EXPECT_TRUE(bf_->ContinueFlag());
  EXPECT_EQ(target.Bytes(), Cat({data, TextBytes("xyz")}));
}

TEST_P(BlockDecoderTest, CorruptChunkSetsError6AndStopsTheBlock) {
  const Bytes data = Noise(2000, 3);
  // Level 0 keeps the data in stored deflate blocks, which puts a block length at a known place:
  // after the 2 header bytes and 1 byte of block header, so at offset 3.
  Bytes stream = ZlibStream(data, 0);
  // A stored deflate block's length and its complement no longer agree.
  stream[3] ^= 0xFF;
  const Bytes block = CurrentBlock({CompressedChunk(TextBytes("first ")),
                                    RawChunk(static_cast<int32_t>(stream.size()), stream),
                                    CompressedChunk(TextBytes("never"))});
  PieceStream source = Source(block);
  MemoryFileStream target;
  CountEvents();
  bf_->ExtractFileData(source, &target, true);
  EXPECT_EQ(bf_->Error(), engine::BackupError::kCompressionError);
  EXPECT_FALSE(bf_->ContinueFlag());
  // The damage lies before the chunk's first data byte, so nothing of it comes out and the target
  // can be compared exactly.
  EXPECT_EQ(target.Bytes(), TextBytes("first "));
  EXPECT_EQ(events_, 2);
  // Rebuilds the block up to the end of the corrupt chunk to get the expected position: the bad
  // bytes are consumed in full, the third chunk's length is not read.
  const Bytes first_two = Cat({Bytes{'E', 'C', '2', 0}, CompressedChunk(TextBytes("first ")),
                               RawChunk(static_cast<int32_t>(stream.size()), stream)});
  EXPECT_EQ(source.Position(), static_cast<int64_t>(first_two.size()));
}

// All 1000 bytes decode before the check value fails. They must reach the target although the
// chunk is reported as an error, so the write cannot depend on the verdict.
TEST_P(BlockDecoderTest, OutputBeforeADataErrorIsStillWritten) {
  const Bytes data = Prose(1000);
  Bytes stream = ZlibStream(data);
  stream.back() ^= 0x01;  // the check value no longer matches
  PieceStream source =
      Source(CurrentBlock({RawChunk(static_cast<int32_t>(stream.size()), stream)}));
  MemoryFileStream target;
  bf_->ExtractFileData(source, &target, true);
  EXPECT_EQ(bf_->Error(), engine::BackupError::kCompressionError);
  EXPECT_EQ(target.Bytes(), data);
}

// The header must itself be valid, or this would test a bad header instead: 0x78 * 256 + 0xBB =
// 30907 = 31 * 997, a multiple of 31 as zlib demands.
TEST_P(BlockDecoderTest, StreamThatNeedsADictionaryIsACompressionError) {
  // zlib header with the preset-dictionary flag, then a dictionary id.
  Bytes stream = {0x78, 0xBB, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00};
  PieceStream source =
      Source(CurrentBlock({RawChunk(static_cast<int32_t>(stream.size()), stream)}));
  MemoryFileStream target;
  bf_->ExtractFileData(source, &target, true);
  EXPECT_EQ(bf_->Error(), engine::BackupError::kCompressionError);
  EXPECT_FALSE(bf_->ContinueFlag());
}

// With no target the payloads are passed over without being read. The stored chunk's length is
// negative, so its size has to be taken without the sign to land on the next length.
TEST_P(BlockDecoderTest, SkippingACurrentBlockReadsOnlyTheLengths) {
  const Bytes block = CurrentBlock({StoredChunk(Noise(16384, 5)), CompressedChunk(Prose(9000))});
  PieceStream source = Source(Cat({block, TextBytes("rest")}));
  CountEvents();
  bf_->ExtractFileData(source, nullptr, false);
  EXPECT_EQ(source.Position(), static_cast<int64_t>(block.size()));
  // The magic and three lengths, those of the two chunks and the zero at the end: 16 bytes
  // delivered, though the position moved over the whole block.
  EXPECT_EQ(source.delivered(), 4 + 3 * 4);
  EXPECT_EQ(events_, 0);
  EXPECT_EQ(bf_->BytesDone(), 0);
}

// Text, a long run and noise cover data that packs well and data that does not. The 40000 + 5000 +
// 30000 = 75000 bytes are cut every 25000, giving three chunks.
TEST_P(BlockDecoderTest, LegacyBlockIsDecoded) {
  const Bytes data = Cat({Prose(40000), Bytes(5000, 0x2D), Noise(30000, 8)});
  const Bytes block = LegacyBlockOf(data, 25000);
  PieceStream source = Source(Cat({block, TextBytes("rest")}));
  MemoryFileStream target;
  CountEvents();
  bf_->ExtractFileData(source, &target, true);
  EXPECT_EQ(target.Bytes(), data);
  EXPECT_EQ(source.Position(), static_cast<int64_t>(block.size()));
  // One event per chunk and no more: unlike a current block, a legacy one has no terminator to
  // raise a last event.
  EXPECT_EQ(events_, 3);
  EXPECT_EQ(bf_->BytesDone(), static_cast<int32_t>(data.size()));
}

// Skipping differs from a current block: every byte is read and events are still raised, one for
// each of the chunks of 30000, 30000 and 10000 bytes. BytesDone stays at 0 because nothing is
// written.
TEST_P(BlockDecoderTest, SkippingALegacyBlockReadsThroughAndRaisesEvents) {
  const Bytes block = LegacyBlockOf(Prose(70000), 30000);
  PieceStream source = Source(Cat({block, TextBytes("rest")}));
  CountEvents();
  bf_->ExtractFileData(source, nullptr, false);
  EXPECT_EQ(source.Position(), static_cast<int64_t>(block.size()));
  EXPECT_EQ(source.delivered(), static_cast<int64_t>(block.size()));
  EXPECT_EQ(events_, 3);
  EXPECT_EQ(bf_->BytesDone(), 0);
}

TEST_P(BlockDecoderTest, MalformedLegacyChunkIsACompressionError) {
  const Bytes bad = {0x00, 0x80, 0x00, 0x00, 0x31};  // a copy before the first byte
  const Bytes block =
      LegacyBlock({LzrwStoredChunk(TextBytes("ok")), bad, LzrwStoredChunk(TextBytes("never"))});
  PieceStream source = Source(block);
  MemoryFileStream target;
  bf_->ExtractFileData(source, &target, true);
  EXPECT_EQ(bf_->Error(), engine::BackupError::kCompressionError);
  EXPECT_FALSE(bf_->ContinueFlag());
  EXPECT_EQ(target.Bytes(), TextBytes("ok"));
  // Magic, size, then a length and 3 bytes for "ok", then a length and the 5 bad bytes: 24 in all.
  // The bad chunk is consumed and the one after it left alone.
  EXPECT_EQ(source.Position(), 4 + 4 + 4 + 3 + 4 + 5);
}

// The flag is looked at before the first chunk. A legacy block has by then also given up the
// four-byte size behind its magic, so its position is 8 rather than 4.
TEST_P(BlockDecoderTest, ClearedContinueOnEntryReadsOnlyTheMagic) {
  bf_->SetContinueFlag(false);
  PieceStream current = Source(CurrentBlock({CompressedChunk(Prose(10))}));
  MemoryFileStream target;
  bf_->ExtractFileData(current, &target, true);
  EXPECT_EQ(current.Position(), 4);
  PieceStream legacy = Source(LegacyBlockOf(Prose(10)));
  bf_->ExtractFileData(legacy, &target, true);
  EXPECT_EQ(legacy.Position(), 8);
  EXPECT_TRUE(target.Bytes().empty());
}

// The event comes after the chunk is written, so the first chunk is complete in the target and the
// second's length is still unread. A stop asked for by the handler is not an error.
TEST_P(BlockDecoderTest, HandlerThatClearsContinueStopsAfterTheChunk) {
  const Bytes first = CompressedChunk(Prose(100));
  PieceStream source = Source(CurrentBlock({first, CompressedChunk(Prose(200))}));
  MemoryFileStream target;
  bf_->SetOnProgress([](platform::TObject*, const std::string&, engine::TPercentage, bool& go_on) {
    go_on = false;
  });
  bf_->ExtractFileData(source, &target, true);
  EXPECT_EQ(target.Bytes(), Prose(100));
  EXPECT_EQ(source.Position(), static_cast<int64_t>(4 + first.size()));
  EXPECT_EQ(bf_->Error(), engine::BackupError::kNone);
}

TEST_P(BlockDecoderTest, UnknownMagicIsInvalidArchiveType) {
  // Each differs from both known magics in at least one byte, and the fourth byte counts too: the
  // last entry ends in the digit '0' where a zero byte is required.
  const Bytes magics[] = {{'E', 'C', '2', 'x'}, {'E', 'C', 'S', 1}, {'X', 'Y', 'Z', 0},
                          {'E', 'C', 0, 0},     {0, 0, 0, 0},       {'E', 'C', '2', '0'}};
  for (const Bytes& magic : magics) {
    PieceStream source = Source(Cat({magic, Int32(0)}));
    try {
      bf_->ExtractFileData(source, nullptr, false);
      // Without this line a call that threw nothing would let the test pass.
      ADD_FAILURE() << "no exception";
    } catch (const platform::Exception& e) {
      EXPECT_STREQ(e.what(), "Invalid archive type");
    }
    // The four bytes after the magic are left unread, so the type is refused before anything
    // behind it is interpreted.
    EXPECT_EQ(source.Position(), 4);
  }
}

struct LengthCase {
  const char* name;
  Bytes block;
  // When false, the block is skipped and the test passes a null target.
  bool write;
  int64_t position_after;  // where the source stands when the read fails
  size_t written = 0;      // bytes the target got before
};

class BlockLengthTest : public testing::TestWithParam<LengthCase> {};

// The exact position tells the two kinds of failure apart: a length refused on sight leaves the
// source right behind it, while a block that runs out leaves it at the end.
TEST_P(BlockLengthTest, RefusedAsAReadPastTheEnd) {
  platform::ScriptedMessageBoxes boxes;
  platform::Services services;
  services.boxes = &boxes;
  TBackupFile bf(nullptr, &services);
  bf.SetContinueFlag(true);
  platform::MemoryStream source(GetParam().block);
  MemoryFileStream target;
  EXPECT_THROW(bf.ExtractFileData(source, GetParam().write ? &target : nullptr, GetParam().write),
               platform::EReadError);
  EXPECT_EQ(source.Position(), GetParam().position_after);
  EXPECT_EQ(target.Bytes().size(), GetParam().written);
}

const Bytes kMagic = {'E', 'C', '2', 0};
const Bytes kLegacy = {'E', 'C', 'S', 0};

// Oversized chunks are refused at 4 + 4 = 8 even when their bytes are present or the block is only
// skipped. INT32_MIN has no positive counterpart in 32 bits, so dropping its sign must not
// overflow into an accepted size. A cut chunk writes nothing (8 + 5 = 13, 0 written), while a
// whole chunk before a missing terminator is already written (13, 5 written). Legacy lengths start
// after magic and size, so refusals stand at 12 and the cut chunk at 12 + 3 = 15.
INSTANTIATE_TEST_SUITE_P(
    Lengths, BlockLengthTest,
    testing::Values(
        LengthCase{"ChunkAboveTheBuffer", Cat({kMagic, Int32(16385), Bytes(16385, 0)}), true, 8},
        LengthCase{"StoredChunkAboveTheBuffer", Cat({kMagic, Int32(-16385), Bytes(16385, 0)}), true,
                   8},
        LengthCase{"SmallestLength", Cat({kMagic, Int32(INT32_MIN)}), true, 8},
        LengthCase{"SkippedChunkAboveTheBuffer", Cat({kMagic, Int32(100000)}), false, 8},
        LengthCase{"BlockEndsInsideALength", Cat({kMagic, Bytes{1, 0}}), true, 6},
        LengthCase{"BlockEndsInsideAChunk", Cat({kMagic, Int32(-10), Bytes(5, 1)}), true, 13},
        LengthCase{"BlockEndsBeforeTheTerminator", Cat({kMagic, StoredChunk(Bytes(5, 1))}), true,
                   13, 5},
        LengthCase{"LegacyChunkOfZero", Cat({kLegacy, Int32(100), Int32(0)}), true, 12},
        LengthCase{"LegacyNegativeChunk", Cat({kLegacy, Int32(100), Int32(-1)}), false, 12},
        LengthCase{"LegacyChunkAboveTheBuffer", Cat({kLegacy, Int32(40000), Int32(32784)}), true,
                   12},
        LengthCase{"LegacyEndsInsideAChunk", Cat({kLegacy, Int32(20), Int32(16), Bytes(3, 0x80)}),
                   false, 15}),
    [](const testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

// The target takes 500 of the chunk's 1000 bytes. A short write must be raised as EWriteError, not
// pass as a complete extraction.
TEST(BlockDecoderWriteTest, TargetThatTakesTooLittleFailsTheWrite) {
  platform::ScriptedMessageBoxes boxes;
  platform::Services services;
  services.boxes = &boxes;
  TBackupFile bf(nullptr, &services);
  bf.SetContinueFlag(true);
  platform::MemoryStream source(CurrentBlock({StoredChunk(Noise(1000, 2))}));
  MemoryFileStream target(/*write_limit=*/500);
  EXPECT_THROW(bf.ExtractFileData(source, &target, true), platform::EWriteError);
}

// The decoder keeps no state of a run: it tells a chunk that cannot be
// decoded, with what came out before the damage, and gives the chunks after
// it when asked; stopping there is the run's decision. Workers inflating
// ahead change nothing of what it gives.
TEST(BlockDecoderAloneTest, TellsADamagedChunkAndGoesOnWhenAsked) {
  Bytes damaged = ZlibStream(Prose(1000));
  damaged.back() ^= 1;  // all the data comes out, then the check value fails
  const Bytes block = CurrentBlock({CompressedChunk(TextBytes("first")),
                                    RawChunk(static_cast<int32_t>(damaged.size()), damaged),
                                    StoredChunk(Noise(9, 4))});
  engine::ChunksAhead workers(2, engine::kChunkSize);
  // The first pass decodes without workers, the second with them, and both must meet the same
  // expectations. Source, reader and decoder are made anew for each pass because decoding uses up
  // the source.
  for (engine::ChunksAhead* ahead : {static_cast<engine::ChunksAhead*>(nullptr), &workers}) {
    SCOPED_TRACE(ahead == nullptr ? "alone" : "with workers");
    platform::MemoryStream source(block);
    engine::ArchiveReader reader(source);
    engine::BlockDecoder decoder(reader, /*decode=*/true, /*counts_progress=*/true, ahead);
    std::vector<Bytes> data;
    std::vector<bool> damage;
    engine::DecodedChunk chunk;
    while (decoder.Next(chunk)) {
      // The bytes are copied out at once, since the same chunk object is handed to the next call
      // of Next.
      data.emplace_back(chunk.data, chunk.data + chunk.size);
      damage.push_back(chunk.damaged);
    }
    decoder.Finish();
    // The damaged chunk still gives its 1000 bytes and the stored one after it arrives intact. The
    // empty fourth entry is given for the terminator, which is where ExtractFileData raises its
    // last event.
    EXPECT_EQ(data, (std::vector<Bytes>{TextBytes("first"), Prose(1000), Noise(9, 4), {}}));
    EXPECT_EQ(damage, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(source.Position(), source.Size());
  }
}

}  // namespace
