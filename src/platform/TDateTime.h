#pragma once

#include "TextBuilder.h"

#include <QDateTime>

/**
 * A date and time as the program compares and stores it: days since 1899-12-30 00:00 local
 * time, the time of day as the fraction. Conversions go through local time, without zones.
 */
using TDateTime = double;

/** The current local date and time, with milliseconds. */
TDateTime Now();
/** Date (no time) of the given year, month and day; false when they form no valid date. */
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
/** Time of day as a fraction; false for hour 24, minute 60 and the like. */
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out);
TDateTime FromQDateTime(const QDateTime& dt);
QDateTime ToQDateTime(TDateTime value);
/** "yyyy/mm/dd hh:nn:ss" with 24-hour time, as documents and exports write it. */
QString FormatTimeStamp(TDateTime value);
/** FormatTimeStamp's text, appended to out. */
void AppendTimeStamp(TTextBuilder& out, TDateTime value);
/** "yy/mm/dd hh:nn": two-digit year, minutes without seconds, as lists show it. */
QString FormatShortStamp(TDateTime value);
