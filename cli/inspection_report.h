// Texts that bck list and bck test print about an archive they walk.
#ifndef VASTOR_CLI_INSPECTION_REPORT_H_
#define VASTOR_CLI_INSPECTION_REPORT_H_

#include <cstdint>
#include <optional>
#include <string>

#include "engine/reader/archive_inspector.h"

namespace cli {

// A FAT date-time as local ISO 8601 without an offset (the format keeps no
// zone): "2001-03-15T10:30:00"; none for -1 (no time known) and for fields
// out of range.
std::optional<std::string> LocalTime(int32_t fat_date);

// A FAT date-time as local ISO 8601 ("2001-03-15T10:30:00"); "-" for -1
// (no time known) and "invalid (0x...)" for fields out of range.
std::string IsoDate(int32_t fat_date);

// "volume 2 (/media/usb/Vastor.002), c:\data\a.db: <what>" in UTF-8, with
// the volume's name as given (UTF-8); "volume /media/usb/part: <what>" for a
// volume whose number is not known (0).
std::string ProblemLine(const engine::ArchiveProblem& problem, const std::string& volume);

// The name an entry is shown under (UTF-8): the file-ID list as such.
std::string EntryName(const engine::InspectedEntry& entry);

}  // namespace cli

#endif  // VASTOR_CLI_INSPECTION_REPORT_H_
