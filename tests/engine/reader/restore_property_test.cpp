// The promise "never exit 0 over a wrong file", as a property of Restore and
// the archive check over real archives (several files, more than one chunk,
// one volume and several) that are damaged at random, with fixed seeds:
//
//   - a single bit flipped in the data of a compressed chunk (the only data
//     that carries a check value: stored chunks, names and dates carry none
//     in the format, and are left out);
//   - a volume cut off anywhere.
//
// Whatever the damage, Restore either gives every file back byte for byte
// and succeeds, or fails (an error or an exception); every file it put in
// place is whole, no temporary file stays, nothing outside the target is
// written, and of the entries it began (that it raised OnRestoreFile for)
// the one it did not put in place is the one its failure names. Stopping
// at the damage, entries after it are never begun and cannot be named;
// passing over damaged entries (PassOverDamage), an entry not put in place
// is told as passed over or named by the failure, and a flipped bit costs
// no more than the one entry it lies in. The archive check (the inspector
// of bck test) says intact only where Restore gives every byte back.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/backup_file.h"
#include "engine/reader/archive_inspector.h"
#include "platform/fat_time.h"
#include "tests/engine/reader/archive_bytes.h"
#include "tests/support/test_drives.h"

namespace {

using namespace testing_support;

constexpr char kArchive[] = "C:\\V\\a.bck";
constexpr char kTarget[] = "C:\\Out";

struct Variant {
  const char* name;
  int32_t max_size;  // 0: one volume
  bool file_ids;
  bool pass_over;  // PassOverDamage
};

class RestorePropertyTest : public testing::TestWithParam<Variant> {
 protected:
  void SetUp() override {
    const int32_t date = platform::MakeFatTime(2003, 5, 6, 7, 8, 10);
    // Text tables of one chunk and of several, one of exactly two full
    // chunks (whose end a reader cannot see until the next record), one that
    // mixes text with noise (stored chunks), an empty one.
    const std::map<std::string, Bytes> files = {
        {"orders.db", Prose(40000)},
        {"notes.txt", Prose(3000)},
        {"full.db", Prose(32768)},
        {"mixed.db", Cat({Prose(20000), Noise(6000, 1), Prose(9000)})},
        {"empty.db", {}},
        {"photo.px", Noise(20000, 5)},
    };
    for (const auto& [name, bytes] : files) {
      drives_.WriteFile("C:\\Data\\" + name, AsString(bytes), date);
      expected_[std::string(kTarget) + "\\data\\" + name] = AsString(bytes);
    }
    ASSERT_TRUE(drives_.fs().ForceDirectories("C:\\V").ok());
    engine::TBackupFile writer(nullptr, &drives_.services());
    writer.SetCompressionLevel(engine::clDefault);
    writer.SetMaxSize(GetParam().max_size);
    writer.SetSaveFileID(GetParam().file_ids);
    writer.SetOnNeedDisk([](platform::TObject*, uint16_t, bool&) {});
    ASSERT_TRUE(writer.Backup({"C:\\Data\\*.*"}, kArchive));
    for (int number = 1; number <= 999; ++number) {
      const std::string name = VolumeName(number);
      if (!drives_.Exists(name)) break;
      volumes_.push_back(drives_.ReadFile(name));
    }
    ASSERT_EQ(volumes_.size() > 1, GetParam().max_size != 0);
    chunks_ = CompressedChunkSpans(volumes_);
    records_ = RecordSpans(volumes_);
    ASSERT_GT(chunks_.size(), 4u);
  }

  static std::string VolumeName(int number) {
    if (number == 1) return kArchive;
    std::string digits = "00" + std::to_string(number);
    return "C:\\V\\a." + digits.substr(digits.size() - 3);
  }

  // Puts the volumes in place with one of them replaced.
  void PutVolumes(size_t changed, const std::string& bytes) {
    for (size_t v = 0; v < volumes_.size(); ++v) {
      drives_.WriteFile(VolumeName(static_cast<int>(v) + 1), v == changed ? bytes : volumes_[v]);
    }
  }

