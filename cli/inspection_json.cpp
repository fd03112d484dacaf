/*
 * Turns the callbacks of an archive walk into a JSON document as they arrive. Findings about an
 * entry precede the entry, so the first of them opens its object with the findings array, and
 * Entry later closes that array and adds the remaining members. Volumes and findings that belong
 * to no shown entry are collected meanwhile, because the entries array may be open, and Finish
 * writes them. Call Begin, then walk with Callbacks, then end with either Finish or Fail.
 */
#include "cli/inspection_json.h"

#include "cli/archive_check.h"
#include "cli/inspection_report.h"
#include "cli/restore_drives.h"
#include "cli/stop_signals.h"
#include "engine/format.h"

namespace cli {
namespace {

// A volume's number; null for a further volume whose name gives none.
nlohmann::json VolumeNumber(int number) {
  return number > 0 ? nlohmann::json(number) : nlohmann::json(nullptr);
}

}  // namespace

InspectionJson::InspectionJson(ConsoleEnvironment& env,
                               std::function<bool(const std::string&)> listed)
    : env_(env), listed_(std::move(listed)), out_(stdout) {}

void InspectionJson::Begin(const std::string& archive) {
  out_.BeginObject();
  out_.Member("archive", archive);
}

// The callbacks capture this, so the object must outlive the walk that uses them.
engine::InspectionCallbacks InspectionJson::Callbacks() {
  engine::InspectionCallbacks callbacks;
  // These members go straight into the top-level object, so the header must be told before any
  // entry or finding opens the entries array.
  callbacks.header = [this](const engine::InspectedHeader& header) {
    out_.Member("title", ConsoleEnvironment::ToUtf8(header.title));
    out_.Member("file_count", header.file_count);
    out_.Member("total_size", header.total_size);
  };
  callbacks.volume = [this](int number, const std::string& name) {
    volumes_.push_back({{"number", VolumeNumber(number)}, {"path", env_.ToHostPath(name)}});
  };
  callbacks.entry = [this](const engine::InspectedEntry& entry) { Entry(entry); };
  callbacks.problem = [this](const engine::ArchiveProblem& problem) {
    Finding(problem, "damage");
    // Each damage replaces the one before, so Error can name the last one met. This copy keeps the
    // entry's name, which Finding drops from the one it writes inside an entry.
    last_damage_ = FindingObject(problem, "damage");
  };
  callbacks.mismatch = [this](const engine::ArchiveProblem& problem) {
    Finding(problem, "mismatch");
  };
  callbacks.note = [this](const engine::ArchiveProblem& problem) { Finding(problem, "note"); };
  return callbacks;
}

void InspectionJson::OpenEntry(const std::string& name) {
  if (!entries_open_) {
    out_.BeginArray("entries");
    entries_open_ = true;
  }
  // The name is not compared with that of the open entry: the walk must deliver an entry before it
  // tells findings about the next one.
  if (entry_open_) return;
  out_.BeginObject();
  out_.Member("name", ConsoleEnvironment::ToUtf8(name));
  // Findings about an entry come before the entry itself.
  out_.BeginArray("findings");
  entry_open_ = true;
}

void InspectionJson::Entry(const engine::InspectedEntry& entry) {
  // Finding applies the same filter, so no object was opened for an entry skipped here.
  if (listed_ && !listed_(entry.name)) return;
  if (!entry.file_list) ++listed_files_;
  listed_bytes_ += entry.size;
  OpenEntry(entry.name);
  // Ends the findings array, which is empty when nothing was found; the members below then land in
  // the entry's object, which the last End closes.
  out_.End();
  entry_open_ = false;
  out_.Member("file_id_list", entry.file_list);
  const std::optional<std::string> host =
      entry.file_list ? std::nullopt : DefaultRestorePath(env_, entry.name);
  out_.Member("host_path", host ? nlohmann::json(*host) : nlohmann::json(nullptr));
  out_.Member("size", entry.size);
  // A date that gives no local time yields null here, while fat_time still carries the stored
  // value.
  const std::optional<std::string> time = LocalTime(entry.date);
  out_.Member("time", time ? nlohmann::json(*time) : nlohmann::json(nullptr));
  out_.Member("fat_time", entry.date);
  out_.Member("compressed_size", entry.stored_size);
  out_.Member("volume", VolumeNumber(entry.first_volume));
  out_.Member("last_volume", VolumeNumber(entry.last_volume));
  out_.End();
}

nlohmann::json InspectionJson::FindingObject(const engine::ArchiveProblem& problem,
                                             const char* kind) const {
  nlohmann::json finding = {{"kind", kind},
                            {"volume", VolumeNumber(problem.volume)},
                            {"volume_path", env_.ToHostPath(problem.volume_name)},
                            {"what", problem.what}};
  if (!problem.entry.empty()) finding["entry"] = ConsoleEnvironment::ToUtf8(problem.entry);
  return finding;
}

void InspectionJson::Finding(const engine::ArchiveProblem& problem, const char* kind) {
  // A finding about an entry that is filtered out is not lost: it goes to the top-level findings
  // with the entry's name in it.
  if (problem.of_entry && (!listed_ || listed_(problem.entry))) {
    OpenEntry(problem.entry);
    nlohmann::json finding = FindingObject(problem, kind);
    // The enclosing object already names the entry.
    finding.erase("entry");
    out_.Element(finding);
    return;
  }
  other_findings_.push_back(FindingObject(problem, kind));
}

void InspectionJson::CloseEntries() {
  // The walk ended after findings about an entry but before the entry itself. The two calls close
  // the findings array and then the object, which keeps only its name and findings.
  if (entry_open_) {
    out_.End();
    out_.End();
    entry_open_ = false;
  }
  // Makes a second call harmless. No callback may follow the first, as OpenEntry would then begin
  // another entries array.
  if (entries_closed_) return;
  // With no entry shown, the document still gets an empty array.
  if (!entries_open_) out_.BeginArray("entries");
  out_.End();
  entries_open_ = false;
  entries_closed_ = true;
}

std::optional<nlohmann::json> InspectionJson::Error(
    const engine::InspectionSummary& summary) const {
  // The cases run from the earliest cause to the most general, and the first that applies wins: a
  // walk stopped by a signal also lacks its end marker, but is reported as stopped.
  if (!summary.opened) {
    return nlohmann::json{{"what", "the archive cannot be opened"},
                          {"reason", summary.open_reason}};
  }
  if (summary.stopped) {
    return nlohmann::json{{"what", "stopped"}, {"signal", StopSignalName()}};
  }
  if (summary.unreadable) {
    // The host's read error: no damage found.
    return nlohmann::json{{"what", "the archive cannot be read to its end"},
                          {"reason", summary.read_reason},
                          {"volume", VolumeNumber(summary.read_volume)},
                          {"volume_path", env_.ToHostPath(summary.read_volume_name)}};
  }
  // A walk that began at a further volume had no header to read.
  if ((!summary.header_read && !summary.starts_inside_entry) || !summary.end_marker) {
    nlohmann::json error = {{"what", "the archive cannot be read to its end"}};
    if (last_damage_) error["damage"] = *last_damage_;
    return error;
  }
  return std::nullopt;
}

void InspectionJson::Finish(const engine::InspectionSummary& summary, const std::string& verdict) {
  // The entries must be closed first, so that the members below belong to the top-level object.
  CloseEntries();
  out_.Member("volumes", volumes_);
  out_.Member("findings", other_findings_);
  nlohmann::json result = {{"files", summary.entries},
                           {"bytes", summary.bytes},
                           {"volumes", summary.volumes},
                           {"damage", summary.problems},
                           {"mismatches", summary.mismatches},
                           {"intact", summary.intact()},
                           {"starts_inside_entry", summary.starts_inside_entry}};
  if (!verdict.empty()) result["verdict"] = verdict;
  out_.Member("result", result);
  if (const std::optional<nlohmann::json> error = Error(summary)) out_.Member("error", *error);
  out_.Finish();
}

void InspectionJson::Fail(const std::string& what) {
  // Closes whatever the walk left open, so the document stays well formed wherever the failure
  // struck. The volumes, collected findings and result are not written in this case.
  CloseEntries();
  out_.Member("error", nlohmann::json{{"what", what}});
  out_.Finish();
}

}  // namespace cli
