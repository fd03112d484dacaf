/*
 * Sets up the services a command runs on and translates names between the user and the engine. The
 * constructor loads the settings, builds the file system from them and wires message boxes that
 * share the terminal with the progress bar. ToCodePage and ToDrivePath take arguments inwards and
 * raise UsageError for what cannot be expressed; ToHostPath and ShownName bring engine names back
 * out as printable UTF-8.
 */
#include "cli/console_environment.h"

#include <cctype>
#include <iostream>
#include <sstream>

#include "cli/console_errors.h"
#include "engine/format.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/drive_to_host_path.h"

namespace cli {
namespace {

// The assignments are applied after the file and in order, so they take effect over its drives.
// Only a SettingsError from MapDrive becomes a UsageError; one from Load is outside the try and
// passes through unchanged.
platform::Settings LoadSettings(const std::vector<std::string>& drives) {
  platform::Settings settings = platform::Settings::Load(platform::Settings::DefaultPath());
  for (const std::string& assignment : drives) {
    try {
      settings.MapDrive(assignment);
    } catch (const platform::SettingsError& e) {
      throw UsageError(e.what());
    }
  }
  return settings;
}

// Where questions are answered: standard input, unless it carries the
// archive; then the terminal, or, without one, nothing (every question is
// declined, as at the end of input).
std::unique_ptr<std::istream> AnswersFor(ArchiveStream archive_stream) {
  // Null tells the constructor to read answers from std::cin.
  if (archive_stream != ArchiveStream::kStandardInput) return nullptr;
  std::unique_ptr<std::istream> terminal = platform::OpenTerminalInput();
  if (terminal) return terminal;
  return std::make_unique<std::istringstream>();
}

}  // namespace

void AddConsoleOptions(CLI::App& command, ConsoleOptions& options) {
  // The option is bound to options.drives by reference, so options must live until parsing is
  // done. One value is taken per --drive, so that a positional argument after it is not swallowed
  // as another assignment.
  command
      .add_option("--drive", options.drives,
                  "Map drive letter X to host folder DIR, over the settings file "
                  "(repeatable)")
      ->type_name("X=DIR")
      ->allow_extra_args(false)
#ifdef _WIN32
      // Windows' drive letters are its own: the option is refused there, so
      // help does not offer it.
      ->group("")
#endif
      ;
  command.add_flag("-q,--quiet", options.quiet,
                   "Draw no progress bar and print no summary line (questions are still asked)");
}

CLI::Option* AddVerboseOption(CLI::App& command, ConsoleOptions& options, const std::string& what) {
  return command.add_flag("-v,--verbose", options.verbose,
                          "Name each file on standard output as it is " + what);
}

void AddThreadsOption(CLI::App& command, int& threads, const std::string& work) {
  // The help shows the value threads holds at this call, so the caller sets its default before. A
  // number outside 0 to 256 is refused while parsing.
  command
      .add_option("--threads", threads,
                  "Threads that " + work + " ahead: 0 one per core, 1 none besides this one")
      ->check(CLI::Range(0, 256))
      ->capture_default_str();
}

// Members are initialized in the order the class declares them, and later ones use earlier ones:
// fs_ needs settings_, console_boxes_ reads from the stream answers_ owns, and boxes_ wraps
// console_boxes_ and progress_. Keep that order when adding a member.
ConsoleEnvironment::ConsoleEnvironment(const ConsoleOptions& options, bool assume_ok,
                                       ArchiveStream archive_stream)
    : settings_(LoadSettings(options.drives)),
      fs_(platform::NewHostFileSystem(settings_)),
      progress_(!options.quiet && ConsoleProgress::StderrIsTerminal()),
      archive_stream_(archive_stream),
      answers_(AnswersFor(archive_stream)),
      console_boxes_(answers_ ? *answers_ : std::cin, std::cerr, "Vastor", assume_ok),
      boxes_(console_boxes_, progress_) {
  // These are plain pointers to members, so services() may be used only while this object lives.
  services_.fs = fs_.get();
  services_.boxes = &boxes_;
  services_.loop = &loop_;
}

std::string ConsoleEnvironment::ToCodePage(const std::string& utf8, const std::string& what) const {
  std::optional<std::string> text = platform::CodePage::Current().FromUtf8(utf8);
  if (!text) {
    throw UsageError(what + " \"" + utf8 + "\" holds a character that code page " +
                     std::to_string(platform::CodePage::Current().Number()) + " cannot express");
  }
  return *text;
}

std::string ConsoleEnvironment::ToDrivePath(const std::string& utf8,
                                            const std::string& what) const {
  // Converted first even for a host path, so that a character the code page lacks is reported as
  // such and not as a missing drive.
  const std::string path = ToCodePage(utf8, what);
  if (IsDrivePath(utf8)) return path;
  std::string drive_path = platform::HostToDrivePath(settings_, utf8);
  if (drive_path.empty()) {
    throw UsageError(what + " \"" + utf8 + "\" lies on no mapped drive (map one with --drive)");
  }
  return drive_path;
}

std::string ConsoleEnvironment::ShownName(const std::string& stored) {
  // Conversion comes first because CaretNotation works on UTF-8.
  return CaretNotation(ToUtf8(stored));
}

std::string ConsoleEnvironment::CaretNotation(const std::string& utf8) {
  std::string shown;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass unchanged, which keeps multi-byte UTF-8 characters whole.
    if (byte < 0x20 || byte == 0x7F) {
      shown += '^';
      // Flipping bit 0x40 gives the caret letter: 0x01 becomes 0x41, "A", and 0x7F becomes 0x3F,
      // "?".
      shown += static_cast<char>(byte ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string ConsoleEnvironment::ToHostPath(const std::string& drive_path) const {
  // The stream name is tested before anything else, as it stands for no path to look up.
  if (drive_path == engine::kStreamName) {
    switch (archive_stream_) {
      case ArchiveStream::kStandardInput:
        return "standard input";
      case ArchiveStream::kStandardOutput:
        return "standard output";
      case ArchiveStream::kNone:
        return drive_path;
    }
  }
  // A name without a drive (a refused "\\server\share\x.db") is no place on
  // a drive: shown as it is, not as the current drive would expand it.
  if (!IsDrivePath(drive_path)) return ShownName(drive_path);
  const std::string host = platform::DriveToHostPath(settings_, drive_path);
  // An empty result means the drive map gave no host path. The stored name is then converted from
  // the code page, while a host path only needs its control bytes replaced.
  return host.empty() ? ShownName(drive_path) : CaretNotation(host);
}

bool ConsoleEnvironment::IsDrivePath(const std::string& path) {
  // The length is tested before the bytes are read. The cast matters because isalpha is undefined
  // for negative values, which a char above 0x7F can have. "c:" passes, "c" and "/srv" do not.
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

std::string ConsoleEnvironment::ToUtf8(const std::string& text) {
  return platform::CodePage::Current().ToUtf8(text);
}

}  // namespace cli
