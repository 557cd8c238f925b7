#include "TDateTime.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

} // namespace

TDateTime Now()
{
    // The local offset costs a time-zone lookup (a file check of the zone data); every new
    // fragment reads the clock, so the offset is looked up once a second at most.
    static qint64 offsetSecond = std::numeric_limits<qint64>::min();
    static qint64 offsetMs = 0;
    const qint64 utcMs = QDateTime::currentMSecsSinceEpoch();
    if (utcMs / 1000 != offsetSecond) {
        offsetSecond = utcMs / 1000;
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc()) * 1000;
    }
    constexpr double kUnixEpochDays = 25569.0; // 1970-01-01 in days since 1899-12-30
    return kUnixEpochDays + static_cast<double>(utcMs + offsetMs) / kMsPerDay;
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

namespace {

/** The date and time of day of a value, apart, as ToQDateTime splits them. */
std::pair<QDate, QTime> SplitStamp(TDateTime value)
{
    // A local QDateTime would look the time zone up for every stamp, and documents hold many.
    const double whole = std::trunc(value);
    const int msecs = static_cast<int>(std::llround(std::fabs(value - whole) * kMsPerDay));
    return {kEpoch.addDays(static_cast<qint64>(whole)), QTime::fromMSecsSinceStartOfDay(std::min(msecs, 86399999))};
}

} // namespace

QString FormatTimeStamp(TDateTime value)
{
    const auto [date, time] = SplitStamp(value);
    return date.toString(QStringLiteral("yyyy/MM/dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

QString FormatShortStamp(TDateTime value)
{
    const auto [date, time] = SplitStamp(value);
    return date.toString(QStringLiteral("yy/MM/dd")) + u' ' + time.toString(QStringLiteral("HH:mm"));
}
