// The JSON document of bck backup --json, for monitoring: written on
// standard output as the run goes (what was left out, then each file
// archived, then each file whose archive attribute could not be cleared),
// and closed with the SPECs that selected nothing or named no
// folder, the volumes, the totals, the errors and the exit status. Memory
// stays bounded by the SPECs and the volumes: files are written as they come.
#ifndef VASTOR_CLI_BACKUP_JSON_H_
#define VASTOR_CLI_BACKUP_JSON_H_

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/json_stream.h"

namespace cli {

struct BackupJsonTotals {
  int64_t files = 0;
  int64_t file_bytes = 0;
  int64_t archive_bytes = 0;
  std::vector<std::string> volumes;  // host paths, in order
  bool complete = false;
  bool verified = false;  // read back intact (only with --verify)
  bool verify = false;    // --verify was asked for
};

class BackupJson {
 public:
  explicit BackupJson(std::FILE* out) : out_(out) {}

  // Opens the document; archive: the ARCHIVE argument as given.
  void Begin(const std::string& archive, bool dry_run);
  // A SPEC (as given) that cannot be used: its problem ("does not exist",
  // "selects no file") and the host path concerned, if any.
  void Spec(const std::string& spec, const std::string& problem, const std::string& path);
  // A file left out (host path) and why.
  void LeftOut(const std::string& path, const std::string& reason);
  // A file archived (or, in a dry run, that would be) and its size;
  // changed: it changed while it was read, so the stored copy may mix old
  // and new ("changed_while_read": true, only then).
  void File(const std::string& path, int64_t bytes, bool changed);
  // An archived file whose archive attribute could not be cleared, and the
  // host's reason. Told after every file.
  void NotMarked(const std::string& path, const std::string& reason);
  // A failure's message, as printed on standard error.
  void Error(const std::string& message);
  // Closes the document.
  void Finish(const BackupJsonTotals& totals, int exit_status);

 private:
  // Opens the array named key, closing the one open before.
  void OpenArray(const char* key);

  JsonStream out_;
  const char* open_array_ = nullptr;
  // Whether the arrays were opened: files come after all that is left out.
  bool left_out_done_ = false;
  bool files_done_ = false;
  bool not_marked_done_ = false;
  // Few (a SPEC each, a failure each): kept for the end.
  std::vector<nlohmann::json> specs_;
  std::vector<std::string> errors_;
};

}  // namespace cli

#endif  // VASTOR_CLI_BACKUP_JSON_H_
