// The archive inspector: what it lists of an intact archive, and the damage
// it reports with the entry and volume concerned.
#include "engine/reader/archive_inspector.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/reader/lzrw_test_encoder.h"
#include "tests/engine/reader/restore_fixture.h"

namespace {

using namespace testing_support;

// Collects what an inspection tells, so that tests can check it afterwards. The members grow with
// each Inspect, so a test that inspects more than once calls Forget in between.
class ArchiveInspectorTest : public RestoreFixture {
 protected:
  // Builds a new inspector for each call, so only the fixture's own members carry over from one
  // run to the next. The callbacks append to them through this; threads_ and stop_ must be set
  // before the call to have effect from its start.
  engine::InspectionSummary Inspect(const std::string& archive = "C:\\V\\a.bck") {
    engine::InspectionCallbacks callbacks;
    callbacks.header = [this](const engine::InspectedHeader& h) { header_ = h; };
    callbacks.volume = [this](int number, const std::string& name) {
      volumes_.push_back(std::to_string(number) + " " + name);
    };
    callbacks.entry = [this](const engine::InspectedEntry& e) {
      entries_.push_back(e);
      events_.push_back("entry " + e.name);
    };
    // Problems and mismatches are kept apart in their own lists, but both also go to events_,
    // where their order relative to the entries can be checked.
    callbacks.problem = [this](const engine::ArchiveProblem& p) {
      problems_.push_back(p);
      Finding(p);
    };
    callbacks.mismatch = [this](const engine::ArchiveProblem& p) {
      mismatches_.push_back(p);
      Finding(p);
    };
    callbacks.note = [this](const engine::ArchiveProblem& p) { notes_.push_back(p); };
    engine::ArchiveInspector inspector(drives_.fs());
    inspector.SetThreads(threads_);
    inspector.SetStopRequest(&stop_);
    return inspector.Inspect(archive, callbacks);
  }

  // All that the walk told, in order, as text.
  std::string Told(const engine::InspectionSummary& summary) const {
    // The end marker prints as 1 or 0 directly before the entry count, so an archive read to its
    // end with two entries and no problem starts with "12 0". Two runs can then be compared as one
    // string, which also fixes the order of the problems and entries.
    std::string told = std::to_string(summary.end_marker) + std::to_string(summary.entries) + " " +
                       std::to_string(summary.problems) + "\n";
    for (const engine::ArchiveProblem& p : problems_) told += p.entry + ": " + p.what + "\n";
    for (const engine::InspectedEntry& e : entries_) {
      told += e.name + " " + std::to_string(e.size) + "\n";
    }
    return told;
  }
  // The suffix sets apart findings that name an entry but are told when that entry is not being
  // walked, such as a listed file the archive does not hold.
  void Finding(const engine::ArchiveProblem& p) {
    events_.push_back("finding " + p.entry + (p.of_entry ? "" : " (of no entry walked)"));
  }
  // Leaves header_, notes_, threads_ and stop_ as they are.
  void Forget() {
    events_.clear();
    volumes_.clear();
    entries_.clear();
    problems_.clear();
    mismatches_.clear();
  }
  // "entry: what" of each mismatch, in order.
  std::vector<std::string> Mismatches() const {
    // A mismatch that concerns the whole archive has an empty entry, so its text starts with ": ".
    std::vector<std::string> told;
    for (const engine::ArchiveProblem& p : mismatches_) told.push_back(p.entry + ": " + p.what);
    return told;
  }

  int threads_ = 1;
  // Inspect passes its address to the inspector. A test that sets it must set it back to false
  // before the next run, or that run would stop as well.
  std::atomic<bool> stop_{false};

