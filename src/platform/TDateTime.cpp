#include "TDateTime.h"

#include <cmath>

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

} // namespace

TDateTime Now()
{
    return FromQDateTime(QDateTime::currentDateTime());
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out)
{
    const QDate d(year, month, day);
    if (!d.isValid() || year < 1 || year > 9999) return false;
    out = static_cast<double>(kEpoch.daysTo(d));
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0
        || msec > 999)
        return false;
    out = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMsPerDay;
    return true;
}

TDateTime FromQDateTime(const QDateTime& dt)
{
    const QDateTime local = dt.toLocalTime();
    const double days = static_cast<double>(kEpoch.daysTo(local.date()));
    const double frac = local.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the fraction still counts forwards from midnight, as in the original type:
    // -1.25 is 1899-12-29 06:00.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime ToQDateTime(TDateTime value)
{
    const double whole = std::trunc(value);
    const double frac = std::fabs(value - whole);
    const QDate date = kEpoch.addDays(static_cast<qint64>(whole));
    const int msecs = static_cast<int>(std::llround(frac * kMsPerDay));
    QTime time = QTime::fromMSecsSinceStartOfDay(std::min(msecs, 86399999));
    return QDateTime(date, time);
}

QString FormatTimeStamp(TDateTime value)
{
    return ToQDateTime(value).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}
