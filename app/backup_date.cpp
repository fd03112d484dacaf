/*
 * Splits a packed 32-bit FAT stamp into its bit fields and renders the date and time as Slovak
 * text.
 */
#include "app/backup_date.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace app {

std::string FormatBackupDate(int32_t fat_time) {
  const auto bits = static_cast<uint32_t>(fat_time);
  const QDate date(static_cast<int>((bits >> 25) & 0x7F) + 1980,
                   static_cast<int>((bits >> 21) & 0x0F), static_cast<int>((bits >> 16) & 0x1F));
  // Seconds are stored halved, so a field of 29 means 58. A field of 30 or 31 gives 60 or 62,
  // which makes the time invalid and the whole stamp an unknown date.
  const QTime time(static_cast<int>((bits >> 11) & 0x1F), static_cast<int>((bits >> 5) & 0x3F),
                   static_cast<int>(bits & 0x1F) * 2);
  if (fat_time == -1 || !date.isValid() || !time.isValid()) return "neznámeho dátumu";

  const QLocale slovak(QLocale::Slovak, QLocale::Slovakia);
  QString text = slovak.toString(date, QLocale::ShortFormat);
  if (time != QTime(0, 0)) {
    QString time_format = slovak.timeFormat(QLocale::LongFormat);
    time_format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    text += ' ' + slovak.toString(time, time_format.trimmed());
  }
  return text.toStdString();
}

}  // namespace app
