// bck restore: puts the files of an archive back, into a target directory or
// at their stored paths.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/console_environment.h"
#include "cli/console_errors.h"
#include "cli/failure_cause.h"
#include "cli/next_volume_answers.h"
#include "cli/pattern_options.h"
#include "cli/restore_choice.h"
#include "cli/restore_drives.h"
#include "cli/run_summary.h"
#include "cli/standard_archive.h"
#include "cli/standard_output.h"
#include "cli/stop_signals.h"
#include "engine/backup_file.h"
#include "engine/format.h"

namespace cli {
namespace {

// Whether a failure of the code concerns the file being restored (rather
// than the archive).
bool NamesAFile(int32_t code) {
  // The engine's error handler passes the code as a plain integer, so it is turned back into the
  // enum here. A true result makes the handler ask for the cause with the current file's name;
  // otherwise it passes an empty name.
  const auto error = static_cast<engine::BackupError>(code);
  return error == engine::BackupError::kCannotReadFile ||
         error == engine::BackupError::kCompressionError;
}

// The keys have to match the names that --mode accepts in Register: Run and Restore look the mode
// up with at(), which throws on a name that is not in the map.
const std::map<std::string, engine::TRestoreMode> kModes = {
    {"all", engine::rmAll},
    {"no-overwrite", engine::rmNoOverwrite},
    {"newer", engine::rmNewer},
    {"existing", engine::rmExisting},
    {"existing-newer", engine::rmExistingNewer},
};

// Gives the words that TellSkipped puts after the entry's name. rmAll has no reason of its own and
// falls out to the empty string; as the switch has no default, a compiler that checks enum
// switches can point out a mode added later.
const char* SkipReason(engine::TRestoreMode mode) {
  switch (mode) {
    case engine::rmNoOverwrite:
      return "the target exists";
    case engine::rmNewer:
      return "the target is as new or newer";
    case engine::rmExisting:
      return "the target does not exist";
    case engine::rmExistingNewer:
      return "the target does not exist or is as new or newer";
    case engine::rmAll:
      break;
  }
  return "";
}

// Register binds the options to the fields, Run prepares the archive, target and choice, and
// Restore runs the engine with handlers that report as it goes. The handlers leave their findings
// in would_restore_, incomplete_ and starts_inside_, which decide the exit status and the summary
// afterwards. Nothing resets these three, so one object serves one run.
class RestoreCommand final : public Command {
 public:
  // CLI11 keeps references to the fields given here and writes to them while it parses, so this
  // object has to stay in place until parsing is over.
  CLI::App* Register(CLI::App& app) override {
    CLI::App* cmd = app.add_subcommand("restore", "Restore the files of an archive");
    cmd->footer(
        "ARCHIVE and TARGET_DIR are drive paths (A:\\Vastor.bck) or host paths. With "
        "TARGET_DIR the files go into it (with --full-path below it along their stored "
        "paths); without it they go back to their stored paths through the drive map, "
        "where Z: is reached only when --drive or the settings file maps it. Entries whose "
        "names would lead outside TARGET_DIR are refused, and so are entries with a link on "
        "their way below TARGET_DIR (no link there is followed). Without --full-path, entries "
        "from different directories that share a file name go to the same target: the "
        "later one replaces the earlier, both are named and the run exits 1; --full-path "
        "keeps the tree. An archive that does not hold what its header announces (files, "
        "bytes) is reported at the end and exits 1. --include picks entries by their stored "
        "name without its drive (data\\sub\\a.db): \"\\\" or \"/\" separate, * and ? stay within "
        "one name, letters match in either case; a pattern without a separator matches a name "
        "at any depth, one with a separator the leading names, and a pattern that matches a "
        "folder picks all below it. A further volume that stands beside the previous one is "
        "read without a question; a missing one, and every volume on A:, is asked for. An "
        "entry whose data is damaged is named and passed over (a file already at its target "
        "is left as it was), the entries after it are restored, and the run exits 1; "
        "--stop-at-damage stops at it instead. Given a "
        "further volume (.002, .003, ...) when the earlier ones are lost, restore passes over "
        "the data of the file that goes on there from an earlier volume, restores the files "
        "that begin there and after, and exits 1. " +
        std::string(kExitStatusHelp));
    cmd->add_option("ARCHIVE", archive_,
                    "The archive to read: its first volume, or a further one to start from; - "
                    "for standard input")
        ->required();
    cmd->add_option("TARGET_DIR", target_, "Directory to restore into");
    cmd->add_option("--mode", mode_,
                    "Which files to write: all, no-overwrite, newer, existing or "
                    "existing-newer")
        ->check(CLI::IsMember({"all", "no-overwrite", "newer", "existing", "existing-newer"}))
        ->capture_default_str();
    cmd->add_flag("--full-path", full_path_,
                  "Keep the stored path (without its drive) below TARGET_DIR");
    // The range check keeps negative counts out. Whether the two options it depends on are given
    // is checked in Run, once everything is parsed.
    cmd->add_option("--strip", strip_,
                    "With --full-path and TARGET_DIR: leave out the first N names of the stored "
                    "path, as tar --strip-components counts them (the file's own name "
                    "included); an entry with no more is skipped")
        ->type_name("N")
        ->check(CLI::Range(0, 32767));
    // The option fills a vector, which would let one -i take several values. Without
    // allow_extra_args(false), "-i *.db Vastor.bck" would take the archive's name as a second
    // pattern.
    cmd->add_option("-i,--include", include_,
                    "Restore only the entries that PATTERN picks (repeatable); one that picks no "
                    "entry is named and fails the run")
        ->type_name("PATTERN")
        ->allow_extra_args(false);
    cmd->add_flag("--dry-run", dry_run_,
                  "Write nothing: name what would be restored, replaced or skipped");
    cmd->add_flag("--stop-at-damage", stop_at_damage_,
                  "Stop at the first entry whose data is damaged, instead of passing over it "
                  "and restoring the entries after it");
    cmd->add_flag("--yes", yes_,
                  "Answer OK to every question for the next volume; a volume still missing "
                  "then ends the restore");
    AddThreadsOption(*cmd, threads_, "inflate");
    AddConsoleOptions(*cmd, options_);
    AddVerboseOption(*cmd, options_, "restored or skipped");
    return cmd;
  }