  engine::InspectedHeader header_;
  std::vector<std::string> volumes_;
  std::vector<engine::InspectedEntry> entries_;
  std::vector<engine::ArchiveProblem> problems_;
  std::vector<engine::ArchiveProblem> mismatches_;
  std::vector<engine::ArchiveProblem> notes_;
  // Entries and findings (problems, mismatches) in the order told.
  std::vector<std::string> events_;
};

TEST_F(ArchiveInspectorTest, ListsAnIntactArchiveAcrossVolumes) {
  const Bytes big = Noise(40000, 3);
  const std::string list = "c:\\big.db\t" + std::to_string(kDate1) + "=40000\r\nc:\\old.db\t" +
                           std::to_string(kDate2) + "=6\r\n";
  // The announced total takes in the file-ID list itself, then 40000 bytes and the six of
  // "legacy". The file count of 2 below leaves the list out.
  const auto total = static_cast<int32_t>(list.size() + 40006);
  // The cut falls on a multiple of 16384, so the first volume holds two full chunks and only the
  // file's last chunk, 7232 bytes on the second volume, is short. A cut elsewhere would put a
  // short chunk inside the file, which is damage.
  const Bytes big_first = CurrentBlockOf(Prefix(big, 32768));
  const Bytes big_rest = CurrentBlockOf(Bytes(big.begin() + 32768, big.end()));
  const Bytes legacy = LzrwEncodeChunk(TextBytes("legacy"));
  Put("C:\\V\\a.bck",
      Cat({Header("Vastor", total, 2), Entry("FILE:LIST", kDate2), CurrentBlockOf(TextBytes(list)),
           Entry("c:\\big.db", kDate1), big_first, Continuation(2)}));
  // The second volume has no header: it opens with a block of its own, magic included, that
  // carries on the file named on the first.
  Put("C:\\V\\a.002",
      Cat({big_rest, Entry("c:\\old.db", kDate2), LegacyBlock({legacy}), EndMarker()}));
  const engine::InspectionSummary summary = Inspect();
  EXPECT_TRUE(summary.intact());
  EXPECT_TRUE(problems_.empty());
  EXPECT_TRUE(mismatches_.empty());
  EXPECT_EQ(header_.title, "Vastor");
  EXPECT_EQ(header_.total_size, total);
  EXPECT_EQ(header_.file_count, 2);
  EXPECT_EQ(volumes_, (std::vector<std::string>{"1 C:\\V\\a.bck", "2 C:\\V\\a.002"}));
  // The entry callback is told of the list too, so there are three here while summary.entries
  // below counts two.
  ASSERT_EQ(entries_.size(), 3u);
  EXPECT_TRUE(entries_[0].file_list);
  EXPECT_EQ(entries_[0].size, static_cast<int64_t>(list.size()));
  EXPECT_EQ(entries_[1].name, "c:\\big.db");
  EXPECT_EQ(entries_[1].size, 40000);
  EXPECT_EQ(entries_[1].date, kDate1);
  EXPECT_EQ(entries_[1].first_volume, 1);
  EXPECT_EQ(entries_[1].last_volume, 2);
  // The chunks' data on both volumes: each block less its magic, its
  // terminator and one length for each chunk (two, then one).
  EXPECT_EQ(entries_[1].stored_size,
            static_cast<int64_t>(big_first.size() - 16 + big_rest.size() - 12));
  // The legacy flag follows from the block's format; the file is otherwise listed like the others,
  // with its unpacked size and its stored size apart.
  EXPECT_TRUE(entries_[2].legacy);
  EXPECT_EQ(entries_[2].size, 6);
  EXPECT_EQ(entries_[2].stored_size, static_cast<int64_t>(legacy.size()));
  EXPECT_EQ(entries_[2].first_volume, 2);
  EXPECT_EQ(summary.entries, 2);
  EXPECT_EQ(summary.volumes, 2);
}

Bytes Stream(const Bytes& data) { return ZlibStream(data); }
// The positive length declares the payload compressed, but nothing is compressed here, so a
// damaged or cut zlib stream can be passed in with a length that is right for it.
Bytes Raw(const Bytes& payload) { return RawChunk(static_cast<int32_t>(payload.size()), payload); }

Bytes BadCheckValue() {
  // A zlib stream ends with the check value of its unpacked data. Flipping one bit of the last
  // byte leaves the deflate data whole, so only the comparison of check values can find the
  // damage.
  Bytes s = Stream(TextBytes("abc"));
  s.back() ^= 1;
  return Raw(s);
}

// One damaged archive and the first problem expected from it. The name becomes the suffix of the
// test's name, so it must be unique in the suite and made of letters and digits.
struct DamageCase {
  const char* name;
  Bytes records;                   // what follows the header on the first volume
  std::string what;                // the start of the problem reported
  bool walk_ends;                  // nothing after the damage is read
  // Most cases damage the entry kEntry writes, so only those that concern no entry, or another
  // one, give this field.
  std::string entry = "c:\\x.db";  // the entry the problem concerns
};

class InspectorDamageTest : public ArchiveInspectorTest,
                            public testing::WithParamInterface<DamageCase> {};

TEST_P(InspectorDamageTest, IsReportedWithItsEntry) {
  // Each case shares a header of no title, 0 bytes and 1 file, so its records begin right after
  // the two counts.
  Put("C:\\V\\a.bck", Cat({Header("", 0, 1), GetParam().records}));
  const engine::InspectionSummary summary = Inspect();
  EXPECT_FALSE(summary.intact());
  ASSERT_FALSE(problems_.empty());
  // Only the start of the first problem is compared, so a case may state less than the full text,
  // and further problems may follow it.
  EXPECT_EQ(problems_[0].what.substr(0, GetParam().what.size()), GetParam().what)
      << problems_[0].what;
  EXPECT_EQ(problems_[0].volume, 1);
  EXPECT_EQ(problems_[0].volume_name, "C:\\V\\a.bck");
  EXPECT_EQ(problems_[0].entry, GetParam().entry);
  // Damage inside an entry is told while that entry is walked.
  EXPECT_EQ(problems_[0].of_entry, !GetParam().entry.empty());
  // Damage that leaves the chunk and record lengths usable lets the walk go on to the end marker;
  // where the next position cannot be known, the marker is never reached.
  EXPECT_EQ(summary.end_marker, !GetParam().walk_ends);
}

// Chunks inflated ahead on workers change nothing of what the walk tells.
TEST_P(InspectorDamageTest, IsReportedAlikeWithThreadsInflatingAhead) {
  Put("C:\\V\\a.bck", Cat({Header("", 0, 1), GetParam().records}));
  // This run uses the default of one thread and is the measure for the others. It must have found
  // a problem, or equal texts would prove little.
  const std::string classic = Told(Inspect());
  ASSERT_FALSE(problems_.empty());
  for (int threads : {2, 3}) {
    // Without this the next text would also hold the problems and entries of the runs before.
    Forget();
    threads_ = threads;
    EXPECT_EQ(Told(Inspect()), classic) << threads << " threads";
  }
}

// The name is the one DamageCase assumes by default; the two must stay equal.
const Bytes kEntry = Entry("c:\\x.db", kDate1);

// Each case damages one thing and keeps the lengths around it right, so that the intended check is
// the one that fires. The stream cut to 20 bytes has a chunk length of 20, and the record of 40000
// bytes really has 40000 behind it, so the length itself is refused and not the end of the volume.
// In DamageAmongManyChunks sound chunks surround the bad fourth one, and a tenth gives too much;
// the fourth must still be told first when workers inflate several at once.
INSTANTIATE_TEST_SUITE_P(
    Damage, InspectorDamageTest,
    testing::Values(
        DamageCase{"WrongCheckValue", Cat({kEntry, CurrentBlock({BadCheckValue()}), EndMarker()}),
                   "chunk 1: the zlib stream is damaged", false},
        DamageCase{"DamageAmongManyChunks",
                   Cat({kEntry,
                        CurrentBlock({CompressedChunk(Prose(16384)), StoredChunk(Noise(16384, 2)),
                                      CompressedChunk(Prose(16384)), BadCheckValue(),
                                      CompressedChunk(Prose(16384)), CompressedChunk(Prose(16384)),
                                      StoredChunk(Noise(16384, 5)), CompressedChunk(Prose(16384)),
                                      CompressedChunk(Prose(900)), CompressedChunk(Prose(16385))}),
                        EndMarker()}),
                   "chunk 4: the zlib stream is damaged", false},
        DamageCase{"BytesAfterTheStream",
                   Cat({kEntry, CurrentBlock({Raw(Cat({Stream(TextBytes("abc")), Bytes{0}}))}),
                        EndMarker()}),
                   "chunk 1: 1 bytes follow the zlib stream", false},
        DamageCase{"StreamEndsEarly",
                   Cat({kEntry, CurrentBlock({Raw(Prefix(Stream(Prose(500)), 20))}), EndMarker()}),
                   "chunk 1: the zlib stream ends early", false},
        DamageCase{"StreamGivesTooMuch",
                   Cat({kEntry, CurrentBlock({CompressedChunk(Prose(16385))}), EndMarker()}),
                   "chunk 1: the zlib stream gives more than 16384 bytes", false},
        DamageCase{
            "ShortChunkInsideAFile",
            Cat({kEntry, CurrentBlock({StoredChunk(TextBytes("ab")), StoredChunk(TextBytes("c"))}),
                 EndMarker()}),
            "chunk 2 follows a chunk of fewer than 16384 bytes", false},
        DamageCase{"ChunkWithoutData",
                   Cat({kEntry, CurrentBlock({CompressedChunk({})}), EndMarker()}),
                   "chunk 1 holds no data", false},
        DamageCase{"ChunkTooLong",
                   Cat({kEntry, CurrentBlock({StoredChunk(Bytes(16385, 1))}), EndMarker()}),
                   "chunk 1 is 16385 bytes long", true},
        DamageCase{"UnknownMagic", Cat({kEntry, TextBytes("EC3"), Bytes{0}, Int32(0), EndMarker()}),
                   "not a data block", true},
        DamageCase{"RecordTooLong", Cat({Int32(40000), Bytes(40000, 'a')}),
                   "a record length of 40000 bytes", true, ""},
        DamageCase{"NoEndMarker", Cat({kEntry, CurrentBlock({})}),
                   "the volume ends inside a record length", true},
        DamageCase{"BytesAfterTheEndMarker", Cat({kEntry, CurrentBlock({}), EndMarker(), Bytes{1}}),
                   "bytes follow the end marker", false, ""},
        DamageCase{"ContinuationFirst", Continuation(2),
                   "a continuation record before any file entry", true, ""},
        DamageCase{"FileListNotFirst",
                   Cat({kEntry, CurrentBlock({}), Entry("FILE:LIST", kDate1), CurrentBlock({}),
                        EndMarker()}),
                   "the file-ID list is not the first entry", false, "FILE:LIST"},
        DamageCase{"MalformedLegacyChunk",
                   Cat({kEntry, LegacyBlock({Bytes{0x00, 0x80, 0x00, 0x00, 0x31}}), EndMarker()}),
                   "chunk 1: the LZRW1-KH data is malformed", false},
        DamageCase{"LegacyLengthMismatch",
                   Cat({kEntry, Bytes{'E', 'C', 'S', 0}, Int32(3), Int32(2), Bytes{0x80, 'a'},
                        EndMarker()}),
                   "the legacy block's length does not match its chunks", false},
        DamageCase{"LegacyChunkOfZero", Cat({kEntry, Bytes{'E', 'C', 'S', 0}, Int32(8), Int32(0)}),
                   "chunk 1 has the length 0", true}),
    [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// Sets up an archive whose first volume ends in the middle of a file; each test then supplies a
// second volume, or none.
class InspectorVolumeTest : public ArchiveInspectorTest {
 protected:
  void PutFirst(const Bytes& tail = {}) {
    // Noise of 32768 bytes gives two full chunks, so the file may go on in volume 2 without a
    // short chunk in between. The tail lands after the continuation record, where an intact volume
    // has ended.
    Put("C:\\V\\a.bck",
        Cat({Header("", 0, 1), kEntry, CurrentBlockOf(Noise(32768, 1)), Continuation(2), tail}));
  }
};

// Only the first volume is put, so the walk must derive the name a.002 from a.bck and report the
// entry that was still open.
TEST_F(InspectorVolumeTest, MissingVolumeIsNamed) {
  PutFirst();
  EXPECT_FALSE(Inspect().intact());
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problems_[0].what, "the volume is missing");
  EXPECT_EQ(problems_[0].volume, 2);
  EXPECT_EQ(problems_[0].volume_name, "C:\\V\\a.002");
  EXPECT_EQ(problems_[0].entry, "c:\\x.db");
}

TEST_F(InspectorVolumeTest, VolumesOutOfOrderEndTheWalk) {
  PutFirst();
  // Volume 2 ends by naming volume 2 again where 3 is due. Following it would read the same volume
  // over and over.
  Put("C:\\V\\a.002", Cat({CurrentBlockOf(TextBytes("x")), Continuation(2)}));
  EXPECT_FALSE(Inspect().intact());
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problems_[0].what, "the continuation record names volume 2");
  EXPECT_EQ(problems_[0].volume, 2);
}

TEST_F(InspectorVolumeTest, BytesAfterAContinuationAreDamage) {
  // One byte after the continuation is enough to be told as damage, but the walk still goes on
  // into volume 2, as last_volume shows at the end.
  PutFirst(Bytes{0});
  Put("C:\\V\\a.002", Cat({CurrentBlockOf(TextBytes("x")), EndMarker()}));
  EXPECT_FALSE(Inspect().intact());
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problems_[0].what, "bytes follow the continuation record");
  ASSERT_EQ(entries_.size(), 1u);
  EXPECT_EQ(entries_[0].last_volume, 2);
}

