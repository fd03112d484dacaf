// The JSON document of bck list --json and bck test --json, written while
// the archive is walked: the header's values, one object per entry (with
// the findings about it), the volumes, the findings about no listed entry,
// the result, and an "error" object when the walk could not finish.
#ifndef VASTOR_CLI_INSPECTION_JSON_H_
#define VASTOR_CLI_INSPECTION_JSON_H_

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/console_environment.h"
#include "cli/json_stream.h"
#include "engine/reader/archive_inspector.h"

namespace cli {

class InspectionJson {
 public:
  // listed: whether an entry (by its stored name) is shown; all when empty.
  InspectionJson(ConsoleEnvironment& env, std::function<bool(const std::string&)> listed);

  // Opens the document; archive: the ARCHIVE argument as given.
  void Begin(const std::string& archive);
  // Callbacks for the walk that write into the document.
  engine::InspectionCallbacks Callbacks();
  // Closes the document after the walk; verdict: that of bck test, if any.
  void Finish(const engine::InspectionSummary& summary, const std::string& verdict);
  // Closes the document with an error object for a failure that ended the
  // command before the walk did.
  void Fail(const std::string& what);
  // The entries shown (the file-ID list not counted) and their bytes.
  int64_t listed_files() const { return listed_files_; }
  int64_t listed_bytes() const { return listed_bytes_; }

 private:
  void Entry(const engine::InspectedEntry& entry);
  void Finding(const engine::ArchiveProblem& problem, const char* kind);
  nlohmann::json FindingObject(const engine::ArchiveProblem& problem, const char* kind) const;
  // Opens the entries array, and the object of the entry named, as needed.
  void OpenEntry(const std::string& name);
  void CloseEntries();
  std::optional<nlohmann::json> Error(const engine::InspectionSummary& summary) const;

  ConsoleEnvironment& env_;
  std::function<bool(const std::string&)> listed_;
  JsonStream out_;
  bool entries_open_ = false;
  bool entries_closed_ = false;
  bool entry_open_ = false;
  int64_t listed_files_ = 0;
  int64_t listed_bytes_ = 0;
  // Few, or bounded by the file-ID list's check: kept for the end.
  std::vector<nlohmann::json> volumes_;
  std::vector<nlohmann::json> other_findings_;
  std::optional<nlohmann::json> last_damage_;
};

}  // namespace cli

#endif  // VASTOR_CLI_INSPECTION_JSON_H_
