/*
 * Builds the backup component on the test drives, runs it and keeps what came of the run for the
 * tests to check. Run hooks the component's events, so progress and errors land in the fixture's
 * vectors, which are not emptied between runs. Volumes gathers the written files as raw bytes, and
 * ParseVolumes turns these into an image. Options set on the component must come before Run.
 */
#include "backup_fixture.h"

#include <filesystem>

#include "platform/paths.h"

namespace engine {

BackupTest::BackupTest() { Build(drives_.services()); }

// Build replaces the component, so options and streams set earlier are lost: call this first. The
// changed services live in a member because the component is given their address.
void BackupTest::UseFaultyFileSystem() {
  faulty_services_ = drives_.services();
  faulty_services_.fs = &faulty_;
  Build(faulty_services_);
}

void BackupTest::Build(const platform::Services& services) {
  backup_ = std::make_unique<TBackupFile>(nullptr, &services);
  backup_->SetBackupTitle("Vastor");
  backup_->SetCompressionLevel(clMax);
}

bool BackupTest::Run(const std::vector<std::string>& specs, const std::string& archive) {
  backup_->SetOnProgress(
      [this](TObject* sender, const std::string& file, TPercentage percent, bool& Continue) {
        EXPECT_EQ(sender, backup_.get());
        EXPECT_LE(percent, 100);
        events_.push_back({file, percent});
        if (on_progress_) on_progress_(events_.back(), Continue);
      });
  if (report_errors_) {
    backup_->SetOnError([this](TObject*, int32_t code, const std::string& message) {
      EXPECT_FALSE(backup_->Busy()) << "reported while busy";
      errors_.emplace_back(code, message);
    });
  }
  const bool result = backup_->Backup(specs, archive);
  EXPECT_FALSE(backup_->Busy());
  return result;
}

std::vector<std::string> BackupTest::Volumes(const std::string& first) const {
  std::vector<std::string> volumes;
  if (!drives_.Exists(first)) return volumes;
  volumes.push_back(drives_.ReadFile(first));
  // Further volumes count from 2, padded to three digits: x.bck is followed by x.002, later by
  // x.010 and at most x.999. The first gap ends the chain.
  for (int n = 2; n < 1000; ++n) {
    const std::string digits = std::string(n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n);
    const std::string name = platform::ChangeFileExt(first, "." + digits);
    if (!drives_.Exists(name)) break;
    volumes.push_back(drives_.ReadFile(name));
  }
  return volumes;
}

testing_archive::Image BackupTest::ParseVolumes(const std::string& first) const {
  return testing_archive::Parse(Volumes(first));
}

std::vector<std::string> BackupTest::Names(const std::string& pattern) {
  std::vector<std::string> names;
  for (const auto& entry : drives_.fs().FindFiles(pattern, platform::kFaAnyFile)) {
    names.push_back(entry.Name);
  }
  return names;
}

void BackupTest::ResizeFile(const std::string& drive_path, int64_t size) {
  std::filesystem::resize_file(drives_.HostPath(drive_path), static_cast<uintmax_t>(size));
}

std::vector<ProgressEvent> BackupTest::ChunkEvents() const {
  std::vector<ProgressEvent> chunks;
  for (const ProgressEvent& e : events_) {
    if (!e.file.empty()) chunks.push_back(e);
  }
  return chunks;
}

}  // namespace engine
