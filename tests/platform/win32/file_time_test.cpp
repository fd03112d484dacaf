// Last-write times between Windows' FILETIME and FAT date-times, through
// the local time of the zone in force.
#include "platform/win32/file_time.h"

#include <gtest/gtest.h>

#include "platform/fat_time.h"

namespace {

using platform::MakeFatTime;
using platform::win32::FatToFileTime;
using platform::win32::FileTimeToFat;

TEST(FileTimeTest, FatTimesRoundTripThroughFileTimes) {
  // FAT counts seconds in twos, so only even ones survive the round trip. The first and last
  // values are the ends of the range, its seven-bit year running from 1980 to 2107.
  for (const int32_t fat :
       {MakeFatTime(1980, 1, 1, 0, 0, 0), MakeFatTime(2001, 3, 15, 10, 30, 0),
        MakeFatTime(2024, 2, 29, 23, 59, 58), MakeFatTime(2107, 12, 31, 23, 59, 58)}) {
    FILETIME time{};
    ASSERT_TRUE(FatToFileTime(fat, &time)) << fat;
    EXPECT_EQ(FileTimeToFat(time), fat);
  }
}

TEST(FileTimeTest, AnOddSecondIsRoundedDown) {
  FILETIME time{};
  ASSERT_TRUE(FatToFileTime(MakeFatTime(2010, 6, 7, 8, 9, 10), &time));
  ULARGE_INTEGER ticks{};
  ticks.LowPart = time.dwLowDateTime;
  ticks.HighPart = time.dwHighDateTime;
  // Ticks are 100 ns, so 10 s becomes 11.9999999 s, which must stay in the unit of seconds 10 and
  // 11. The 64-bit sum carries from the low half into the high one.
  ticks.QuadPart += 10000000 + 9999999;  // 1.9999999 seconds later
  time.dwLowDateTime = ticks.LowPart;
  time.dwHighDateTime = ticks.HighPart;
  EXPECT_EQ(FileTimeToFat(time), MakeFatTime(2010, 6, 7, 8, 9, 11));
}

TEST(FileTimeTest, TimesAFatDateTimeCannotHoldAndInvalidValues) {
  // The third field is the weekday, which the conversion ignores. A date in June keeps its year in
  // any time zone.
  SYSTEMTIME early{1979, 6, 0, 1, 12, 0, 0, 0};
  FILETIME time{};
  ASSERT_TRUE(SystemTimeToFileTime(&early, &time));
  EXPECT_EQ(FileTimeToFat(time), -1);
  SYSTEMTIME late{2108, 6, 0, 1, 12, 0, 0, 0};
  ASSERT_TRUE(SystemTimeToFileTime(&late, &time));
  EXPECT_EQ(FileTimeToFat(time), -1);
  // After -1 and 0, which has no month or day, come second 60, hour 24 and 30 February 2024.
  for (const int32_t fat :
       {-1, 0, 0x00210000 | 30, 0x00210000 | 24 << 11, (44 * 512 + 2 * 32 + 30) << 16}) {
    EXPECT_FALSE(FatToFileTime(fat, &time)) << std::hex << fat;
  }
}

}  // namespace
