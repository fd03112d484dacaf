/*
 * Hands each call unchanged to the wrapped object and returns its result as it came, so a double
 * behaves like its base wherever it overrides nothing. No method here calls another on the same
 * object, so overriding one leaves the rest as they were. The two classes are not joined here: a
 * double that changes what streams do has to override Open and wrap the stream itself.
 */
#include "platform/testing/forwarding_file_system.h"

namespace platform::testing {

bool ForwardingFileSystem::FileExists(const std::string& path) { return base_.FileExists(path); }

bool ForwardingFileSystem::DirectoryExists(const std::string& path) {
  return base_.DirectoryExists(path);
}

int32_t ForwardingFileSystem::FileAge(const std::string& path) { return base_.FileAge(path); }

int ForwardingFileSystem::GetAttributes(const std::string& path) {
  return base_.GetAttributes(path);
}

Status ForwardingFileSystem::SetAttributes(const std::string& path, int attributes) {
  return base_.SetAttributes(path, attributes);
}

std::vector<SearchRec> ForwardingFileSystem::FindFiles(const std::string& pattern,
                                                       int attribute_mask) {
  return base_.FindFiles(pattern, attribute_mask);
}

// Returns the base's stream itself, not wrapped in a ForwardingFileStream; an exception thrown by
// the base passes through to the caller.
std::unique_ptr<FileStream> ForwardingFileSystem::Open(const std::string& path, OpenMode mode) {
  return base_.Open(path, mode);
}

Status ForwardingFileSystem::DeleteFile(const std::string& path) { return base_.DeleteFile(path); }

Status ForwardingFileSystem::FlushFile(const std::string& path) { return base_.FlushFile(path); }

Status ForwardingFileSystem::LockFile(const std::string& path, std::unique_ptr<FileLock>& lock) {
  return base_.LockFile(path, lock);
}

Status ForwardingFileSystem::RenameFile(const std::string& from, const std::string& to) {
  return base_.RenameFile(from, to);
}

Status ForwardingFileSystem::ReplaceFile(const std::string& from, const std::string& to) {
  return base_.ReplaceFile(from, to);
}

Status ForwardingFileSystem::CreateDir(const std::string& path) { return base_.CreateDir(path); }

// The base does this on itself, so a double that overrides CreateDir does not see the folders made
// here.
Status ForwardingFileSystem::ForceDirectories(const std::string& path) {
  return base_.ForceDirectories(path);
}

Status ForwardingFileSystem::RemoveDir(const std::string& path) { return base_.RemoveDir(path); }

std::string ForwardingFileSystem::GetCurrentDir() { return base_.GetCurrentDir(); }

// No current directory is kept here: the change is made in the base, so others that use the same
// base are affected too.
Status ForwardingFileSystem::SetCurrentDir(const std::string& path) {
  return base_.SetCurrentDir(path);
}

std::string ForwardingFileSystem::ExpandFileName(const std::string& path) {
  return base_.ExpandFileName(path);
}

std::string ForwardingFileSystem::TempPath() { return base_.TempPath(); }

std::string ForwardingFileSystem::CreateTempFile(const std::string& dir,
                                                 const std::string& prefix) {
  return base_.CreateTempFile(dir, prefix);
}

std::unique_ptr<TargetTree> ForwardingFileSystem::OpenTargetTree(const std::string& dir) {
  return base_.OpenTargetTree(dir);
}

// base_ is used unchecked here and in the methods below, so the stream must be built on a non-null
// one.
int64_t ForwardingFileStream::Read(void* buffer, int64_t count) {
  return base_->Read(buffer, count);
}

int64_t ForwardingFileStream::Write(const void* buffer, int64_t count) {
  return base_->Write(buffer, count);
}

int64_t ForwardingFileStream::Seek(int64_t offset, SeekOrigin origin) {
  return base_->Seek(offset, origin);
}

int64_t ForwardingFileStream::Size() { return base_->Size(); }

int32_t ForwardingFileStream::GetDate() { return base_->GetDate(); }

bool ForwardingFileStream::SetDate(int32_t fat_date) { return base_->SetDate(fat_date); }

FileStamp ForwardingFileStream::Stamp() { return base_->Stamp(); }

// Knows only of failures in the base; a double that injects one must supply its own reason.
std::string ForwardingFileStream::FailureReason() const { return base_->FailureReason(); }
FailureKind ForwardingFileStream::LastFailureKind() const { return base_->LastFailureKind(); }

const std::string& ForwardingFileStream::FileName() const { return base_->FileName(); }

}  // namespace platform::testing
