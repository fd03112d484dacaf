#include "engine/writer/file_selection.h"

#include "platform/code_page.h"
#include "platform/paths.h"

namespace engine {

using platform::AsciiLowerCase;

bool FileSelection::TextLess::operator()(const std::string& a, const std::string& b) const {
  return platform::CodePage::Current().CompareText(a, b) < 0;
}

FileSelection::FileSelection(platform::FileSystem& fs, TBackupMode mode,
                             const std::string& archive_name)
    : fs_(fs), mode_(mode), archive_name_lowered_(AsciiLowerCase(archive_name)) {}

void FileSelection::AddFileSpec(const std::string& specification) {
  std::string spec = AsciiLowerCase(specification);
  const size_t switch_at = spec.find("/s");
  const bool recursive = switch_at != std::string::npos;
  if (recursive) spec = platform::Trim(spec.substr(0, switch_at));

  const std::string dir = platform::ExtractFilePath(spec);
  const std::string mask = platform::ExtractFileName(spec);
  for (const platform::SearchRec& entry : fs_.FindFiles(spec, platform::kFaAnyFile)) {
    if (entry.Name == "." || entry.Name == "..") continue;
    if (entry.Attr & platform::kFaDirectory) {
      // Entered at once, so that its files stand where it was met.
      if (recursive) {
        AddFileSpec(AsciiLowerCase(fs_.ExpandFileName(dir + entry.Name + "\\" + mask) + " /s"));
      }
      continue;
    }
    std::string candidate = AsciiLowerCase(fs_.ExpandFileName(dir + entry.Name));
    if (seen_.count(candidate) != 0) continue;
    // Only a full archive name can match an expanded candidate.
    if (candidate == archive_name_lowered_) continue;
    if (mode_ == bmIncremental && !(entry.Attr & platform::kFaArchive)) continue;
    seen_.insert(candidate);
    names_.push_back(std::move(candidate));
  }
}

std::vector<std::string> FileSelection::TakeNames() {
  seen_.clear();
  std::vector<std::string> names;
  names.swap(names_);
  return names;
}

}  // namespace engine
