/*
 * Wraps a file system and translates drive letters at its border. A path from the callers goes
 * through Down before the call beneath, and a path or failure message that comes back goes through
 * Up; both use Swap, with maps that mirror each other. Open also wraps the stream, so that it
 * carries the callers' name. The class keeps no state besides the maps and the file system it
 * owns, so the current directory lives beneath.
 */
#include "tests/support/renamed_drives.h"

#include <cctype>

#include "platform/errors.h"

namespace test_support {
namespace {

// path with its leading "X:" swapped by letters; other paths as they are.
std::string Swap(const std::map<char, char>& letters, const std::string& path) {
  // Relative paths and others without a colon in second place have no drive to swap; the size test
  // comes first so that path[1] is there to read.
  if (path.size() < 2 || path[1] != ':') return path;
  const auto lower = [](char c) {
    // std::tolower is undefined for negative values, which a plain char above 127 can have, hence
    // the cast to unsigned char.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  const char given = path[0];
  // The maps have upper-case keys, so "c:" and "C:" find the same entry. A letter without an entry
  // leaves the path as it is.
  const auto found =
      letters.find(static_cast<char>(std::toupper(static_cast<unsigned char>(given))));
  if (found == letters.end()) return path;
  std::string out = path;
  // Keeps the case of the given letter: with C standing for T, "C:\a" becomes "T:\a" and "c:\a"
  // becomes "t:\a".
  out[0] = given == lower(given) ? lower(found->second) : found->second;
  return out;
}

// A stream of the file system beneath under the name the callers opened.
class RenamedStream final : public platform::FileStream {
 public:
  RenamedStream(std::unique_ptr<platform::FileStream> stream, std::string name)
      : stream_(std::move(stream)), name_(std::move(name)) {}

  // The calls below go straight to the wrapped stream, so position, size and date are its own;
  // only FileName answers from this object.
  int64_t Read(void* buffer, int64_t count) override { return stream_->Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override {
    return stream_->Write(buffer, count);
  }
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) override {
    return stream_->Seek(offset, origin);
  }
  int64_t Size() override { return stream_->Size(); }
  std::string FailureReason() const override { return stream_->FailureReason(); }
  platform::FileStamp Stamp() override { return stream_->Stamp(); }
  int32_t GetDate() override { return stream_->GetDate(); }
  bool SetDate(int32_t fat_date) override { return stream_->SetDate(fat_date); }
  const std::string& FileName() const override { return name_; }

 private:
  std::unique_ptr<platform::FileStream> stream_;
  const std::string name_;
};

}  // namespace

RenamedDrives::RenamedDrives(std::unique_ptr<platform::FileSystem> beneath,
                             std::map<char, char> letters)
    : beneath_(std::move(beneath)), down_(std::move(letters)) {
  // Turns the map round for the way back: {C to T, A to U} gives {T to C, U to A}. The letters
  // beneath must be upper case too, since they become keys that Swap looks up in upper case, and
  // distinct, since a repeated one keeps only the last caller's letter.
  for (const auto& [mine, theirs] : down_) up_[theirs] = mine;
}

std::string RenamedDrives::Down(const std::string& path) const { return Swap(down_, path); }

std::string RenamedDrives::Up(const std::string& path) const { return Swap(up_, path); }

// Keeps the code and swaps the letter only where the message begins with a drive, as Swap looks at
// nothing past the second character.
platform::Status RenamedDrives::Up(const platform::Status& status) const {
  if (status.ok()) return status;
  return platform::Status::Error(status.code(), Up(status.message()));
}

bool RenamedDrives::FileExists(const std::string& path) { return beneath_->FileExists(Down(path)); }

bool RenamedDrives::DirectoryExists(const std::string& path) {
  return beneath_->DirectoryExists(Down(path));
}

int32_t RenamedDrives::FileAge(const std::string& path) { return beneath_->FileAge(Down(path)); }

int RenamedDrives::GetAttributes(const std::string& path) {
  return beneath_->GetAttributes(Down(path));
}

platform::Status RenamedDrives::SetAttributes(const std::string& path, int attributes) {
  return Up(beneath_->SetAttributes(Down(path), attributes));
}

// Only the pattern is translated; the records are handed on as the file system beneath gives them.
std::vector<platform::SearchRec> RenamedDrives::FindFiles(const std::string& pattern,
                                                          int attribute_mask) {
  return beneath_->FindFiles(Down(pattern), attribute_mask);
}

std::unique_ptr<platform::FileStream> RenamedDrives::Open(const std::string& path,
                                                          platform::OpenMode mode) {
  // The stream and the failures name the callers' path.
  try {
    // The stream gets the path just as the caller spelled it, not an expanded one. The two open
    // errors are built anew with that path and the same reason; other exceptions pass through
    // unchanged.
    return std::make_unique<RenamedStream>(beneath_->Open(Down(path), mode), path);
  } catch (const platform::EFCreateError& e) {
    throw platform::EFCreateError(path, e.Reason());
  } catch (const platform::EFOpenError& e) {
    throw platform::EFOpenError(path, e.Reason());
  }
}

platform::Status RenamedDrives::DeleteFile(const std::string& path) {
  return Up(beneath_->DeleteFile(Down(path)));
}

platform::Status RenamedDrives::FlushFile(const std::string& path) {
  return Up(beneath_->FlushFile(Down(path)));
}

// The lock is filled in by the file system beneath and reaches the caller without a wrapper.
platform::Status RenamedDrives::LockFile(const std::string& path,
                                         std::unique_ptr<platform::FileLock>& lock) {
  return Up(beneath_->LockFile(Down(path), lock));
}

platform::Status RenamedDrives::RenameFile(const std::string& from, const std::string& to) {
  return Up(beneath_->RenameFile(Down(from), Down(to)));
}

platform::Status RenamedDrives::ReplaceFile(const std::string& from, const std::string& to) {
  return Up(beneath_->ReplaceFile(Down(from), Down(to)));
}

platform::Status RenamedDrives::CreateDir(const std::string& path) {
  return Up(beneath_->CreateDir(Down(path)));
}

platform::Status RenamedDrives::ForceDirectories(const std::string& path) {
  return Up(beneath_->ForceDirectories(Down(path)));
}

platform::Status RenamedDrives::RemoveDir(const std::string& path) {
  return Up(beneath_->RemoveDir(Down(path)));
}

std::string RenamedDrives::GetCurrentDir() { return Up(beneath_->GetCurrentDir()); }

platform::Status RenamedDrives::SetCurrentDir(const std::string& path) {
  return Up(beneath_->SetCurrentDir(Down(path)));
}

// A relative path goes down unchanged and gets its drive beneath: if "a.txt" comes back as
// "T:\a.txt", the callers see "C:\a.txt".
std::string RenamedDrives::ExpandFileName(const std::string& path) {
  return Up(beneath_->ExpandFileName(Down(path)));
}

std::string RenamedDrives::TempPath() { return Up(beneath_->TempPath()); }

// The prefix is passed as given. The new file's name goes through Up, so that the callers can hand
// it to Open or DeleteFile, which translate it down again.
std::string RenamedDrives::CreateTempFile(const std::string& dir, const std::string& prefix) {
  return Up(beneath_->CreateTempFile(Down(dir), prefix));
}

}  // namespace test_support