TEST_F(ArchiveInspectorTest, ContinuationInAStreamIsDamage) {
  // A stream has no name from which a next volume could be found, so a continuation in it cannot
  // be followed. The problem carries ":STREAM" where a volume name would stand.
  platform::MemoryStream stream(Cat({Header("", 0, 1), kEntry, CurrentBlock({}), Continuation(2)}));
  engine::InspectionCallbacks callbacks;
  callbacks.problem = [this](const engine::ArchiveProblem& p) { problems_.push_back(p); };
  engine::ArchiveInspector inspector(drives_.fs());
  EXPECT_FALSE(inspector.Inspect(stream, callbacks).intact());
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problems_[0].volume_name, ":STREAM");
}

// Nothing to judge is no damage.
TEST_F(ArchiveInspectorTest, MissingArchiveCannotBeOpened) {
  // An archive that cannot be opened is neither damaged nor intact: opened is false, open_reason
  // says why, and no problem is counted or told.
  const engine::InspectionSummary summary = Inspect("C:\\none.bck");
  EXPECT_FALSE(summary.opened);
  EXPECT_FALSE(summary.open_reason.empty());
  EXPECT_FALSE(summary.intact());
  EXPECT_EQ(summary.problems, 0);
  EXPECT_TRUE(problems_.empty());
}

