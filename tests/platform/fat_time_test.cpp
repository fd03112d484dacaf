/*
 * Checks how a calendar date and time is packed into a 32-bit FAT value, and how that value
 * converts to and from host seconds since 1970. The expected host numbers hold for one time zone,
 * so the fixture sets TZ before a test and puts the old setting back after it. MakeFatTime is
 * checked against plain arithmetic, and the conversion tests then build their expected values with
 * it.
 */
#include "platform/fat_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using platform::FatTimeToUnix;
using platform::MakeFatTime;
using platform::UnixToFatTime;

// Local time is Slovak time (with summer time) for these tests.
class FatTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer getenv gave; nullopt keeps an
    // unset TZ apart from an empty one.
    saved_ = tz == nullptr ? std::nullopt : std::optional<std::string>(tz);
    setenv("TZ", "Europe/Bratislava", 1);
    // The C library takes up the changed TZ here.
    tzset();
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(FatTimeTest, PacksTheFields) {
  // The date is the high word: year 0 since 1980, month 1 << 5 and day 1 give 33, which is 0x21.
  EXPECT_EQ(MakeFatTime(1980, 1, 1, 0, 0, 0), 0x00210000);
  EXPECT_EQ(MakeFatTime(2024, 3, 15, 13, 45, 30),
            static_cast<int32_t>(((44 * 512 + 3 * 32 + 15) << 16) | (13 * 2048 + 45 * 32 + 15)));
  // Year 127 sets the top bit, so the int32_t is negative and is compared as unsigned.
  EXPECT_EQ(static_cast<uint32_t>(MakeFatTime(2107, 12, 31, 23, 59, 58)), 0xFF9FBF7Du);
  // Seconds are stored halved, so 31 and 30 both become 15.
  EXPECT_EQ(MakeFatTime(2024, 3, 15, 13, 45, 31), MakeFatTime(2024, 3, 15, 13, 45, 30));
}

TEST_F(FatTimeTest, FieldsOutOfRangeGiveMinusOne) {
  EXPECT_EQ(MakeFatTime(1979, 12, 31, 23, 59, 59), -1);
  EXPECT_EQ(MakeFatTime(2108, 1, 1, 0, 0, 0), -1);
  EXPECT_EQ(MakeFatTime(2023, 2, 29, 0, 0, 0), -1);
  EXPECT_NE(MakeFatTime(2024, 2, 29, 0, 0, 0), -1);
  EXPECT_EQ(MakeFatTime(2024, 13, 1, 0, 0, 0), -1);
  EXPECT_EQ(MakeFatTime(2024, 1, 1, 24, 0, 0), -1);
  EXPECT_EQ(MakeFatTime(2024, 1, 1, 0, 60, 0), -1);
}

TEST_F(FatTimeTest, HostTimesBecomeLocalFatTimes) {
  // 2024-03-15 13:45:31 in winter time and 2024-07-01 12:00:00 in summer time.
  EXPECT_EQ(UnixToFatTime(1710506731), MakeFatTime(2024, 3, 15, 13, 45, 30));
  EXPECT_EQ(UnixToFatTime(1719828000), MakeFatTime(2024, 7, 1, 12, 0, 0));
  // The first second of 1980 in local time, and the one before it.
  EXPECT_EQ(UnixToFatTime(315529200), MakeFatTime(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(UnixToFatTime(315529199), -1);
  EXPECT_EQ(UnixToFatTime(4354815599), MakeFatTime(2107, 12, 31, 23, 59, 58));
  // One second later it is 2108 in local time, past the seven bits of the year.
  EXPECT_EQ(UnixToFatTime(4354815600), -1);
}

TEST_F(FatTimeTest, FatTimesBecomeHostTimes) {
  EXPECT_EQ(FatTimeToUnix(MakeFatTime(2024, 3, 15, 13, 45, 30)), 1710506730);
  EXPECT_EQ(FatTimeToUnix(MakeFatTime(2024, 7, 1, 12, 0, 0)), 1719828000);
  EXPECT_EQ(FatTimeToUnix(MakeFatTime(1980, 1, 1, 0, 0, 0)), 315529200);
  for (const std::time_t t : {std::time_t{315529200}, std::time_t{1000000000},
                              std::time_t{1719828000}, std::time_t{4354815598}}) {
    EXPECT_EQ(FatTimeToUnix(UnixToFatTime(t)), t - t % 2) << t;
  }
}

// Times of one minute share its start; each second still counts, and a
// change of zone between two calls is followed.
TEST_F(FatTimeTest, SecondsOfOneMinuteAndAChangeOfZone) {
  for (int second = 0; second < 60; second += 2) {
    EXPECT_EQ(FatTimeToUnix(MakeFatTime(2024, 7, 1, 12, 0, second)), 1719828000 + second);
  }
  // The summer-time change: 02:00 becomes 03:00 on 31 March 2024.
  EXPECT_EQ(FatTimeToUnix(MakeFatTime(2024, 3, 31, 1, 59, 58)), 1711846798);
  // Two seconds after the time above, though the clock reads an hour more.
  EXPECT_EQ(FatTimeToUnix(MakeFatTime(2024, 3, 31, 3, 0, 0)), 1711846800);
#ifndef _WIN32
  setenv("TZ", "UTC", 1);
  tzset();
  // The same FAT value now gives 7200 seconds more, as Slovak summer time is two hours ahead of
  // UTC.
  EXPECT_EQ(FatTimeToUnix(MakeFatTime(2024, 7, 1, 12, 0, 0)), 1719835200);
#endif
}

TEST_F(FatTimeTest, InvalidFatTimesGiveMinusOne) {
  EXPECT_EQ(FatTimeToUnix(-1), -1);
  EXPECT_EQ(FatTimeToUnix(0), -1);                               // month 0, day 0
  // The seconds field holds 30, which doubles to 60.
  EXPECT_EQ(FatTimeToUnix(0x00210000 | 30), -1);                 // 60 seconds
  EXPECT_EQ(FatTimeToUnix(0x00210000 | 24 << 11), -1);           // hour 24
  EXPECT_EQ(FatTimeToUnix((44 * 512 + 2 * 32 + 30) << 16), -1);  // 30 February
}

}  // namespace
