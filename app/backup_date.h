// The time stamp of a backup as the restore job shows it.
#ifndef VASTOR_APP_BACKUP_DATE_H_
#define VASTOR_APP_BACKUP_DATE_H_

#include <cstdint>
#include <string>

namespace app {

// A FAT date-time (local time) in the Slovak locale's short date format, a
// blank and its long time format, whatever the machine's locale; the time
// part is left out at exactly midnight. The time format drops its time-zone
// field: the stamp carries no zone. "neznámeho dátumu" for a value that is
// not a date-time (-1 included). UTF-8.
std::string FormatBackupDate(int32_t fat_time);

}  // namespace app

#endif  // VASTOR_APP_BACKUP_DATE_H_