// Readers pass over a negative record length; it is allowed, not damage.
TEST_F(ArchiveInspectorTest, NegativeRecordLengthIsNoFault) {
  // Each negative length takes up just its own four bytes, and the next record starts right after
  // it. The cases are one before the entry, and two before the end marker. The last is the lowest
  // int32, written as a subtraction because 2147483648 does not fit an int. The header's 3 bytes
  // and 1 file match the contents, so a mismatch here could only come from the negative lengths.
  Put("C:\\V\\a.bck", Cat({Header("", 3, 1), Int32(-4), kEntry, CurrentBlockOf(TextBytes("abc")),
                           Int32(-1), Int32(-2147483647 - 1), EndMarker()}));
  const engine::InspectionSummary summary = Inspect();
  EXPECT_TRUE(summary.intact());
  EXPECT_TRUE(problems_.empty());
  EXPECT_TRUE(mismatches_.empty());
  ASSERT_EQ(entries_.size(), 1u);
  EXPECT_EQ(entries_[0].size, 3);
}

// What the header announces for an archive that does not change: two files of 3 and 5 bytes. So 2
// files and 8 bytes would be the matching counts.
struct CountsCase {
  const char* name;
  int32_t total_size;
  int32_t file_count;
  bool damage;                    // more entries than announced
  std::vector<std::string> told;  // the mismatches, "entry: what"
};

