// Backup with SetArchiveFlag on two files with their archive attributes
// set, what it tells (notices and stored files, in order) recorded, and ways
// to change a file behind the run's back.
#ifndef VASTOR_TESTS_ENGINE_WRITER_ARCHIVE_MARKS_FIXTURE_H_
#define VASTOR_TESTS_ENGINE_WRITER_ARCHIVE_MARKS_FIXTURE_H_

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "backup_fixture.h"
#include "tests/support/incompressible.h"
#include "tests/support/status_assertions.h"

namespace engine {

// A notice, or a stored file ("stored" in place of the notice's number).
struct Told {
  std::string file;
  std::string what;
  bool operator==(const Told&) const = default;
};

inline void PrintTo(const Told& t, std::ostream* os) {
  *os << "{" << t.file << ", " << t.what << "}";
}

inline std::string NoticeName(TBackupNotice notice) {
  switch (notice) {
    case bnChangedWhileRead:
      return "changed";
    case bnNotMarked:
      return "not marked";
    default:
      return "notice " + std::to_string(static_cast<int>(notice));
  }
}

class MarksTest : public BackupTest {
 protected:
  void SetUp() override {
    if (!drives_.KeepsArchiveAttribute()) GTEST_SKIP() << "the host keeps no archive attribute";
    drives_.WriteFile("C:\\Data\\a.db", "abc");
    drives_.WriteFile("C:\\Data\\b.db", test_support::Incompressible(40000, 7));
    for (const char* name : {"C:\\Data\\a.db", "C:\\Data\\b.db"}) {
      ASSERT_OK(drives_.fs().SetAttributes(name, platform::kFaArchive));
    }
    ASSERT_OK(drives_.fs().CreateDir("C:\\out"));
  }

  // Call after UseFaultyFileSystem, which builds a new component.
  void Prepare() {
    backup_->SetSetArchiveFlag(true);
    backup_->SetOnBackupNotice(
        [this](TObject*, const std::string& file, TBackupNotice notice, const std::string& detail) {
          told_.push_back({file, NoticeName(notice)});
          details_.push_back(detail);
        });
    backup_->SetOnFileStored([this](TObject*, const std::string& file, int64_t) {
      told_.push_back({file, "stored"});
      details_.emplace_back();
    });
  }

  bool Marked(const std::string& path) {
    return (drives_.fs().GetAttributes(path) & platform::kFaArchive) != 0;
  }

  // Rewrites bytes of a file in place on the host, its size kept, and puts
  // its time an hour back, so that the change shows whatever the
  // resolution of the host's clock.
  void RewriteInPlace(const std::string& path) {
    const std::filesystem::path host = drives_.HostPath(path);
    std::fstream(host, std::ios::binary | std::ios::in | std::ios::out) << "REWRITTEN";
    std::filesystem::last_write_time(
        host, std::filesystem::last_write_time(host) - std::chrono::hours(1));
  }
  void Grow(const std::string& path) {
    std::ofstream(drives_.HostPath(path), std::ios::binary | std::ios::app) << "more";
  }

  std::vector<Told> told_;
  std::vector<std::string> details_;  // of each told_, empty for a stored file
};

}  // namespace engine

#endif  // VASTOR_TESTS_ENGINE_WRITER_ARCHIVE_MARKS_FIXTURE_H_