  // Prepares the run from the least costly check to the engine itself, then fills the totals from
  // what the engine, the choice of volumes and the handlers recorded. The summary is printed after
  // a failed or stopped restore too, but not when the archive is missing.
  int Run() override {
    // A count of 0 is the same as no --strip and passes without the other two options.
    if (strip_ > 0 && (!full_path_ || target_.empty())) {
      throw UsageError("--strip needs --full-path and TARGET_DIR");
    }
    // The archive on standard input: read straight through, one volume;
    // questions then come from the terminal.
    const bool from_stdin = IsStandardArchive(archive_);
    // Stays null for an archive given by name. The engine gets just the raw pointer, so the stream
    // is declared before the engine object and outlives it.
    std::unique_ptr<platform::Stream> in;
    if (from_stdin) in = OpenStandardArchive(ArchiveStream::kStandardInput);
    // Its clock starts on construction, so the time shown includes the setup below and any wait
    // for an answer about a volume.
    const RunSummary summary;
    ConsoleEnvironment env(options_, false,
                           from_stdin ? ArchiveStream::kStandardInput : ArchiveStream::kNone);
    // For standard input the engine's own stream name stands in for a path. Restore compares with
    // it later to word the message of a run that stopped.
    const std::string archive =
        from_stdin ? std::string(engine::kStreamName) : env.ToDrivePath(archive_, "ARCHIVE");
    // An empty target means the stored paths and is handed on unconverted.
    const std::string target = target_.empty() ? "" : env.ToDrivePath(target_, "TARGET_DIR");
    RestoreChoice::Options choice_options;
    choice_options.mode = kModes.at(mode_);
    AddPatterns(env, include_, "--include", choice_options.include);
    choice_options.strip = strip_;
    choice_options.full_path = full_path_;
    choice_options.dry_run = dry_run_;
    // A stream has no file to look for. For a named archive the message repeats what the user
    // typed, not the drive path made from it.
    if (!from_stdin && !env.fs().FileExists(archive)) {
      PrintError("ARCHIVE \"" + archive_ + "\" does not exist");
      return kExitFailed;
    }

    engine::TBackupFile restore(nullptr, &env.services());
    restore.SetRestoreStream(in.get());
    RestoreChoice choice(env.fs(), std::move(choice_options), target);
    NextVolumeAnswers volumes(env, archive, yes_);
    const int status = Restore(env, restore, choice, volumes, archive, target);
    RunTotals totals;
    // A dry run takes its count from TellSkipped, which adds one for each entry that would be
    // written. Its bytes are not known, and -1 keeps them out of the summary line.
    totals.files = dry_run_ ? would_restore_ : restore.FilesDone();
    totals.file_bytes = dry_run_ ? -1 : restore.BytesRestored();
    // A run that starts at volume 3 and goes on through volume 5 has first 3 and last 5, which
    // makes 5 - 3 + 1 = 3 volumes. The max keeps last from falling below first, so at least one
    // volume is counted.
    const int first = FirstVolume(archive, volumes);
    const int last = std::max(first, volumes.LastVolume());
    // A stream has no volume files whose sizes could be added up, so the position reached in it
    // serves as the archive's size.
    totals.archive_bytes = in ? in->Position() : VolumeBytes(env.fs(), archive, first, last);
    totals.volumes = last - first + 1;
    totals.reads_archive = true;
    // Exit status 0 is not enough for the percentage: entries skipped by --mode do not fail the
    // run. With 10 entries found and 7 restored, the archive's size would be set against the bytes
    // of 7 files only.
    totals.whole = status == kExitOk && restore.FilesDone() == restore.EntriesFound();
    summary.Print(options_.quiet, dry_run_ ? "would restore" : "restored", totals);
    return status;
  }

