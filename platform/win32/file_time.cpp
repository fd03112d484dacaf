#include "platform/win32/file_time.h"

#include "platform/fat_time.h"

namespace platform::win32 {

int32_t FileTimeToFat(const FILETIME& time) {
  FILETIME local;
  SYSTEMTIME fields;
  WORD date = 0;
  WORD clock = 0;
  // The range is checked here: not every FileTimeToDosDateTime refuses a
  // year before 1980.
  if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &fields) ||
      fields.wYear < 1980 || fields.wYear > 2107 || !FileTimeToDosDateTime(&local, &date, &clock)) {
    return -1;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(date) << 16 | clock);
}

bool FatToFileTime(int32_t fat, FILETIME* time) {
  if (fat == -1) return false;
  const auto bits = static_cast<uint32_t>(fat);
  // DosDateTimeToFileTime takes fields out of range (a 30 February, an hour
  // 24) without a word; such a value is no date.
  const int year = static_cast<int>(bits >> 25) + 1980;
  if (MakeFatTime(year, bits >> 21 & 0x0F, bits >> 16 & 0x1F, bits >> 11 & 0x1F, bits >> 5 & 0x3F,
                  (bits & 0x1F) * 2) != fat) {
    return false;
  }
  FILETIME local;
  return DosDateTimeToFileTime(static_cast<WORD>(bits >> 16), static_cast<WORD>(bits & 0xFFFF),
                               &local) &&
         LocalFileTimeToFileTime(&local, time);
}

}  // namespace platform::win32
