// The time stamp of a backup in the Slovak formats, whatever the locale.
#include "app/backup_date.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "platform/fat_time.h"

namespace app_test {
namespace {

TEST(BackupDateTest, ShortDateAndLongTimeOfTheSlovakLocale) {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const struct {
    int32_t fat;
    const char* text;
  } kCases[] = {
      {platform::MakeFatTime(2001, 3, 15, 10, 30, 0), "15. 3. 2001 10:30:00"},
      {platform::MakeFatTime(1999, 12, 31, 23, 59, 58), "31. 12. 1999 23:59:58"},
      {platform::MakeFatTime(2010, 1, 2, 9, 5, 2), "2. 1. 2010 9:05:02"},
      {platform::MakeFatTime(2010, 1, 2, 0, 0, 2), "2. 1. 2010 0:00:02"},
      // Exactly midnight: the date alone.
      {platform::MakeFatTime(2004, 12, 1, 0, 0, 0), "1. 12. 2004"},
      {-1, "neznámeho dátumu"},
      {0, "neznámeho dátumu"},  // month 0 is no date
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(app::FormatBackupDate(c.fat), c.text);
  }
  QLocale::setDefault(saved);
}

}  // namespace
}  // namespace app_test
