/*
 * Writes the report member by member while the backup runs, with at most one of the arrays
 * left_out, files and not_marked open at a time. LeftOut, File and NotMarked each switch to their
 * own array through OpenArray and append to it. Problems with SPECs and error messages may arise
 * while an array is open, so they wait in memory until Finish. Begin must come first and Finish
 * last, once.
 */
#include "cli/backup_json.h"

#include <cstring>
#include <utility>

namespace cli {

void BackupJson::Begin(const std::string& archive, bool dry_run) {
  out_.BeginObject();
  out_.Member("archive", archive);
  out_.Member("dry_run", dry_run);
}

void BackupJson::OpenArray(const char* key) {
  // Keys are compared by text, and the pointer itself is kept below, so a key must outlive the
  // array; the callers pass literals.
  if (open_array_ != nullptr && std::strcmp(open_array_, key) == 0) return;
  if (open_array_ != nullptr) out_.End();
  out_.BeginArray(key);
  open_array_ = key;
}

void BackupJson::Spec(const std::string& spec, const std::string& problem,
                      const std::string& path) {
  nlohmann::json item = {{"spec", spec}, {"problem", problem}};
  // The member is absent, not empty, when no path is concerned.
  if (!path.empty()) item["path"] = path;
  specs_.push_back(std::move(item));
}

void BackupJson::LeftOut(const std::string& path, const std::string& reason) {
  // Files are left out while they are selected, before any is archived.
  if (files_done_) return Error("left out " + path + ": " + reason);
  left_out_done_ = true;
  OpenArray("left_out");
  out_.Element({{"path", path}, {"reason", reason}});
}

void BackupJson::File(const std::string& path, int64_t bytes, bool changed) {
  // From here on LeftOut reports through Error, since going back to left_out would write that key
  // a second time.
  files_done_ = true;
  OpenArray("files");
  nlohmann::json item = {{"path", path}, {"bytes", bytes}};
  if (changed) item["changed_while_read"] = true;
  out_.Element(item);
}

void BackupJson::NotMarked(const std::string& path, const std::string& reason) {
  // Attributes are cleared after every file was archived: no file follows.
  not_marked_done_ = true;
  OpenArray("not_marked");
  out_.Element({{"path", path}, {"reason", reason}});
}

void BackupJson::Error(const std::string& message) { errors_.push_back(message); }

void BackupJson::Finish(const BackupJsonTotals& totals, int exit_status) {
  if (open_array_ != nullptr) out_.End();
  // The arrays that nothing opened are there all the same, empty.
  for (const auto& [key, opened] :
       {std::pair{"left_out", left_out_done_}, std::pair{"files", files_done_},
        std::pair{"not_marked", not_marked_done_}}) {
    // A run that only archived files gets left_out and not_marked as empty arrays here, after
    // files.
    if (opened) continue;
    out_.BeginArray(key);
    out_.End();
  }
  out_.Member("specs", specs_);
  out_.Member("volumes", totals.volumes);
  out_.Member("totals", {{"files", totals.files},
                         {"bytes", totals.file_bytes},
                         {"archive_bytes", totals.archive_bytes}});
  out_.Member("complete", totals.complete);
  if (totals.verify) out_.Member("verified", totals.verified);
  out_.Member("errors", errors_);
  out_.Member("exit_status", exit_status);
  out_.Finish();
}

}  // namespace cli