 private:
  // The engine's run with its events; returns the exit status.
  int Restore(ConsoleEnvironment& env, engine::TBackupFile& restore, RestoreChoice& choice,
              NextVolumeAnswers& volumes, const std::string& archive, const std::string& target) {
    // The mode the user asked for is kept for the reasons that TellSkipped prints. The engine
    // takes its mode from the choice object instead.
    const engine::TRestoreMode mode = kModes.at(mode_);
    restore.SetRestoreMode(choice.EngineMode());
    restore.SetRestoreFullPath(choice.EngineFullPath());
    restore.SetThreads(threads_);
    // The engine watches this flag during the run. After it, StopSignal() tells a stop by signal
    // from other endings.
    restore.SetStopRequest(StopFlag());
    restore.SetRestoreDrives(AllowedDrives(env.settings()));
    restore.SetPassOverDamage(!stop_at_damage_);
    // Lets the run begin at a further volume. If that volume begins inside an entry, the
    // rnStartsInsideEntry notice below reports it.
    restore.SetStartAtLaterVolume(true);
    ConsoleProgress& progress = env.progress();
    // The host path is passed as a function, so it is worked out only if the progress display
    // calls for it.
    restore.SetOnProgress([this, &progress, &env](platform::TObject*, const std::string& file,
                                                  engine::TPercentage percent, bool&) {
      // Without the header there is no total to take a share of.
      progress.Show(starts_inside_ ? -1 : percent, [&env, &file] { return env.ToHostPath(file); });
      // Both conditions are needed: an event at 100 that still names a file leaves the progress
      // line open.
      if (percent == 100 && file.empty()) progress.EndLine();
    });
    // The choice may change the target name and turn the entry down. An entry turned down comes
    // back as a skip notice, for which TellSkipped reads choice.Last(), so that notice has to
    // arrive before the next entry is chosen.
    restore.SetOnRestoreFile(
        [&choice](platform::TObject*, std::string& filename, int32_t date, bool& do_restore) {
          choice.Choose(filename, date, do_restore);
        });
    if (options_.verbose) {
      // Named once the file is in place, not when it is chosen.
      restore.SetOnFileRestored(
          [&progress, &env](platform::TObject*, const std::string& file, int64_t) {
            progress.EndLine();
            PrintOut("restored %s\n", env.ToHostPath(file).c_str());
            FlushOut();
          });
    }
    restore.SetOnNeedDisk([&volumes](platform::TObject*, uint16_t disk, bool& go_on) {
      volumes.Answer(disk, go_on);
    });
    // mode is copied because it is a local of this function, while the handler stays set in an
    // engine object that outlives the call. The other captures refer to objects that Run holds.
    // The refusal, directory and damage cases only print and leave incomplete_ alone, so for them
    // the exit status rests on what restore.Restore() returns.
    restore.SetOnRestoreNotice([this, &progress, &env, &restore, &choice, mode](
                                   platform::TObject*, const std::string& stored,
                                   const std::string& file, engine::TRestoreNotice notice,
                                   const std::string& detail) {
      // Ends the progress line first, or the message would be appended to it.
      progress.EndLine();
      const std::string name = ConsoleEnvironment::ShownName(stored);
      const std::string where = file.empty() ? std::string() : env.ToHostPath(file);
      switch (notice) {
        case engine::rnSkippedByMode:
        // Both notices are told alike, because the outcome kept by the choice says more than the
        // notice: in a dry run even an entry that would be written arrives here.
        case engine::rnSkippedByHandler:
          TellSkipped(name, where, choice, mode, env);
          break;
        case engine::rnNameRefused:
          PrintError("refused " + name + ": the name leads outside the target directory");
          break;
        case engine::rnDriveRefused:
          PrintError("refused " + name +
                     ": its drive is not one that stored names may reach (map it with "
                     "--drive, or give a target directory)");
          break;
        case engine::rnLinkRefused:
          PrintError("refused " + name + ": " + env.ToHostPath(detail) +
                     " is a link, which restore does not follow below TARGET_DIR");
          break;
        case engine::rnNoDirectory:
          PrintError("skipped " + name + ": cannot create the directory of " + where);
          break;
        case engine::rnWrittenTwice:
          // The engine can still report a complete run after this, so the flag is what makes the
          // exit status 1.
          incomplete_ = true;
          // A name read from standard input cannot be read again: the
          // earlier entry is not named then.
          PrintError(name + " replaced " +
                     (detail.empty() ? "an earlier entry" : ConsoleEnvironment::ShownName(detail)) +
                     " at " + where + ": both have that file name (--full-path keeps both)");
          break;
        case engine::rnCountsDiffer:
          incomplete_ = true;
          TellCountsDiffer(restore);
          break;
        case engine::rnStartsInsideEntry:
          incomplete_ = true;
          // Besides the exit status this affects three later steps: progress shows no percentage,
          // FirstVolume works out where the run began, and the message for a stopped stream says
          // "one" volume rather than "the first".
          starts_inside_ = true;
          // The volume's number is read from the unconverted name, while the host path is meant
          // for display.
          TellStartsInside(detail, env.ToHostPath(detail));
          break;
        case engine::rnFileListUncounted:
          incomplete_ = true;
          PrintError("the file-ID list is damaged (" + ConsoleEnvironment::ToUtf8(detail) +
                     "); the files are restored without it");
          break;
        case engine::rnDamagedPassedOver:
          PrintError("damaged " + name + ": " + ConsoleEnvironment::ToUtf8(detail) +
                     (env.fs().FileExists(file)
                          ? "; passed over, the file already there is left as it was"
                          : "; passed over, nothing is written"));
          break;
      }
    });
    restore.SetOnError(
        [&progress, &restore, &env](platform::TObject*, int32_t code, const std::string& message) {
          progress.EndLine();
          PrintError(ConsoleEnvironment::ToUtf8(message));
          // Which target, and the host's reason: a line of its own.
          const std::string cause =
              FailureCause(env, restore, NamesAFile(code) ? restore.CurrentFile() : "");
          if (!cause.empty()) PrintError(cause);
        });
    bool complete = false;
    try {
      complete = restore.Restore(archive, target);
    } catch (const std::exception& e) {
      progress.EndLine();
      PrintError(ConsoleEnvironment::ToUtf8(e.what()));
      PrintReason(e);
      // An exception may come out of a stop by signal, so a pending signal decides the status
      // before the general failure does.
      return StopSignal() != 0 ? StopExitStatus() : kExitFailed;
    }
    if (complete) {
      // Only a run that saw every entry knows that a pattern picks none.
      const bool unpicked = TellUnpicked(choice.include(), "--include");
      // The patterns were checked into a variable beforehand: called inside this condition,
      // TellUnpicked would be skipped whenever incomplete_ is set, and its messages with it.
      return incomplete_ || unpicked ? kExitFailed : kExitOk;
    }
    // Asked before the engine's error, so that a stop by signal keeps its own exit status.
    if (StopSignal() != 0) {
      PrintError("stopped by " + StopSignalName() + "; not every file was restored");
      return StopExitStatus();
    }
    // A stop reports nothing of its own; say why the exit status is 1. In a
    // stream only a continuation record stops the run: the next volume
    // cannot follow on the same stream.
    if (restore.Error() == engine::BackupError::kNone) {
      PrintError(archive == engine::kStreamName
                     ? std::string("standard input holds only ") +
                           (starts_inside_ ? "one" : "the first") +
                           " volume of a set; not every file was restored"
                     : std::string("stopped; not every file was restored"));
    }
    return kExitFailed;
  }

