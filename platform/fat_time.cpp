/*
 * Packs local date and time fields into one 32-bit FAT value and unpacks them again. Each
 * conversion goes through MakeFatTime, which holds the range checks: UnixToFatTime feeds it the
 * local fields, and FatTimeToUnix uses it to test the fields it has unpacked. FatTimeToUnix also
 * keeps the last minute it converted in each thread.
 */
#include "platform/fat_time.h"

#include <cstdlib>
#include <string>

namespace platform {
namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

int32_t MakeFatTime(int year, int month, int day, int hour, int minute, int second) {
  // The month is tested before the day because DaysInMonth indexes its table with month - 1.
  if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59) {
    return -1;
  }
  const uint32_t date = static_cast<uint32_t>((year - 1980) * 512 + month * 32 + day);
  const uint32_t time = static_cast<uint32_t>(hour * 2048 + minute * 32 + second / 2);
  // 2024-03-15 10:30:45 gives date 22639 and time 21462. From 2044 on the top bit is set and the
  // result is negative, so only -1 itself means failure.
  return static_cast<int32_t>(date << 16 | time);
}

int32_t UnixToFatTime(std::time_t t) {
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &t) != 0) return -1;
#else
  if (localtime_r(&t, &local) == nullptr) return -1;
#endif
  return MakeFatTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min, local.tm_sec);
}

std::time_t FatTimeToUnix(int32_t fat) {
  if (fat == -1) return -1;
  const auto bits = static_cast<uint32_t>(fat);
  const int year = static_cast<int>(bits >> 25) + 1980;
  const int month = static_cast<int>(bits >> 21 & 0x0F);
  const int day = static_cast<int>(bits >> 16 & 0x1F);
  const int hour = static_cast<int>(bits >> 11 & 0x1F);
  const int minute = static_cast<int>(bits >> 5 & 0x3F);
  const int second = static_cast<int>(bits & 0x1F) * 2;
  // Packing again rejects fields that fit their bits but not the calendar, such as month 13 or
  // second 60.
  if (MakeFatTime(year, month, day, hour, minute, second) != fat) return -1;
  // The zone's offset holds for a whole minute, and mktime looks at the
  // zone's file on every call: the minute's start is kept per thread, with
  // the TZ it was found under.
  struct Minute {
    int32_t key = -1;
    bool zoned = false;  // TZ was set
    std::string zone;
    std::time_t start = -1;
  };
  thread_local Minute last;
  // Dropping the five bits of the seconds leaves at most 27, so no key equals the initial -1.
  const int32_t key = static_cast<int32_t>(bits >> 5);
  const char* tz = std::getenv("TZ");
  const bool same_zone = tz != nullptr ? last.zoned && last.zone == tz : !last.zoned;
  if (last.key != key || !same_zone) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;  // let the zone rules decide, as the local time was read
    const std::time_t start = std::mktime(&local);
    // A failure leaves the kept minute as it was.
    if (start == -1) return -1;
    last = Minute{key, tz != nullptr, tz != nullptr ? tz : "", start};
  }
  return last.start + second;
}

}  // namespace platform