  // The files below the target (drive paths) with their bytes.
  std::map<std::string, std::string> Restored() const {
    std::map<std::string, std::string> found;
    const std::filesystem::path root = drives_.HostPath(kTarget);
    if (!std::filesystem::exists(root)) return found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
      for (char& c : relative) {
        if (c == '/') c = '\\';
      }
      const std::string path = std::string(kTarget) + "\\" + relative;
      found[path] = drives_.ReadFile(path);
    }
    return found;
  }

  // Every file and directory on the test drives outside the target, with
  // the size and time of each file: a run writes nothing there.
  std::map<std::string, std::string> Outside() const {
    std::map<std::string, std::string> found;
    const std::filesystem::path target = drives_.HostPath(kTarget);
    for (auto it = std::filesystem::recursive_directory_iterator(drives_.Root());
         it != std::filesystem::recursive_directory_iterator(); ++it) {
      if (it->path() == target) {
        it.disable_recursion_pending();
        continue;
      }
      found[it->path().string()] =
          it->is_regular_file()
              ? std::to_string(it->file_size()) + " @" +
                    std::to_string(it->last_write_time().time_since_epoch().count())
              : "directory";
    }
    return found;
  }

  // A fault of the archive names the entry it was found in: the stored name
  // of the target restored below kTarget.
  static bool IsEntryOf(const std::string& entry, const std::string& target) {
    const std::string below = target.substr(std::string(kTarget).size());
    if (entry.size() != below.size() + 2) return false;
    for (size_t i = 0; i < below.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(entry[i + 2])) !=
          std::tolower(static_cast<unsigned char>(below[i]))) {
        return false;
      }
    }
    return true;
  }

  // Restores the archive as it now stands and inspects it; checks the
  // property. what: the damage, for the messages.
  void Check(const std::string& what, int threads) {
    SCOPED_TRACE(what + ", " + std::to_string(threads) + " thread(s)");
    std::filesystem::remove_all(drives_.HostPath(kTarget));
    const std::map<std::string, std::string> outside = Outside();
    engine::TBackupFile bf(nullptr, &drives_.services());
    bf.SetThreads(threads);
    bf.SetRestoreFullPath(true);
    bf.SetPassOverDamage(GetParam().pass_over);
    std::set<std::string> passed_over;
    bf.SetOnRestoreNotice([&passed_over](platform::TObject*, const std::string&,
                                         const std::string& file, engine::TRestoreNotice notice,
                                         const std::string&) {
      if (notice == engine::rnDamagedPassedOver) passed_over.insert(file);
    });
    std::set<std::string> begun;
    bf.SetOnRestoreFile([&begun](platform::TObject*, std::string& name, int32_t, bool& go) {
      if (go) begun.insert(name);
    });
    int asked = 0;
    bf.SetOnNeedDisk([&asked](platform::TObject*, uint16_t disk, bool& go_on) {
      go_on = disk != asked;  // asked again: the volume is missing
      asked = disk;
    });
    bf.SetOnError([](platform::TObject*, int32_t, const std::string&) {});
    bool result = false;
    bool raised = false;
    try {
      result = bf.Restore(kArchive, kTarget);
    } catch (const std::exception&) {
      raised = true;
    }
    const std::map<std::string, std::string> restored = Restored();
    EXPECT_TRUE(Outside() == outside) << "written outside the target";
    EXPECT_TRUE(passed_over.empty() || GetParam().pass_over);
    for (const std::string& name : passed_over) {
      EXPECT_FALSE(restored.contains(name)) << name << " is told as passed over, and is there";
    }

    // Whatever is in place is whole, and nothing else is there.
    for (const auto& [path, bytes] : restored) {
      const auto wanted = expected_.find(path);
      if (wanted == expected_.end()) {
        ADD_FAILURE() << "left behind: " << path;
        continue;
      }
      EXPECT_TRUE(bytes == wanted->second) << "wrong bytes in " << path;
    }
    const bool everything = restored.size() == expected_.size();
    if (result) {
      EXPECT_FALSE(raised);
      EXPECT_TRUE(everything) << "succeeded without every file";
      EXPECT_EQ(bf.Error(), engine::BackupError::kNone);
      ++succeeded_;
    } else {
      EXPECT_TRUE(raised || bf.Error() != engine::BackupError::kNone) << "failed without saying so";
      // Of the entries begun, the one not in place is the one named, or
      // told as passed over.
      for (const std::string& name : begun) {
        if (restored.contains(name) || passed_over.contains(name)) continue;
        EXPECT_FALSE(raised) << name << " was not restored, and the exception names no file";
        EXPECT_TRUE(bf.ErrorFile() == name || IsEntryOf(bf.ErrorEntry(), name))
            << name << " was not restored, and is not named";
      }
      ++failed_;
    }
    missing_ = expected_.size() - restored.size();
    raised_ = raised;
    if (!passed_over.empty()) ++told_;

    engine::ArchiveInspector inspector(drives_.fs());
    inspector.SetThreads(threads);
    const bool intact = inspector.Inspect(kArchive, {}).intact();
    if (intact) {
      EXPECT_TRUE(result && everything) << "the check finds intact what Restore does not give back";
    }
  }

  test_support::TestDrives drives_;
  std::map<std::string, std::string> expected_;
  std::vector<std::string> volumes_;
  std::vector<ChunkSpan> chunks_;
  std::vector<ChunkSpan> records_;
  int succeeded_ = 0;
  int failed_ = 0;
  // Of the last check: the files not restored, and whether it raised.
  size_t missing_ = 0;
  bool raised_ = false;
  // Checks in which an entry was told as passed over.
  int told_ = 0;
};

