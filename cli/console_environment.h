// The platform as bck sets it up for one command: the settings file with the
// drives of --drive over it, a host file system on that drive map (which
// selects the settings' code page), message boxes on the terminal and no
// event loop. Also turns command-line arguments (UTF-8) into the engine's
// texts (code page) and paths (drive paths).
#ifndef VASTOR_CLI_CONSOLE_ENVIRONMENT_H_
#define VASTOR_CLI_CONSOLE_ENVIRONMENT_H_

#include <CLI/CLI.hpp>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "cli/console_progress.h"
#include "platform/console_message_boxes.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "platform/settings.h"

namespace cli {

// The options every command that touches drives shares.
struct ConsoleOptions {
  std::vector<std::string> drives;  // "X=DIR" of each --drive, in order
  bool quiet = false;
  bool verbose = false;
};

// Adds --drive and --quiet to a command.
void AddConsoleOptions(CLI::App& command, ConsoleOptions& options);
// Adds -v/--verbose: name each file as it is (what) ("added", ...).
CLI::Option* AddVerboseOption(CLI::App& command, ConsoleOptions& options, const std::string& what);
// Adds --threads (0, the default, one per core; 1 none besides the caller)
// for the threads that do work (compress, inflate) ahead of the caller.
void AddThreadsOption(CLI::App& command, int& threads, const std::string& work);

// Which standard stream, if any, carries the archive (ARCHIVE "-").
enum class ArchiveStream { kNone, kStandardInput, kStandardOutput };

class ConsoleEnvironment {
 public:
  // Raises UsageError for a malformed --drive and platform::SettingsError
  // for a settings file that cannot be used. assume_ok answers every box OK.
  // With the archive on standard input, boxes are answered from the
  // terminal, and declined when there is none.
  ConsoleEnvironment(const ConsoleOptions& options, bool assume_ok,
                     ArchiveStream archive_stream = ArchiveStream::kNone);

  const platform::Settings& settings() const { return settings_; }
  const platform::Services& services() const { return services_; }
  platform::FileSystem& fs() { return *fs_; }
  ConsoleProgress& progress() { return progress_; }

  // A text argument in the code page; UsageError naming it (what) when the
  // code page lacks one of its characters.
  std::string ToCodePage(const std::string& utf8, const std::string& what) const;
  // A path argument as a drive path: one that begins with a letter and ":"
  // is one already; any other is a host path (relative ones from the
  // working directory) turned into the drive path of the drive that holds
  // it. UsageError when no drive holds it.
  std::string ToDrivePath(const std::string& utf8, const std::string& what) const;
  // A drive path (ANSI) that the engine names, as the user knows it: the
  // host path (UTF-8) by the drive map, else the drive path in UTF-8, with
  // control bytes as ShownName shows them; the engine's name of a caller's
  // stream as the standard stream it is.
  std::string ToHostPath(const std::string& drive_path) const;
  // True for a path that begins with a drive letter and ":".
  static bool IsDrivePath(const std::string& path);
  // An engine text (code page) for the terminal.
  static std::string ToUtf8(const std::string& text);
  // A name stored in an archive (code page) as a line shows it: UTF-8, with
  // each control byte in caret notation (^@, ^A, ..., ^?), so that a NUL
  // does not cut the name short and no byte of it drives the terminal.
  static std::string ShownName(const std::string& stored);
  // A UTF-8 text with each control byte in caret notation.
  static std::string CaretNotation(const std::string& utf8);

 private:
  platform::Settings settings_;
  std::unique_ptr<platform::FileSystem> fs_;
  ConsoleProgress progress_;
  const ArchiveStream archive_stream_;
  // Where answers are read when standard input carries the archive.
  std::unique_ptr<std::istream> answers_;
  platform::ConsoleMessageBoxes console_boxes_;
  ProgressSafeBoxes boxes_;
  platform::NoEventLoop loop_;
  platform::Services services_;
};

}  // namespace cli

#endif  // VASTOR_CLI_CONSOLE_ENVIRONMENT_H_
