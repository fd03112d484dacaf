// bck backup: writes an archive of the files that the specifications select.
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/console_environment.h"
#include "cli/console_errors.h"
#include "engine/backup_file.h"

namespace cli {
namespace {

// A limit that lets a chunk onto every further volume: the largest chunk
// with its framing, plus the block's magic at the start of the volume.
constexpr int32_t kMinMaxSize = 16489;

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

class BackupCommand final : public Command {
 public:
  CLI::App* Register(CLI::App& app) override {
    CLI::App* cmd = app.add_subcommand(
        "backup", "Write an archive of the files that the specifications select");
    cmd->footer(
        "ARCHIVE and each SPEC are drive paths (C:\\Data\\*.db) or host paths; a host "
        "path (relative ones from the working directory) stands for the drive path of "
        "the drive that holds it. The last part of a SPEC may be a mask with * and ?; "
        "a SPEC ending in \" /s\" also takes the subdirectories whose names match the "
        "mask. Exit status: 0 when the archive is complete, 1 when the backup failed or "
        "was stopped, 2 for a usage error.");
    cmd->add_option("ARCHIVE", archive_, "The archive (first volume) to write")->required();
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
    cmd->add_flag("--file-ids", file_ids_,
                  "Store the list of the files' names, dates and sizes as the first entry");
    AddThreadsOption(*cmd, threads_, "compress");
    cmd->add_flag("-r,--recursive", recursive_, "Add \" /s\" to every SPEC");
    cmd->add_flag("--yes", yes_, "Answer OK to every question for the next volume");
    AddConsoleOptions(*cmd, options_);
    return cmd;
  }

  int Run() override {
    if (max_size_ != 0 && max_size_ < kMinMaxSize) {
      throw UsageError("--max-size must be 0 or at least " + std::to_string(kMinMaxSize));
    }
    ConsoleEnvironment env(options_, yes_);
    const std::string title = env.ToCodePage(title_, "--title");
    const std::string archive = env.ToDrivePath(archive_, "ARCHIVE");
    std::vector<std::string> specs;
    for (const std::string& arg : specs_) specs.push_back(DriveSpec(env, arg));

    engine::TBackupFile backup(nullptr, &env.services());
    backup.SetBackupTitle(title);
    backup.SetCompressionLevel(kLevels.at(level_));
    backup.SetMaxSize(static_cast<int32_t>(max_size_));
    if (incremental_) backup.SetBackupMode(engine::bmIncremental);
    if (clear_archive_) backup.SetSetArchiveFlag(true);
    backup.SetSaveFileID(file_ids_);
    backup.SetThreads(threads_);
    ConsoleProgress& progress = env.progress();
    backup.SetOnProgress([&progress](platform::TObject*, const std::string& file,
                                     engine::TPercentage percent, bool&) {
      progress.Show(percent, ConsoleEnvironment::ToUtf8(file));
      if (percent == 100 && file.empty()) progress.EndLine();
    });
    backup.SetOnError([&progress, &backup](platform::TObject*, int32_t code,
                                           const std::string& message) {
      progress.EndLine();
      std::string text = ConsoleEnvironment::ToUtf8(message);
      // The file is the one thing the message leaves out.
      if (code == 1) text += ": " + ConsoleEnvironment::ToUtf8(backup.CurrentFile());
      PrintError(text);
    });
    try {
      if (backup.Backup(specs, archive)) return kExitOk;
      // A stop reports nothing of its own; say why the exit status is 1.
      if (backup.ErrorCode() == 0) PrintError("stopped; the archive is not complete");
      return kExitFailed;
    } catch (const std::exception& e) {
      progress.EndLine();
      PrintError(ConsoleEnvironment::ToUtf8(e.what()));
      return kExitFailed;
    }
  }

 private:
  std::string DriveSpec(const ConsoleEnvironment& env, const std::string& arg) const {
    // A drive path keeps its switch for the engine; a host path loses it on
    // the way to a drive path and gets it back after.
    std::string path = arg;
    const bool host_switch = !ConsoleEnvironment::IsDrivePath(arg) && CutSwitch(path);
    const std::string spec = env.ToDrivePath(path, "SPEC");
    return recursive_ || host_switch ? spec + " /s" : spec;
  }

  std::string archive_;
  std::vector<std::string> specs_;
  std::string title_ = "Vastor";
  std::string level_ = "max";
  int64_t max_size_ = 0;
  bool incremental_ = false;
  bool clear_archive_ = false;
  bool file_ids_ = false;
  int threads_ = 0;
  bool recursive_ = false;
  bool yes_ = false;
  ConsoleOptions options_;
};

}  // namespace

std::unique_ptr<Command> NewBackupCommand() { return std::make_unique<BackupCommand>(); }

}  // namespace cli
