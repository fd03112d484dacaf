// What bck restore does with each entry that the engine offers through
// OnRestoreFile: picks it by --include, places it (the file name alone in
// TARGET_DIR, or its stored path, less its first --strip names, below
// it), decides by the restore mode on that place, and with --dry-run
// writes nothing. What stands behind a link below the target directory
// decides nothing: such an entry is taken, and the engine refuses it when it
// comes to write it (with --dry-run it is told as refused). The command then has the engine name
// every entry along its stored path under the mode "all" (Placement), so that the stored path is
// known here; the notice that the engine raises for a skipped entry follows at once, and Last()
// says why it was skipped.
#ifndef VASTOR_CLI_RESTORE_CHOICE_H_
#define VASTOR_CLI_RESTORE_CHOICE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "cli/path_pattern.h"
#include "engine/backup_file.h"
#include "engine/reader/written_targets.h"
#include "platform/file_system.h"
#include "platform/target_tree.h"

namespace cli {

class RestoreChoice {
 public:
  enum class Outcome {
    kWrite,         // restored (with --dry-run: would be)
    kReplace,       // --dry-run: would replace an existing file
    kWrittenTwice,  // --dry-run: would replace what an earlier entry wrote
    kNotIncluded,   // no --include pattern picks it
    kByMode,        // the restore mode decided against it
    kTooShallow,    // its path has no more than --strip names
    kLinkOnTheWay,  // --dry-run: a link below TARGET_DIR stands on its way (LinkOnTheWay())
  };

  struct Options {
    engine::TRestoreMode mode = engine::rmAll;
    PathPatterns include;
    int strip = 0;
    bool full_path = false;
    bool dry_run = false;
  };

  // target_dir: the drive path given to Restore; empty for none.
  RestoreChoice(platform::FileSystem& fs, Options options, const std::string& target_dir);

  // The engine's RestoreMode and RestoreFullPath for this choice.
  engine::TRestoreMode EngineMode() const {
    return mode_by_engine_ ? options_.mode : engine::rmAll;
  }
  bool EngineFullPath() const { return options_.full_path || !mode_by_engine_; }

  // The OnRestoreFile handler's work: may change the target and the
  // decision.
  void Choose(std::string& filename, int32_t stored_date, bool& do_restore);
  // What Choose decided for the entry it was asked about last.
  Outcome Last() const { return last_; }
  // The link that stands on the way of the entry asked about last, when
  // Last() is kLinkOnTheWay.
  const std::string& LinkOnTheWay() const { return link_; }
  // The --include patterns that picked no entry it was asked about.
  const PathPatterns& include() const { return options_.include; }

 private:
  bool ModeAllows(const std::string& target, int32_t stored_date);
  // The link below the target directory on the way to target; "" for none.
  std::string LinkTo(const std::string& target);

  platform::FileSystem& fs_;
  Options options_;
  const std::string target_dir_;  // with its trailing "\", or empty
  // Without --include and --strip the engine places and decides itself.
  const bool mode_by_engine_;
  Outcome last_ = Outcome::kWrite;
  std::string link_;
  // The target directory's tree, to look for links without following them;
  // opened when first needed, null while the directory does not exist.
  std::unique_ptr<platform::TargetTree> tree_;
  // --dry-run: the targets (expanded, upper case) that entries would write,
  // a few bytes each; nothing is read back, the hash decides.
  engine::WrittenTargets targets_{nullptr, nullptr};
};

}  // namespace cli

#endif  // VASTOR_CLI_RESTORE_CHOICE_H_
