// bck backup: writes an archive of the files that the specifications select,
// and names every file it leaves out.
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/archive_check.h"
#include "cli/backup_json.h"
#include "cli/command.h"
#include "cli/console_environment.h"
#include "cli/console_errors.h"
#include "cli/failure_cause.h"
#include "cli/next_volume_answers.h"
#include "cli/pattern_options.h"
#include "cli/run_summary.h"
#include "cli/standard_archive.h"
#include "cli/standard_output.h"
#include "cli/stop_signals.h"
#include "cli/unmarked_files.h"
#include "engine/backup_file.h"
#include "engine/format.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "platform/standard_streams.h"

namespace cli {
namespace {

const std::map<std::string, engine::TCompressionLevel> kLevels = {
    {"fastest", engine::clFastest},
    {"none", engine::clNone},
    {"default", engine::clDefault},
    {"max", engine::clMax},
};

// A trailing " /s" (any case, after white space) of a host path.
bool CutSwitch(std::string& spec) {
  if (spec.size() < 3) return false;
  const size_t at = spec.size() - 2;
  if (spec[at] != '/' || (spec[at + 1] != 's' && spec[at + 1] != 'S')) return false;
  if (spec[at - 1] != ' ' && spec[at - 1] != '\t') return false;
  spec.erase(spec.find_last_not_of(" \t", at - 1) + 1);
  return true;
}

bool HasWildcard(const std::string& spec) {
  const std::string name = platform::ExtractFileName(spec);
  return name.find_first_of("*?") != std::string::npos;
}

// What a drive SPEC names that is not there: its folder, or the file a
// SPEC without wildcards or " /s" names; empty when all is there.
std::string MissingPlace(platform::FileSystem& fs, std::string spec) {
  const bool recursive = CutSwitch(spec);
  const std::string folder = platform::ExtractFileDir(spec);
  if (!folder.empty() && !fs.DirectoryExists(folder)) return folder;
  if (!recursive && !HasWildcard(spec) && !fs.FileExists(spec)) return spec;
  return "";
}

std::string Join(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

class BackupCommand final : public Command {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* cmd = app.add_subcommand(
        "backup", "Write an archive of the files that the specifications select");
    cmd->footer(
        std::string(
            "ARCHIVE and each SPEC are drive paths (C:\\Data\\*.db) or host paths; a host "
            "path (relative ones from the working directory) stands for the drive path of "
            "the drive that holds it. A SPEC that names a directory takes its whole tree. "
            "The last part of a SPEC may be a mask with * and ?; a SPEC ending in \" /s\" "
            "also takes the subdirectories whose names match the mask. A link to a file is "
            "followed; a link to a directory is not entered. Every file left out (a name "
            "the code page cannot spell, a name that differs from another only in letter "
            "case, a linked directory, a link that leads nowhere, a device, pipe or "
            "socket) and every SPEC that selects nothing is named, and the run then exits 3 "
            "with the archive of the rest written whole; so is every file that changed "
            "while it was read (stored as read, its archive attribute left set) and every "
            "file whose archive attribute could not be cleared. A SPEC whose folder does "
            "not exist is named and exits 1. With --max-size the "
            "archive's name cannot end in .002 to .999. An --exclude PATTERN is matched "
            "against each path below its SPEC's folder: \"\\\" or \"/\" separate, * and ? "
            "stay within one name, letters match in either case; a pattern without a "
            "separator matches a name at any depth, one with a separator the leading "
            "names, and a pattern that matches a directory leaves out its whole tree. "
            "What --exclude leaves out is not named and changes no exit status. ") +
        kExitStatusHelp);
    cmd->add_option("ARCHIVE", archive_,
                    "The archive (first volume) to write; - for standard output")
        ->required();
    cmd->add_option("SPEC", specs_, "File specifications: path, mask, optional \" /s\"")
        ->required();
    cmd->add_option("--title", title_, "Title stored in the archive's header")
        ->capture_default_str();
    cmd->add_option("--level", level_, "Compression level: fastest, none, default or max")
        ->check(CLI::IsMember({"fastest", "none", "default", "max"}))
        ->capture_default_str();
    cmd->add_option("--max-size", max_size_,
                    "Split into volumes (ARCHIVE, then .002, .003, ...) of at most BYTES "
                    "bytes; 0 writes one file")
        ->type_name("BYTES")
        ->check(CLI::Range(int64_t{0}, int64_t{std::numeric_limits<int32_t>::max()}));
    cmd->add_flag("--incremental", incremental_,
                  "Only files whose archive attribute is set; implies --clear-archive");
    cmd->add_flag("--clear-archive", clear_archive_,
                  "Clear the archive attribute of the archived files after a successful run");
    cmd->add_flag("--differential", differential_,
                  "Only files whose archive attribute is set, leaving it set: the files changed "
                  "since the last full backup with --clear-archive")
        ->excludes(cmd->get_option("--incremental"))
        ->excludes(cmd->get_option("--clear-archive"));
    cmd->add_flag("--file-ids", file_ids_,
                  "Store the list of the files' names, dates and sizes as the first entry");
    AddThreadsOption(*cmd, threads_, "compress");
    cmd->add_flag("-r,--recursive", recursive_, "Add \" /s\" to every SPEC");
    cmd->add_option("--exclude", excludes_, "Leave out what PATTERN matches (repeatable)")
        ->type_name("PATTERN")
        ->allow_extra_args(false);
    cmd->add_option("--exclude-from", exclude_files_,
                    "Leave out what the patterns in FILE match, one a line (repeatable)")
        ->type_name("FILE")
        ->allow_extra_args(false);
    cmd->add_flag("--dry-run", dry_run_,
                  "Write nothing: name what would be archived, with the totals, and what "
                  "would be left out");
    cmd->add_flag("--verify", verify_,
                  "Read the archive back when written, every volume, as bck test does; exit 1 "
                  "with the damage when it is not intact. With --incremental or "
                  "--clear-archive the archive attributes are cleared only when it is intact. "
                  "Not with ARCHIVE -")
        ->excludes(cmd->get_option("--dry-run"));
    cmd->add_flag("--yes", yes_, "Answer OK to every question for the next volume");
    cmd->add_flag("--json", json_,
                  "Print a JSON document on standard output: the files archived, those left out "
                  "with why, the SPECs that selected nothing, the volumes, the totals, the "
                  "errors and the exit status");
    AddConsoleOptions(*cmd, options_);
    AddVerboseOption(*cmd, options_, "added or left out by --exclude");
    return cmd;
  }

  int Run() override {
    if (max_size_ != 0 && max_size_ < engine::kMinVolumeSize) {
      throw UsageError("--max-size must be 0 or at least " +
                       std::to_string(engine::kMinVolumeSize));
    }
    // The archive on standard output: one volume, never a terminal, and
    // the names that -v prints go to standard error.
    const bool to_stdout = IsStandardArchive(archive_);
    if (to_stdout && max_size_ != 0) {
      throw UsageError(
          "--max-size cannot be used with ARCHIVE \"-\": standard output takes one "
          "volume");
    }
    if (to_stdout && json_) {
      throw UsageError(
          "--json cannot be used with ARCHIVE \"-\": standard output carries the archive");
    }
    if (to_stdout && verify_) {
      throw UsageError(
          "--verify cannot be used with ARCHIVE \"-\": an archive written to standard output "
          "cannot be read back");
    }
    std::unique_ptr<platform::Stream> out;
    if (to_stdout && !dry_run_) out = OpenStandardArchive(ArchiveStream::kStandardOutput);
    if (out || json_) listing_ = stderr;
    const RunSummary summary;
    ConsoleEnvironment env(options_, yes_,
                           to_stdout ? ArchiveStream::kStandardOutput : ArchiveStream::kNone);
    const std::string title = env.ToCodePage(title_, "--title");
    PathPatterns excludes;
    AddPatterns(env, excludes_, "--exclude", excludes);
    for (const std::string& file : exclude_files_) {
      AddPatternFile(env, file, "--exclude-from", excludes);
    }
    const std::string archive =
        to_stdout ? std::string(engine::kStreamName) : env.ToDrivePath(archive_, "ARCHIVE");
    if (max_size_ != 0 && engine::FurtherVolumeNumber(archive) != 0) {
      throw UsageError("ARCHIVE \"" + archive_ +
                       "\": with --max-size its name cannot end in .002 to .999, which the "
                       "further volumes take");
    }
    std::vector<std::string> specs;
    for (const std::string& arg : specs_) {
      const std::string spec = DriveSpec(env, arg);
      // A folder that is not there (a medium not mounted, a data set moved)
      // is a failure, not a quiet night with nothing to archive.
      const std::string missing = MissingPlace(env.fs(), spec);
      if (!missing.empty()) {
        PrintError("SPEC \"" + arg + "\": " + env.ToHostPath(missing) + " does not exist");
        if (json_) json_doc_.Spec(arg, "does not exist", env.ToHostPath(missing));
        missing_place_ = true;
        continue;
      }
      specs.push_back(spec);
      shown_specs_[platform::AsciiLowerCase(spec)] = arg;
    }
    if (json_) json_doc_.Begin(archive_, dry_run_);
    if (specs.empty()) {
      // Nothing to archive from: an archive already there stays as it was.
      Fail(!dry_run_ && !to_stdout && env.fs().FileExists(archive)
               ? "no archive was written; " + env.ToHostPath(archive) + " is as it was"
               : std::string("no archive was written"));
      if (json_) json_doc_.Finish(BackupJsonTotals{}, kExitFailed);
      return kExitFailed;
    }

    engine::TBackupFile backup(nullptr, &env.services());
    backup.SetBackupTitle(title);
    backup.SetCompressionLevel(kLevels.at(level_));
    backup.SetMaxSize(static_cast<int32_t>(max_size_));
    if (incremental_ || differential_) backup.SetBackupMode(engine::bmIncremental);
    // The mode sets the flag: a differential run clears it again, so that
    // every run until the next full backup takes the same files and more.
    backup.SetSetArchiveFlag(incremental_ || clear_archive_);
    // An archive that is not read back intact must leave every file to the
    // next incremental run.
    backup.SetDeferArchiveFlag(verify_);
    backup.SetSaveFileID(file_ids_);
    backup.SetThreads(threads_);
    backup.SetStopRequest(StopFlag());
    backup.SetMeasureOnly(dry_run_);
    backup.SetBackupStream(out.get());
    ConsoleProgress& progress = env.progress();
    // The file that standard output writes into, where the archive goes:
    // never taken in (it would hold its own beginning).
    const std::string stdout_file = out ? platform::StandardOutputFile() : std::string();
    const std::string own_file =
        stdout_file.empty()
            ? std::string()
            : platform::AsciiLowerCase(platform::HostToDrivePath(env.settings(), stdout_file));
    if (!excludes.Empty() || !own_file.empty()) {
      backup.SetOnSelectFile(
          [this, &env, &excludes, &own_file](platform::TObject*, const std::string& filename,
                                             const std::string& relative, bool, bool& select) {
            if (!own_file.empty() && platform::AsciiLowerCase(filename) == own_file) {
              select = false;
              return;
            }
            select = !excludes.AnyMatches(relative);
            if (!select && (options_.verbose || dry_run_)) {
              PrintOn(listing_, "excluded %s\n", env.ToHostPath(filename).c_str());
            }
          });
    }
    if (options_.verbose || dry_run_ || json_) {
      backup.SetOnFileStored(
          [this, &env, &progress](platform::TObject*, const std::string& filename, int64_t size) {
            progress.EndLine();
            const std::string host = env.ToHostPath(filename);
            if (json_) json_doc_.File(host, size, filename == changed_file_);
            changed_file_.clear();
            if (dry_run_ && !json_) {
              PrintOut("would add %s (%" PRId64 " bytes)\n", host.c_str(), size);
            } else if (options_.verbose) {
              PrintOn(listing_, "%s %s\n", dry_run_ ? "would add" : "added", host.c_str());
            }
            FlushOn(listing_);
          });
    }
    backup.SetOnProgress([&progress, &env](platform::TObject*, const std::string& file,
                                           engine::TPercentage percent, bool&) {
      progress.Show(percent, [&env, &file] { return env.ToHostPath(file); });
      if (percent == 100 && file.empty()) progress.EndLine();
    });
    // A further volume in a folder goes beside the one before without a
    // question; on the diskette drive the next diskette is asked for (with
    // --yes and --quiet silently taken as put in).
    const bool ask_for_volumes = OnDisketteDrive(archive) && !(yes_ && options_.quiet);
    backup.SetOnNeedDisk([this, &env, ask_for_volumes](platform::TObject*, uint16_t disk,
                                                       bool& go_on) {
      go_on = true;
      if (ask_for_volumes) {
        const std::string question =
            "Please insert disk " + std::to_string(disk) + " and click OK to continue.";
        go_on =
            env.services().boxes->Show(question, "Information", platform::BoxIcon::kInformation,
                                       platform::BoxButtons::kOkCancel) == platform::BoxResult::kOk;
      }
      if (go_on) last_volume_ = disk;
    });
    backup.SetOnBackupNotice(
        [this, &env, &progress](platform::TObject*, const std::string& filename,
                                engine::TBackupNotice notice, const std::string& detail) {
          progress.EndLine();
          TellNotice(env, filename, notice, detail);
        });
    backup.SetOnError([this, &progress, &backup, &env](platform::TObject*, int32_t code,
                                                       const std::string& message) {
      progress.EndLine();
      Fail(ConsoleEnvironment::ToUtf8(message));
      // The message leaves out which file and why: a line of its own.
      const std::string cause = FailureCause(
          env, backup,
          code == engine::ToCode(engine::BackupError::kCannotReadFile) ? backup.CurrentFile()
                                                                       : std::string());
      if (!cause.empty()) Fail(cause);
    });
    bool complete = false;
    try {
      complete = backup.Backup(specs, archive);
    } catch (const std::exception& e) {
      progress.EndLine();
      Fail(ConsoleEnvironment::ToUtf8(e.what()));
      PrintReason(e);
      if (json_ && !platform::ReasonOf(e).empty()) json_doc_.Error(platform::ReasonOf(e));
    }
    progress.EndLine();
    int status = Outcome(env, backup, archive, complete);
    BackupJsonTotals json_totals;
    json_totals.verify = verify_;
    if (verify_ && complete) {
      const int verified = Verify(env, archive);
      json_totals.verified = verified == kExitOk;
      if (verified == kExitOk) {
        backup.ClearArchiveFlags();
      } else {
        status = verified;
        if (backup.SetArchiveFlag()) {
          PrintError(
              "the archive attributes were left set: the next incremental backup takes these "
              "files again");
        }
      }
    }
    for (const std::string& line : unmarked_.Lines()) PrintError(line);
    if (status == kExitOk && unmarked_.Count() > 0) status = kExitPartial;
    RunTotals totals;
    if (dry_run_) {
      totals.files = backup.FileCount();
      totals.file_bytes = backup.TotalSize();
      if (!json_) {
        PrintOut("would archive %" PRId32 " file%s, %" PRId32 " bytes\n", backup.FileCount(),
                 backup.FileCount() == 1 ? "" : "s", backup.TotalSize());
        FlushOut();
      }
    } else {
      totals.files = backup.FilesDone();
      totals.file_bytes = backup.BytesDone();
      totals.archive_bytes = out ? out->Position()
                             : complete || max_size_ != 0
                                 ? VolumeBytes(env.fs(), archive, 1, last_volume_)
                                 : 0;
      totals.volumes = last_volume_;
    }
    // Without volumes an archive that was not completed is not kept: what
    // was read went nowhere.
    const bool kept = out || complete || max_size_ != 0;
    summary.Print(options_.quiet,
                  dry_run_ ? "would archive"
                  : kept   ? "archived"
                           : "stopped after",
                  totals);
    if (json_) {
      json_totals.files = totals.files;
      json_totals.file_bytes = totals.file_bytes;
      json_totals.archive_bytes = totals.archive_bytes;
      json_totals.complete = complete;
      if (kept && !dry_run_) {
        for (int number = 1; number <= last_volume_; ++number) {
          json_totals.volumes.push_back(env.ToHostPath(engine::VolumeFileName(archive, number)));
        }
      }
      json_doc_.Finish(json_totals, status);
    }
    return status;
  }

 private:
  // Prints a failure on standard error, and with --json keeps it for the
  // document.
  void Fail(const std::string& message) {
    PrintError(message);
    if (json_) json_doc_.Error(message);
  }

  // Says what became of the archive and gives the exit status.
  int Outcome(ConsoleEnvironment& env, const engine::TBackupFile& backup,
              const std::string& archive, bool complete) {
    if (left_out_ > 0) {
      PrintError(std::to_string(left_out_) + (left_out_ == 1 ? " file" : " files") + " left out" +
                 (!complete  ? ""
                  : dry_run_ ? "; the archive would hold the rest"
                             : "; the archive holds the rest"));
    }
    if (!complete) {
      // A single archive is written under a temporary name and put in place
      // only when complete: a run that ends early leaves the previous one.
      std::string outcome = "the archive is not complete";
      if (dry_run_) {
        outcome = "nothing was written";
      } else if (archive == engine::kStreamName) {
        outcome = "the archive on standard output is not complete";
      } else if (max_size_ == 0) {
        outcome = env.fs().FileExists(archive)
                      ? "no archive was written; " + env.ToHostPath(archive) + " is as it was"
                      : "no archive was written";
      }
      if (StopSignal() != 0) {
        PrintError("stopped by " + StopSignalName() + "; " + outcome);
      } else if (backup.Error() == engine::BackupError::kNone) {
        // A stop reports nothing of its own; say why the exit status is 1.
        PrintError("stopped; " + outcome);
      }
      if (max_size_ != 0 && !dry_run_) TellIncompleteSet(env, archive);
      return StopSignal() != 0 ? StopExitStatus() : kExitFailed;
    }
    if (max_size_ != 0 && !dry_run_) TellOtherVolumes(env, archive);
    if (missing_place_) return kExitFailed;
    if (left_out_ > 0 || nothing_selected_ || changed_ > 0) return kExitPartial;
    if (changes_only() && backup.FilesDone() == 0 && !dry_run_ && !options_.quiet) {
      PrintOn(listing_, "nothing changed since the last backup; the archive holds no file\n");
      FlushOn(listing_);
    }
    return kExitOk;
  }

  // The written archive read back with the walk of bck test; its findings
  // go to standard error.
  int Verify(ConsoleEnvironment& env, const std::string& archive) const {
    const engine::InspectionSummary summary = WalkArchive(
        env, archive, archive_, threads_,
        FindingCallbacks(env, [](const std::string& line) { PrintError("verify: " + line); }));
    if (summary.stopped) return StopSignal() != 0 ? StopExitStatus() : kExitFailed;
    const std::string verdict = Verdict(summary);
    if (summary.intact()) {
      if (options_.verbose) PrintOut("verified %s\n", verdict.c_str());
      return kExitOk;
    }
    if (!verdict.empty()) PrintError("verify: " + verdict);
    return kExitFailed;
  }

  std::string DriveSpec(ConsoleEnvironment& env, const std::string& arg) const {
    // The switch is cut on the way to a drive path and put back after.
    std::string path = arg;
    const bool has_switch = CutSwitch(path);
    std::string spec = env.ToDrivePath(path, "SPEC");
    // A directory stands for its whole tree, as other archivers read it.
    if (!HasWildcard(spec) && env.fs().DirectoryExists(spec)) {
      while (spec.size() > 3 && (spec.back() == '\\' || spec.back() == '/')) spec.pop_back();
      if (spec.back() != '\\') spec += '\\';
      return spec + "*.* /s";
    }
    return recursive_ || has_switch ? spec + " /s" : spec;
  }

  void TellNotice(const ConsoleEnvironment& env, const std::string& filename,
                  engine::TBackupNotice notice, const std::string& detail) {
    std::string path = env.ToHostPath(filename);
    std::string reason;
    switch (notice) {
      case engine::bnNothingSelected: {
        nothing_selected_ = true;
        const auto shown = shown_specs_.find(platform::AsciiLowerCase(filename));
        const std::string spec =
            shown != shown_specs_.end() ? shown->second : ConsoleEnvironment::ToUtf8(filename);
        PrintError("SPEC \"" + spec + "\" selects no file");
        if (json_) json_doc_.Spec(spec, "selects no file", "");
        return;
      }
      case engine::bnUnspellableName:
        // The drive path holds '?' for what the code page lacks; the host
        // spells the name whole.
        path = env.ToHostPath(platform::ExtractFileDir(filename)) + "/" + detail;
        reason = "code page " + std::to_string(env.settings().code_page) + " cannot spell its name";
        break;
      case engine::bnNameClash:
        reason = "its name differs only in letter case from " + env.ToHostPath(detail) +
                 ", which is archived";
        break;
      case engine::bnLinkedDirectory:
        reason = "a link to a directory, which is not entered";
        break;
      case engine::bnLinkLeadsNowhere:
        reason = "a link that leads nowhere";
        break;
      case engine::bnNotAFile:
        reason = "neither a file nor a directory (a device, a pipe or a socket)";
        break;
      case engine::bnChangedWhileRead:
        // Stored all the same: not a file left out. Its element in --json
        // says so; OnFileStored follows at once.
        ++changed_;
        changed_file_ = filename;
        PrintError(path + ": changed while it was read: the stored copy may mix old and new");
        return;
      case engine::bnNotMarked:
        unmarked_.Add(path, detail);
        if (json_) json_doc_.NotMarked(path, detail);
        return;
    }
    PrintError("left out " + path + ": " + reason);
    if (json_) json_doc_.LeftOut(path, reason);
    ++left_out_;
  }

  // A volume set that did not end: its volumes are no archive of their own.
  void TellIncompleteSet(ConsoleEnvironment& env, const std::string& archive) const {
    std::vector<std::string> kept;
    for (int number = 1; number <= std::max(last_volume_, 1); ++number) {
      const std::string name = engine::VolumeFileName(archive, number);
      if (env.fs().FileExists(name)) kept.push_back(env.ToHostPath(name));
    }
    if (kept.empty()) return;
    PrintError("the volume set is incomplete: " + Join(kept));
  }

  // Further volumes of an older set beside the new one: a reader never gets
  // to them, but a user might take them for part of this set.
  void TellOtherVolumes(ConsoleEnvironment& env, const std::string& archive) const {
    const int last = std::max(last_volume_, 1);
    std::vector<std::string> others;
    for (const platform::SearchRec& found :
         env.fs().FindFiles(platform::ChangeFileExt(archive, ".*"), platform::kFaAnyFile)) {
      if ((found.Attr & platform::kFaDirectory) != 0) continue;
      const std::string name = platform::ExtractFilePath(archive) + found.Name;
      const bool same_stem =
          platform::AsciiLowerCase(platform::ChangeFileExt(found.Name, "")) ==
          platform::AsciiLowerCase(platform::ChangeFileExt(platform::ExtractFileName(archive), ""));
      if (same_stem && engine::FurtherVolumeNumber(name) > last) {
        others.push_back(env.ToHostPath(name));
      }
    }
    if (others.empty()) return;
    std::sort(others.begin(), others.end());
    PrintError("warning: " + Join(others) + " belong to another set; this one ends with " +
               env.ToHostPath(engine::VolumeFileName(archive, last)));
  }

  std::string archive_;
  // Where the names that -v prints go: standard error while standard
  // output carries the archive.
  FILE* listing_ = stdout;
  std::vector<std::string> specs_;
  std::string title_ = "Vastor";
  std::string level_ = "max";
  int64_t max_size_ = 0;
  bool incremental_ = false;
  bool clear_archive_ = false;
  bool differential_ = false;
  bool file_ids_ = false;
  int threads_ = 0;
  bool recursive_ = false;
  std::vector<std::string> excludes_;
  std::vector<std::string> exclude_files_;
  bool dry_run_ = false;
  bool verify_ = false;
  bool yes_ = false;
  ConsoleOptions options_;
  // Each file pattern as typed, keyed by the lower-case drive path made of it,
  // so that a pattern that selected nothing is named as the user wrote it.
  std::map<std::string, std::string> shown_specs_;
  int last_volume_ = 1;
  int left_out_ = 0;
  // Files stored as they changed while read; the drive path of the last,
  // until its OnFileStored.
  int changed_ = 0;
  std::string changed_file_;
  UnmarkedFiles unmarked_;
  bool nothing_selected_ = false;
  bool missing_place_ = false;
  bool json_ = false;
  BackupJson json_doc_{stdout};

  // The run takes only the files changed since a backup cleared their
  // archive attributes.
  bool changes_only() const { return incremental_ || differential_; }
};

}  // namespace

std::unique_ptr<Command> NewBackupCommand() { return std::make_unique<BackupCommand>(); }

}  // namespace cli