class InspectorCountsTest : public ArchiveInspectorTest,
                            public testing::WithParamInterface<CountsCase> {};

// The header's counts are announcements: any difference is told with both
// numbers; only more entries than announced is damage.
TEST_P(InspectorCountsTest, DifferencesFromTheHeaderAreTold) {
  Put("C:\\V\\a.bck",
      Cat({Header("", GetParam().total_size, GetParam().file_count), Entry("c:\\a.db", kDate1),
           CurrentBlockOf(TextBytes("abc")), Entry("c:\\b.db", kDate1),
           CurrentBlockOf(TextBytes("hello")), EndMarker()}));
  const engine::InspectionSummary summary = Inspect();
  // A mismatch alone already keeps an archive from being intact, even with its end marker read and
  // no problem counted.
  EXPECT_FALSE(summary.intact());
  EXPECT_TRUE(summary.end_marker);
  EXPECT_EQ(summary.problems, GetParam().damage ? 1 : 0);
  if (GetParam().damage) {
    ASSERT_EQ(problems_.size(), 1u);
    EXPECT_EQ(problems_[0].what, "the archive holds 2 files; its header announces 1");
  }
  // In MoreFiles this list is empty: the surplus file is told as a problem and not a second time
  // as a mismatch.
  EXPECT_EQ(Mismatches(), GetParam().told);
  EXPECT_EQ(summary.mismatches, static_cast<int64_t>(GetParam().told.size()));
}

// In Both the difference in files is expected before the one in bytes, as the order of the
// mismatches is compared too.
INSTANTIATE_TEST_SUITE_P(
    Counts, InspectorCountsTest,
    testing::Values(
        CountsCase{
            "FewerFiles", 8, 3, false, {": the archive holds 2 files; its header announces 3"}},
        CountsCase{"MoreFiles", 8, 1, true, {}},
        CountsCase{
            "OtherByteTotal", 9, 2, false, {": the files hold 8 bytes; its header announces 9"}},
        CountsCase{"Both",
                   7,
                   5,
                   false,
                   {": the archive holds 2 files; its header announces 5",
                    ": the files hold 8 bytes; its header announces 7"}}),
    [](const testing::TestParamInfo<CountsCase>& info) { return info.param.name; });