  // An entry not written, by what the choice decided for it; with
  // --dry-run also one that would be written.
  void TellSkipped(const std::string& name, const std::string& where, const RestoreChoice& choice,
                   engine::TRestoreMode mode, const ConsoleEnvironment& env) {
    // What --quiet hides differs by outcome. Skips by mode or depth are hidden by it, an entry
    // that no pattern picks is told only with --verbose, and the lines of a dry run are printed in
    // any case, being its result.
    switch (choice.Last()) {
      case RestoreChoice::Outcome::kNotIncluded:
        if (options_.verbose) PrintOut("skipped %s: no --include picks it\n", name.c_str());
        break;
      case RestoreChoice::Outcome::kByMode:
        if (options_.quiet) break;
        PrintOut("skipped %s: %s (%s)\n", name.c_str(), SkipReason(mode), where.c_str());
        break;
      case RestoreChoice::Outcome::kTooShallow:
        if (options_.quiet) break;
        PrintOut("skipped %s: --strip %d takes its whole path\n", name.c_str(), strip_);
        break;
      case RestoreChoice::Outcome::kWrite:
        ++would_restore_;
        PrintOut("would restore %s to %s\n", name.c_str(), where.c_str());
        break;
      case RestoreChoice::Outcome::kReplace:
        ++would_restore_;
        PrintOut("would restore %s over %s\n", name.c_str(), where.c_str());
        break;
      // Both entries count: two that share one target add 2 to the total. The flag makes the dry
      // run exit 1, as the rnWrittenTwice notice does in a real run.
      case RestoreChoice::Outcome::kWrittenTwice:
        ++would_restore_;
        incomplete_ = true;
        PrintOut("would restore %s over %s, written by an earlier entry (--full-path keeps both)\n",
                 name.c_str(), where.c_str());
        break;
      // Not counted as a file to restore, but it does fail the dry run.
      case RestoreChoice::Outcome::kLinkOnTheWay:
        incomplete_ = true;
        PrintOut("would refuse %s: %s is a link, which restore does not follow below TARGET_DIR\n",
                 name.c_str(), env.ToHostPath(choice.LinkOnTheWay()).c_str());
        break;
    }
    FlushOut();
  }

