// Restore and the archive inspector over the same archive (the input as
// volume files, cut at each fuzz::kVolumeMark): the two users of one reader
// must agree. Restore runs without a target directory, every drive allowed,
// and a handler that sends the k-th entry to C:\Target\k, so that it reads
// every entry whose stored name names a drive and keeps each one's data
// apart.
//
//   - Restore reads no further than the inspector: the entries it reads are
//     the first of those the inspector lists, by stored name, and each entry
//     it puts in place holds the bytes the inspector decoded for it.
//   - Where the inspector finds the archive intact, Restore succeeds and
//     puts every entry in place, unless it refused a stored name that names
//     no drive (then it stops at that entry).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/backup_file.h"
#include "engine/reader/archive_inspector.h"
#include "fuzz/sandbox.h"
#include "platform/errors.h"

namespace {

// Bytes by their count and FNV-1a hash: a small input may decode to
// megabytes, which are not held.
struct Digest {
  int64_t size = 0;
  uint64_t hash = 14695981039346656037ull;

  void Add(const uint8_t* data, size_t count) {
    size += static_cast<int64_t>(count);
    for (size_t i = 0; i < count; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  }
  bool operator==(const Digest&) const = default;
};

Digest DigestOfFile(platform::FileSystem& fs, const std::string& name) {
  Digest digest;
  const std::unique_ptr<platform::FileStream> file = fs.Open(name, platform::OpenMode::kRead);
  uint8_t piece[16384];
  for (int64_t n; (n = file->Read(piece, sizeof piece)) > 0;) {
    digest.Add(piece, static_cast<size_t>(n));
  }
  return digest;
}

struct Entry {
  std::string name;
  Digest data;
};

// The entries the inspector lists (the file-ID list left out), with what
// their data decodes to.
std::vector<Entry> Inspect(platform::FileSystem& fs, const std::string& archive, bool& intact) {
  std::vector<Entry> entries;
  Digest data;
  engine::InspectionCallbacks callbacks;
  callbacks.data = [&data](const uint8_t* bytes, size_t count) { data.Add(bytes, count); };
  callbacks.entry = [&](const engine::InspectedEntry& entry) {
    if (!entry.file_list) entries.push_back({entry.name, data});
    data = Digest{};
  };
  engine::ArchiveInspector inspector(fs);
  intact = inspector.Inspect(archive, callbacks).intact();
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Sandbox& sandbox = fuzz::Sandbox::Get();
  test_support::TestDrives& drives = sandbox.drives();
  const std::string archive = sandbox.PutVolumes(data, size);
  bool intact = false;
  const std::vector<Entry> inspected = Inspect(drives.fs(), archive, intact);

  engine::TBackupFile bf(nullptr, &drives.services());
  bf.SetRestoreDrives("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  std::vector<std::string> read;  // stored names, in the order Restore read them
  bf.SetOnRestoreFile([&read](platform::TObject*, std::string& name, int32_t, bool&) {
    read.push_back(name);
    name = "C:\\Target\\" + std::to_string(read.size() - 1);
  });
  int asked = 0;
  bf.SetOnNeedDisk([&asked](platform::TObject*, uint16_t disk, bool& go_on) {
    // Asked again for a volume means it is missing: the walk stopped there.
    go_on = disk != asked;
    asked = disk;
  });
  bool refused = false;
  bf.SetOnRestoreNotice([&refused](platform::TObject*, const std::string&, const std::string&,
                                   engine::TRestoreNotice notice, const std::string&) {
    refused = refused || notice == engine::rnDriveRefused;
  });
  bf.SetOnError([](platform::TObject*, int32_t, const std::string&) {});
  if (!drives.fs().ForceDirectories("C:\\Target").ok()) fuzz::Fail("no target directory");
  bool restored = false;
  try {
    restored = bf.Restore(archive, "");
  } catch (const platform::Exception&) {
  }

  if (read.size() > inspected.size()) fuzz::Fail("Restore read an entry the inspector did not");
  for (size_t k = 0; k < read.size(); ++k) {
    if (read[k] != inspected[k].name) fuzz::Fail("Restore read another entry than the inspector");
    const std::string target = "C:\\Target\\" + std::to_string(k);
    if (drives.Exists(target) && !(DigestOfFile(drives.fs(), target) == inspected[k].data)) {
      fuzz::Fail("Restore put other bytes in place than the inspector decoded");
    }
  }
  if (intact && !refused) {
    if (!restored) fuzz::Fail("Restore failed on an intact archive");
    if (read.size() != inspected.size())
      fuzz::Fail("Restore left out entries of an intact archive");
    for (size_t k = 0; k < read.size(); ++k) {
      if (!drives.Exists("C:\\Target\\" + std::to_string(k))) {
        fuzz::Fail("an entry of an intact archive was not put in place");
      }
    }
  }
  sandbox.RemoveVolumes();
  sandbox.CheckAndClear("C:\\Target");
  return 0;
}