// A volume of another set in the chain: counts and the file-ID list tell it
// although every record is sound.
TEST_F(ArchiveInspectorTest, EntriesAreHeldAgainstTheFileIdList) {
  // The list gives a.db 3 bytes, b.db 5 and gone.db 1, all of one date. The archive below agrees
  // on a.db alone: b.db has 6 bytes and another date, new.db is not listed and gone.db is not
  // there.
  const std::string list = "c:\\a.db\t" + std::to_string(kDate1) + "=3\r\nc:\\b.db\t" +
                           std::to_string(kDate1) + "=5\r\nc:\\gone.db\t" + std::to_string(kDate1) +
                           "=1\r\n";
  // The header announces what the archive really holds, the list and 3 + 6 + 0 bytes in three
  // files, so every mismatch comes from the list and none from the counts.
  Put("C:\\V\\a.bck", Cat({Header("", static_cast<int32_t>(list.size() + 9), 3),
                           Entry("FILE:LIST", kDate1), CurrentBlock({StoredChunk(TextBytes(list))}),
                           Entry("c:\\a.db", kDate1), CurrentBlockOf(TextBytes("abc")),
                           Entry("c:\\b.db", kDate2), CurrentBlockOf(TextBytes("hello!")),
                           Entry("c:\\new.db", kDate1), CurrentBlock({}), EndMarker()}));
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    Forget();
    threads_ = threads;
    const engine::InspectionSummary summary = Inspect();
    EXPECT_FALSE(summary.intact());
    EXPECT_EQ(summary.problems, 0);
    // A file that differs in both size and date gives two mismatches, size first. That gone.db is
    // not held can only be known after the last entry, so it comes at the end.
    EXPECT_EQ(Mismatches(),
              (std::vector<std::string>{
                  "c:\\b.db: 6 bytes, the file-ID list says 5",
                  "c:\\b.db: dated 2004-07-01 08:00:02, the file-ID list says 2001-03-15 10:30:00",
                  "c:\\new.db: not in the file-ID list",
                  "c:\\gone.db: in the file-ID list, not in the archive"}));
    // Each finding about an entry comes before the entry itself.
    EXPECT_EQ(events_, (std::vector<std::string>{
                           "entry FILE:LIST", "entry c:\\a.db", "finding c:\\b.db",
                           "finding c:\\b.db", "entry c:\\b.db", "finding c:\\new.db",
                           "entry c:\\new.db", "finding c:\\gone.db (of no entry walked)"}));
  }
}

TEST_F(ArchiveInspectorTest, MalformedFileIdListIsAMismatch) {
  // Neither line has the tab and equals sign of a list line, and the second has no line end
  // either; both are counted in a single mismatch. The text is 17 bytes long against the 9
  // announced, which adds the second. The file count of 0 is right, as the list is not counted.
  Put("C:\\V\\a.bck", Cat({Header("", 9, 0), Entry("FILE:LIST", kDate1),
                           CurrentBlockOf(TextBytes("c:\\a.db 3\r\nno end")), EndMarker()}));
  Inspect();
  EXPECT_EQ(Mismatches(), (std::vector<std::string>{"FILE:LIST: 2 malformed lines",
                                                    ": the files hold 17 bytes; its header "
                                                    "announces 9"}));
}

// A list of files c:\data\fileN.db, each empty and dated kDate1.
std::string ListOf(int files) {
  std::string list;
  for (int i = 0; i < files; ++i) {
    // A line is the name, a tab, the date, an equals sign, the size and CR LF, the form the
    // inspector reads.
    list += "c:\\data\\file" + std::to_string(i) + ".db\t" + std::to_string(kDate1) + "=0\r\n";
  }
  return list;
}

// The entries of ListOf(files) but those left out; file42 holds a byte and
// file77 is dated kDate2.
Bytes EntriesOf(int files, const std::vector<int>& left_out) {
  Bytes entries;
  for (int i = 0; i < files; ++i) {
    // Left-out files are passed over first, so 42 and 77 must not be among them where a test
    // expects their differences.
    if (std::find(left_out.begin(), left_out.end(), i) != left_out.end()) continue;
    const std::string name = "c:\\data\\file" + std::to_string(i) + ".db";
    entries = Cat({entries, Entry(name, i == 77 ? kDate2 : kDate1),
                   i == 42 ? CurrentBlockOf(TextBytes("x")) : CurrentBlock({})});
  }
  return entries;
}

