/*
 * Turns fields of an inspected archive into the text shown to the user. IsoDate builds on
 * LocalTime and puts a text in place of the dates that LocalTime refuses. Entry names pass through
 * ShownName, except that the file-ID list gets a fixed label.
 */
#include "cli/inspection_report.h"

#include <cstdio>

#include "cli/console_environment.h"

namespace cli {

std::optional<std::string> LocalTime(int32_t fat_date) {
  if (fat_date == -1) return std::nullopt;
  // Unsigned, so that the shift fills with zeros for dates from 2044 on, which have the top bit
  // set.
  const auto value = static_cast<uint32_t>(fat_date);
  // For example 0x2A6F53C0: date 0x2A6F is 21 + 1980 = 2001, month 3, day 15; time 0x53C0 is
  // 10:30:00.
  const unsigned date = value >> 16;
  const unsigned time = value & 0xFFFF;
  const unsigned year = (date >> 9) + 1980;
  const unsigned month = (date >> 5) & 0x0F;
  const unsigned day = date & 0x1F;
  const unsigned hour = time >> 11;
  const unsigned minute = (time >> 5) & 0x3F;
  // Stored halved in five bits, so 30 and 31 give 60 and 62, which the check below refuses.
  const unsigned second = (time & 0x1F) * 2;
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", year, month, day, hour, minute,
                second);
  return text;
}

std::string IsoDate(int32_t fat_date) {
  if (fat_date == -1) return "-";
  if (std::optional<std::string> time = LocalTime(fat_date)) return *time;
  char text[32];
  std::snprintf(text, sizeof text, "invalid (0x%08X)", static_cast<uint32_t>(fat_date));
  return text;
}

std::string ProblemLine(const engine::ArchiveProblem& problem, const std::string& volume) {
  // A further volume whose name gives no number is named by its file alone.
  std::string line = problem.volume > 0
                         ? "volume " + std::to_string(problem.volume) + " (" + volume + ")"
                         : "volume " + volume;
  if (!problem.entry.empty()) line += ", " + ConsoleEnvironment::ShownName(problem.entry);
  return line + ": " + problem.what;
}

std::string EntryName(const engine::InspectedEntry& entry) {
  if (entry.file_list) return "(file-ID list)";
  return ConsoleEnvironment::ShownName(entry.name);
}

}  // namespace cli
