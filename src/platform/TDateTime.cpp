#include "TDateTime.h"

#include <algorithm>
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

namespace {

/**
 * The date and time of day of a value, apart. A value with no calendar day (NaN, an infinity,
 * or more days than any calendar holds) gives an invalid date, and its time of day is midnight.
 * Stamps are formatted from these two: a local QDateTime would look the time zone up for every
 * stamp, and documents hold many.
 */
std::pair<QDate, QTime> SplitStamp(TDateTime value)
{
    // Far beyond every date QDate holds, yet well inside qint64: the day count converts exactly.
    constexpr double kNoCalendarDays = 1e15;
    const double whole = std::trunc(value);
    if (!(std::fabs(whole) < kNoCalendarDays)) return {QDate(), QTime(0, 0)};
    const int msecs = static_cast<int>(std::llround(std::fabs(value - whole) * kMsPerDay));
    return {kEpoch.addDays(static_cast<qint64>(whole)), QTime::fromMSecsSinceStartOfDay(std::min(msecs, 86399999))};
}

} // namespace

QDateTime ToQDateTime(TDateTime value)
{
    const auto [date, time] = SplitStamp(value);
    return QDateTime(date, time);
}

namespace {

// The proleptic Gregorian date of a day count from 1970-01-01 (H. Hinnant's civil_from_days).
void CivilFromDays(qint64 days, qint64& year, int& month, int& day)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shifted = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

void AppendDigits(char16_t*& out, qint64 value, int width)
{
    for (int i = width - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char16_t>(u'0' + value % 10);
    out += width;
}

} // namespace

void AppendTimeStamp(TTextBuilder& out, TDateTime value)
{
    // Documents hold a stamp or two for every fragment: the years a date can be entered in are
    // written digit by digit; any other value takes the calendar's own (slower) formatting.
    const double whole = std::trunc(value);
    constexpr double kDaysTo1970 = 25569.0;
    constexpr double kDayRange = 3000000.0; // beyond the years 1..9999 either way
    if (std::fabs(whole) < kDayRange) {
        qint64 year = 0;
        int month = 0, day = 0;
        CivilFromDays(static_cast<qint64>(whole - kDaysTo1970), year, month, day);
        if (year >= 1 && year <= 9999) {
            const int msecs = std::min(static_cast<int>(std::llround(std::fabs(value - whole) * kMsPerDay)), 86399999);
            const int seconds = msecs / 1000;
            auto* p = reinterpret_cast<char16_t*>(out.Extend(19));
            AppendDigits(p, year, 4);
            *p++ = u'/';
            AppendDigits(p, month, 2);
            *p++ = u'/';
            AppendDigits(p, day, 2);
            *p++ = u' ';
            AppendDigits(p, seconds / 3600, 2);
            *p++ = u':';
            AppendDigits(p, seconds / 60 % 60, 2);
            *p++ = u':';
            AppendDigits(p, seconds % 60, 2);
            return;
        }
    }
    const auto [date, time] = SplitStamp(value);
    out += date.toString(QStringLiteral("yyyy/MM/dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

QString FormatTimeStamp(TDateTime value)
{
    TTextBuilder text(19);
    AppendTimeStamp(text, value);
    return text.Take();
}

QString FormatShortStamp(TDateTime value)
{
    const auto [date, time] = SplitStamp(value);
    return date.toString(QStringLiteral("yy/MM/dd")) + u' ' + time.toString(QStringLiteral("HH:mm"));
}