// The untouched archive, as a check of the check.
TEST_P(RestorePropertyTest, IntactArchiveIsRestoredWhole) {
  PutVolumes(volumes_.size(), "");
  Check("intact", 1);
  Check("intact", 3);
  EXPECT_EQ(succeeded_, 2);
}

TEST_P(RestorePropertyTest, BitFlippedInACompressedChunk) {
  std::mt19937 random(20240611u + static_cast<uint32_t>(GetParam().max_size));
  for (int n = 0; n < 120 && !HasFailure(); ++n) {
    const ChunkSpan& chunk = chunks_[random() % chunks_.size()];
    const size_t at = chunk.at + random() % chunk.size;
    const int bit = static_cast<int>(random() % 8);
    std::string bytes = volumes_[chunk.volume];
    bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
    PutVolumes(chunk.volume, bytes);
    Check("volume " + std::to_string(chunk.volume + 1) + ", byte " + std::to_string(at) + ", bit " +
              std::to_string(bit),
          n % 2 == 0 ? 1 : 3);
    if (GetParam().pass_over) {
      // The reader stays in step: only the damaged entry is lost.
      EXPECT_FALSE(raised_);
      EXPECT_LE(missing_, 1u);
    }
  }
  // Nearly every flip is caught; a flip in a stream's padding bits changes
  // nothing.
  EXPECT_GT(failed_, 90);
  // Passing over damage, each run that failed did so for an entry it told
  // as passed over.
  if (GetParam().pass_over) {
    EXPECT_EQ(told_, failed_);
  }
}

// Half of the cuts anywhere, half where a record begins or inside it (its
// length, name and date), where a file's data has just ended.
TEST_P(RestorePropertyTest, VolumeCutAnywhere) {
  std::mt19937 random(7919u + static_cast<uint32_t>(GetParam().max_size));
  for (int n = 0; n < 80 && !HasFailure(); ++n) {
    size_t volume = random() % volumes_.size();
    size_t size = random() % volumes_[volume].size();
    if (n % 4 >= 2) {
      const ChunkSpan& record = records_[random() % records_.size()];
      volume = record.volume;
      size = record.at + random() % record.size;
    }
    PutVolumes(volume, volumes_[volume].substr(0, size));
    Check("volume " + std::to_string(volume + 1) + " cut to " + std::to_string(size),
          n % 2 == 0 ? 1 : 3);
  }
  EXPECT_EQ(succeeded_, 0);
}

INSTANTIATE_TEST_SUITE_P(Archives, RestorePropertyTest,
                         testing::Values(Variant{"OneVolume", 0, false, false},
                                         Variant{"VolumesWithFileIds", 30000, true, false},
                                         Variant{"OneVolumePassingOverDamage", 0, false, true},
                                         Variant{"VolumesPassingOverDamage", 30000, true, true}),
                         [](const testing::TestParamInfo<Variant>& info) {
                           return info.param.name;
                         });

}  // namespace