// Among many listed files an entry that differs from its line is still
// found; the listed files that the archive does not hold are named, read
// again from the list's volumes, or counted where the archive is a stream,
// which cannot be read twice. Each is one difference either way.
TEST_F(ArchiveInspectorTest, ListedFilesNotHeldAreNamedFromFilesAndCountedInAStream) {
  const int files = 2000;
  const std::string list = ListOf(files);
  // The list must be longer than two full chunks: the two-volume case cuts it at 32768 and needs a
  // rest for the second volume.
  ASSERT_GT(list.size(), 2u * 16384);
  // Of all the files only file42 holds a byte, hence the + 1, and the three left out are taken off
  // the count. The header thus agrees with the archive and adds no mismatch of its own.
  const Bytes header = Header("", static_cast<int32_t>(list.size() + 1), files - 3);
  const Bytes entries = EntriesOf(files, {7, 1500, 1999});
  const Bytes whole = Cat(
      {header, Entry("FILE:LIST", kDate1), CurrentBlockOf(TextBytes(list)), entries, EndMarker()});
  const std::vector<std::string> differences = {
      "c:\\data\\file42.db: 1 bytes, the file-ID list says 0",
      "c:\\data\\file77.db: dated 2004-07-01 08:00:02, the file-ID list says 2001-03-15 10:30:00"};
  // From files the expected text is the two differences and then the three names in the list's
  // order; from a stream the three names shrink to one line with their number.
  std::vector<std::string> named = differences;
  for (int i : {7, 1500, 1999}) {
    named.push_back("c:\\data\\file" + std::to_string(i) +
                    ".db: in the file-ID list, not in the archive");
  }
  std::vector<std::string> counted = differences;
  counted.push_back("FILE:LIST: 3 files listed in it are not in the archive");

  struct Case {
    const char* name;
    bool two_volumes;
    bool stream;
    // Refers to named or counted above, which outlive the loop.
    const std::vector<std::string>& told;
  };
  for (const Case& c :
       {Case{"one volume", false, false, named}, Case{"two volumes", true, false, named},
        Case{"stream", false, true, counted}}) {
    SCOPED_TRACE(c.name);
    Forget();
    engine::InspectionSummary summary;
    if (c.stream) {
      engine::InspectionCallbacks callbacks;
      callbacks.mismatch = [this](const engine::ArchiveProblem& p) { mismatches_.push_back(p); };
      platform::MemoryStream stream(whole);
      summary = engine::ArchiveInspector(drives_.fs()).Inspect(stream, callbacks);
    } else {
      if (c.two_volumes) {
        const Bytes list_bytes = TextBytes(list);
        // The cut at 32768 leaves two full chunks here, so the list itself runs over both volumes
        // and must be read again from both to name the files.
        Put("C:\\V\\a.bck", Cat({header, Entry("FILE:LIST", kDate1),
                                 CurrentBlockOf(Prefix(list_bytes, 32768)), Continuation(2)}));
        Put("C:\\V\\a.002",
            Cat({CurrentBlockOf(Bytes(list_bytes.begin() + 32768, list_bytes.end())), entries,
                 EndMarker()}));
      } else {
        Put("C:\\V\\a.bck", whole);
      }
      summary = Inspect();
    }
    EXPECT_EQ(summary.problems, 0);
    EXPECT_EQ(Mismatches(), c.told);
    // Two differences and three files not held make 5 in each case, although the stream tells them
    // in four lines: the count goes by differences, not by messages.
    EXPECT_EQ(summary.mismatches, 5);
  }
}

// A list that reads otherwise the second time (the volume changed while it
// was tested) names no file from where it differs: the rest are counted.
TEST_F(ArchiveInspectorTest, ListThatReadsOtherwiseAgainNamesNothingWrong) {
  const int files = 300;
  const std::string list = ListOf(files);
  // The list goes into a single stored chunk below, which may hold at most 16384 bytes.
  ASSERT_LT(list.size(), 16384u);
  // Builds the same archive around either list text; file7, file150 and file299 are left out of
  // the entries but stay listed.
  const auto archive = [&](const std::string& text) {
    return Cat({Header("", static_cast<int32_t>(text.size() + 1), files - 3),
                Entry("FILE:LIST", kDate1), CurrentBlock({StoredChunk(TextBytes(text))}),
                EntriesOf(files, {7, 150, 299}), EndMarker()});
  };
  Put("C:\\V\\a.bck", archive(list));
  std::string changed = list;
  // The replacement is as long as the name it replaces, so the changed archive keeps its size and
  // every offset. Only the list's text differs on the second reading.
  changed.replace(changed.find("file150.db"), 10, "fileX50.db");
  engine::InspectionCallbacks callbacks;
  // file298 is the last entry held, as file299 is left out. By then the list and nearly all
  // entries have been read from the first version, and the list has not yet been read again to
  // name the files not held.
  callbacks.entry = [&](const engine::InspectedEntry& e) {
    if (e.name == "c:\\data\\file298.db") Put("C:\\V\\a.bck", archive(changed));
  };
  callbacks.mismatch = [this](const engine::ArchiveProblem& p) { mismatches_.push_back(p); };
  const engine::InspectionSummary summary =
      engine::ArchiveInspector(drives_.fs()).Inspect("C:\\V\\a.bck", callbacks);
  // file7 stands before the changed line and is still named. From file150's line on the list can
  // no longer be relied on, so file150 and file299 are only counted.
  EXPECT_EQ(Mismatches(),
            (std::vector<std::string>{
                "c:\\data\\file42.db: 1 bytes, the file-ID list says 0",
                "c:\\data\\file77.db: dated 2004-07-01 08:00:02, the file-ID list says "
                "2001-03-15 10:30:00",
                "c:\\data\\file7.db: in the file-ID list, not in the archive",
                "FILE:LIST: 2 more files listed in it are not in the archive"}));
  // The two differences, the one named file and the two counted ones.
  EXPECT_EQ(summary.mismatches, 5);
}

