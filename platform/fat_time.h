// FAT date-times: date × 65536 + time in local time, 2-second resolution,
// -1 for a time that cannot be represented (before 1980 or after 2107).
#ifndef VASTOR_PLATFORM_FAT_TIME_H_
#define VASTOR_PLATFORM_FAT_TIME_H_

#include <cstdint>
#include <ctime>

namespace platform {

// A host time (seconds since the epoch) as a FAT date-time in local time;
// odd seconds are rounded down. -1 when out of range.
int32_t UnixToFatTime(std::time_t t);
// A FAT date-time in local time as a host time; -1 for a value that is not
// a valid date-time.
std::time_t FatTimeToUnix(int32_t fat);
// Packs the fields (year 1980..2107, month 1..12, day 1..31, hour, minute,
// second) into a FAT date-time.
int32_t MakeFatTime(int year, int month, int day, int hour, int minute, int second);

}  // namespace platform

#endif  // VASTOR_PLATFORM_FAT_TIME_H_