  // Which volume the run starts from, and what it cannot do there.
  static void TellStartsInside(const std::string& volume, const std::string& shown) {
    const int number = engine::FurtherVolumeNumber(volume);
    PrintError(shown + " is " +
               (number > 0 ? "volume " + std::to_string(number) : std::string("a further volume")) +
               ": it begins inside a file of an earlier volume, whose data is passed over; the "
               "restore starts from the next file, without the header (no percentage, no check "
               "of the counts)");
  }

  // The number of the volume the run began at: 1, or that of a further
  // volume, by its name, or else as the one before the first volume asked
  // for.
  int FirstVolume(const std::string& archive, const NextVolumeAnswers& volumes) const {
    // A name without a volume number leaves the questions as the only clue: if volume 4 was the
    // first one asked for, the run began at 3. With no question either, 1 is assumed.
    if (!starts_inside_) return 1;
    const int number = engine::FurtherVolumeNumber(archive);
    if (number > 0) return number;
    return volumes.FirstAsked() > 0 ? volumes.FirstAsked() - 1 : 1;
  }

  // Both numbers of each count that differs from the header's.
  static void TellCountsDiffer(const engine::TBackupFile& restore) {
    // Each differing count adds a part that ends in a semicolon, and pop_back takes the last one
    // off: "... 12 files, announced 15; 900 bytes, announced 1000". A negative BytesFound() means
    // there is no byte count to compare.
    std::string text = "the archive does not hold what its header announces:";
    if (restore.EntriesFound() != restore.FileCount()) {
      text += " " + std::to_string(restore.EntriesFound()) + " files, announced " +
              std::to_string(restore.FileCount()) + ";";
    }
    if (restore.BytesFound() >= 0 && restore.BytesFound() != restore.TotalSize()) {
      text += " " + std::to_string(restore.BytesFound()) + " bytes, announced " +
              std::to_string(restore.TotalSize()) + ";";
    }
    text.pop_back();
    PrintError(text);
  }

  std::string archive_;
  std::string target_;
  // The default is not looked at by the option's check, so it has to be a key of kModes itself.
  std::string mode_ = "all";
  bool full_path_ = false;
  int strip_ = 0;
  std::vector<std::string> include_;
  bool dry_run_ = false;
  bool yes_ = false;
  bool stop_at_damage_ = false;
  int threads_ = 0;
  ConsoleOptions options_;
  // Grows only in TellSkipped, for the outcomes that a dry run reports as writes.
  int64_t would_restore_ = 0;
  // Set when a file was replaced by another, the counts differ or the
  // archive began at a further volume.
  bool incomplete_ = false;
  // The archive began at a further volume: no header, no total.
  bool starts_inside_ = false;
};

}  // namespace

// The class is local to this file, so callers get it through this function and see it just as a
// Command.
std::unique_ptr<Command> NewRestoreCommand() { return std::make_unique<RestoreCommand>(); }

}  // namespace cli
