#include "engine/writer/file_selection.h"

#include <algorithm>
#include <string_view>

#include "engine/format.h"
#include "platform/code_page.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace engine {
namespace {

using platform::AsciiLowerCase;

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Where the switch /s stands: followed by white space or ending the text,
// so that a path written with "/" keeps its components that begin with s.
size_t SwitchAt(const std::string& spec) {
  for (size_t at = spec.find('/'); at != std::string::npos; at = spec.find('/', at + 1)) {
    if (at + 1 < spec.size() && (spec[at + 1] == 's' || spec[at + 1] == 'S') &&
        (at + 2 == spec.size() || IsBlank(spec[at + 2]))) {
      return at;
    }
  }
  return std::string::npos;
}

// A name that no archive name can carry: the search shows '?' for each
// character the code page lacks, and a host may allow characters that
// separate or match in a drive path.
bool Unspellable(const std::string& name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 32 ||
           std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
  });
}

// The archive name as a selected name would spell it: "/" is a separator.
std::string ComparableArchiveName(const std::string& archive_name) {
  std::string name = AsciiLowerCase(archive_name);
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

}  // namespace

bool FileSelection::TextLess::operator()(const std::string& a, const std::string& b) const {
  return platform::CodePage::Current().CompareText(a, b) < 0;
}

FileSelection::FileSelection(platform::FileSystem& fs, TBackupMode mode,
                             const std::string& archive_name, Notify notify, StopTest stop,
                             Filter filter)
    : fs_(fs),
      mode_(mode),
      archive_name_lowered_(ComparableArchiveName(archive_name)),
      notify_(std::move(notify)),
      stop_(std::move(stop)),
      filter_(std::move(filter)) {}

void FileSelection::AddFileSpec(const std::string& specification) {
  if (StopNow()) return;
  std::string spec = specification;
  const size_t switch_at = SwitchAt(spec);
  const bool recursive = switch_at != std::string::npos;
  if (recursive) spec = platform::Trim(spec.substr(0, switch_at));

  const size_t met_before = met_;
  Search(platform::ExtractFilePath(spec), platform::ExtractFileName(spec), recursive, "");
  if (met_ == met_before && !stopped_) Tell(specification, bnNothingSelected, "");
}

void FileSelection::Search(const std::string& dir, const std::string& mask, bool recursive,
                           const std::string& relative_dir) {
  // Entries that are no file are asked for too, so that leaving them out
  // is told.
  for (const platform::SearchRec& entry :
       fs_.FindFiles(dir + mask, platform::kFaAnyFile | platform::kFaNotAFile)) {
    if (StopNow()) return;
    if (entry.Name == "." || entry.Name == "..") continue;
    const std::string path = fs_.ExpandFileName(dir + entry.Name);
    const std::string relative = relative_dir + entry.Name;
    if (!(entry.Attr & platform::kFaDirectory)) {
      Consider(path, relative, entry);
      continue;
    }
    if (!recursive) continue;
    if (FilteredOut(path, relative, true)) continue;
    if (entry.Attr & platform::kFaSymLink) {
      // Not entered: a link to a parent would select its files again and again.
      Tell(path, bnLinkedDirectory, "");
    } else if (Unspellable(entry.Name)) {
      Tell(path, bnUnspellableName, entry.HostName);
    } else {
      // Entered at once, so that its files stand where it was met.
      Search(path + "\\", mask, true, relative + "\\");
    }
  }
}

bool FileSelection::IsFurtherVolume(const std::string& name) const {
  return volume_set_ && FurtherVolumeNumber(name) != 0 &&
         platform::ChangeFileExt(name, "") == platform::ChangeFileExt(archive_name_lowered_, "");
}

void FileSelection::Consider(const std::string& path, const std::string& relative,
                             const platform::SearchRec& entry) {
  std::string name = AsciiLowerCase(path);
  // Only a full archive name can match an expanded name.
  if (name == archive_name_lowered_ || IsFurtherVolume(name)) return;
  // An unchanged file is matched, though not taken: its specification
  // selects what it should.
  if (mode_ == bmIncremental && !(entry.Attr & platform::kFaArchive)) {
    ++met_;
    return;
  }
  if (FilteredOut(path, relative, false)) return;
  if (entry.Attr & platform::kFaNotAFile) {
    return Tell(path, (entry.Attr & platform::kFaSymLink) ? bnLinkLeadsNowhere : bnNotAFile, "");
  }
  if (Unspellable(entry.Name)) return Tell(path, bnUnspellableName, entry.HostName);
  const auto seen = seen_.find(name);
  if (seen != seen_.end()) {
    const std::string& kept = files_[seen->second].path;
    if (SameFile(kept, path)) {
      ++met_;
      return;
    }
    return Tell(path, bnNameClash, kept);
  }
  seen_.emplace(name, files_.size());
  files_.push_back({std::move(name), path});
  ++met_;
}

// Two paths whose stored names fold together name one file when the host
// opens the same file for both; when that cannot be told they count as two,
// so that the one left out is told.
bool FileSelection::SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  try {
    return fs_.Open(a, platform::OpenMode::kRead)
        ->Stamp()
        .SameFile(fs_.Open(b, platform::OpenMode::kRead)->Stamp());
  } catch (const platform::Exception&) {
    return false;
  }
}

// What the filter leaves out counts as met: a specification whose files
// the caller left out did select them.
bool FileSelection::FilteredOut(const std::string& path, const std::string& relative,
                                bool directory) {
  if (!filter_ || filter_(path, relative, directory)) return false;
  ++met_;
  return true;
}

void FileSelection::Tell(const std::string& filename, TBackupNotice notice,
                         const std::string& detail) {
  if (notice != bnNothingSelected) {
    ++met_;
    if (!told_.insert(filename).second) return;
  }
  if (notify_) notify_(filename, notice, detail);
}

bool FileSelection::StopNow() {
  if (!stopped_ && stop_ && stop_()) stopped_ = true;
  return stopped_;
}

std::vector<SelectedFile> FileSelection::TakeFiles() {
  seen_.clear();
  std::vector<SelectedFile> files;
  files.swap(files_);
  return files;
}

}  // namespace engine