// A stop request ends the walk at the next record or chunk, without
// calling anything damaged.
TEST_F(ArchiveInspectorTest, StopRequestEndsTheWalk) {
  Put("C:\\V\\a.bck",
      Cat({Header("", 40000, 1), kEntry, CurrentBlockOf(Noise(40000, 4)), EndMarker()}));
  // Run with chunks inflated on the walk's own thread and on workers, as a stop must leave the
  // same result in both.
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    Forget();
    threads_ = threads;
    engine::InspectionCallbacks callbacks;
    int entries_seen = 0;
    callbacks.entry = [&](const engine::InspectedEntry&) { ++entries_seen; };
    // The request is made from inside the walk, after the header and before the first record, so
    // no entry may be told.
    callbacks.header = [this](const engine::InspectedHeader&) { stop_ = true; };
    engine::ArchiveInspector inspector(drives_.fs());
    inspector.SetThreads(threads);
    inspector.SetStopRequest(&stop_);
    const engine::InspectionSummary summary = inspector.Inspect("C:\\V\\a.bck", callbacks);
    // Reset before the next round, which would otherwise start with the request already made.
    stop_ = false;
    EXPECT_TRUE(summary.stopped);
    EXPECT_FALSE(summary.intact());
    EXPECT_FALSE(summary.end_marker);
    EXPECT_EQ(summary.problems, 0);
    // The header announces one file and none was read, but a walk that was stopped does not hold
    // the counts against it.
    EXPECT_EQ(summary.mismatches, 0);
    EXPECT_EQ(entries_seen, 0);
  }
}

// Cut anywhere, an archive never tests intact, and the walk reports why.
TEST_F(ArchiveInspectorTest, ArchiveCutAtEveryOffsetIsNeverIntact) {
  // The sizes 3, 3 and 13 add up to the 19 in the header. The three files use a stored, a
  // compressed and a legacy chunk, so the cuts fall inside every kind of chunk.
  const std::string list = "c:\\d\\a.db\t" + std::to_string(kDate1) + "=3\r\nc:\\d\\c.db\t" +
                           std::to_string(kDate1) + "=3\r\nc:\\d\\b.db\t" + std::to_string(kDate2) +
                           "=13\r\n";
  const Bytes archive =
      Cat({Header("Vastor", static_cast<int32_t>(list.size() + 19), 3), Entry("FILE:LIST", kDate1),
           CurrentBlockOf(TextBytes(list)), Entry("c:\\d\\a.db", kDate1),
           CurrentBlock({StoredChunk(TextBytes("abc"))}), Entry("c:\\d\\c.db", kDate1),
           CurrentBlock({CompressedChunk(TextBytes("def"))}), Entry("c:\\d\\b.db", kDate2),
           LegacyBlock({LzrwEncodeChunk(TextBytes("legacy legacy"))}), EndMarker()});
  engine::ArchiveInspector inspector(drives_.fs());
  engine::InspectionCallbacks callbacks;
  callbacks.problem = [this](const engine::ArchiveProblem& p) { problems_.push_back(p); };
  platform::MemoryStream whole(archive);
  // The whole archive must be intact first, or the failures below would not be due to the cuts.
  ASSERT_TRUE(inspector.Inspect(whole, callbacks).intact());
  engine::ArchiveInspector ahead(drives_.fs());
  ahead.SetThreads(3);
  // Runs from an empty stream to one that lacks just the last byte of the end marker. The small
  // archive keeps a run for each offset cheap.
  for (size_t size = 0; size < archive.size(); ++size) {
    SCOPED_TRACE(size);
    platform::MemoryStream cut(Prefix(archive, size));
    problems_.clear();
    EXPECT_FALSE(inspector.Inspect(cut, callbacks).intact());
    EXPECT_FALSE(problems_.empty());
    // With an empty summary and no entry callback set, the text differs only by the problems,
    // which is what the two inspectors are compared on.
    const std::string classic = Told({});
    platform::MemoryStream cut_again(Prefix(archive, size));
    // Cleared so that the text below holds the problems of the threaded run alone.
    problems_.clear();
    ahead.Inspect(cut_again, callbacks);
    EXPECT_EQ(Told({}), classic);
  }
}

}  // namespace
