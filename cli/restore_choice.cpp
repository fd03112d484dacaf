#include "cli/restore_choice.h"

#include <utility>

#include "platform/code_page.h"
#include "platform/paths.h"

namespace cli {

RestoreChoice::RestoreChoice(platform::FileSystem& fs, Options options,
                             const std::string& target_dir)
    : fs_(fs),
      options_(std::move(options)),
      target_dir_(target_dir.empty() ? "" : platform::IncludeTrailingBackslash(target_dir)),
      mode_by_engine_(options_.include.Empty() && options_.strip == 0) {}

void RestoreChoice::Choose(std::string& filename, int32_t stored_date, bool& do_restore) {
  if (!mode_by_engine_) {
    // The engine named the entry along its stored path (Engine*()): below
    // the target directory without the drive, else the stored name itself.
    const std::string stored = target_dir_.empty() ? filename : filename.substr(target_dir_.size());
    if (!options_.include.Empty() && !options_.include.Pick(stored)) {
      last_ = Outcome::kNotIncluded;
      do_restore = false;
      return;
    }
    if (!target_dir_.empty() && !options_.full_path) {
      filename = target_dir_ + platform::ExtractFileName(stored);
    } else if (!target_dir_.empty() && options_.strip > 0) {
      // The first strip names of the path go, folders and the file's own
      // name alike, as tar counts them: what has no more is skipped.
      size_t at = 0;
      for (int name = 0; name < options_.strip; ++name) {
        const size_t separator = stored.find('\\', at);
        if (separator == std::string::npos) {
          last_ = Outcome::kTooShallow;
          do_restore = false;
          return;
        }
        at = separator + 1;
      }
      filename = target_dir_ + stored.substr(at);
    }
    do_restore = ModeAllows(filename, stored_date);
  }
  if (!do_restore) {
    last_ = Outcome::kByMode;
    return;
  }
  last_ = Outcome::kWrite;
  if (options_.dry_run) {
    const std::string key = platform::CodePage::Current().UpperCase(fs_.ExpandFileName(filename));
    link_ = LinkTo(filename);
    if (!link_.empty()) {
      last_ = Outcome::kLinkOnTheWay;
    } else if (targets_.Record(key, engine::WrittenTargets::Place{}).has_value()) {
      last_ = Outcome::kWrittenTwice;
    } else if (fs_.FileExists(filename)) {
      last_ = Outcome::kReplace;
    }
    do_restore = false;
  }
}

std::string RestoreChoice::LinkTo(const std::string& target) {
  if (target_dir_.empty()) return "";
  if (!tree_) tree_ = fs_.OpenTargetTree(target_dir_);
  return tree_ ? tree_->LinkOnTheWayTo(target) : "";
}

// As the engine decides by its RestoreMode; dates compare as signed values.
// Nothing that a link below the target directory leads to decides.
bool RestoreChoice::ModeAllows(const std::string& target, int32_t stored_date) {
  if (options_.mode != engine::rmAll && !LinkTo(target).empty()) return true;
  switch (options_.mode) {
    case engine::rmAll:
      return true;
    case engine::rmNoOverwrite:
      return !fs_.FileExists(target);
    case engine::rmNewer:
      return !fs_.FileExists(target) || fs_.FileAge(target) < stored_date;
    case engine::rmExisting:
      return fs_.FileExists(target);
    case engine::rmExistingNewer:
      return fs_.FileExists(target) && fs_.FileAge(target) < stored_date;
  }
  return false;
}

}  // namespace cli
