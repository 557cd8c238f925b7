#pragma once

#include "TDateTime.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// Text and search helpers. Positions are 1-based character indexes; 0 means not found.

QString StrBefore(const QString& text, const QString& separator);
QString StrAfter(const QString& text, const QString& separator);
/** Returns the part before the first separator and leaves the part after it in text. */
QString CutToken(QString& text, const QString& separator);
/** Removes leading and trailing blanks, tabs and ideographic spaces (U+3000). */
QString TrimAll(const QString& text);
/** Removes every character up to U+0020 at both ends (the general-purpose trim). */
QString TrimControl(const QString& text);
/** Position of part in text, both upper-cased with UpperSameLength; 0 for an empty part. */
int PosText(const QString& part, const QString& text);
/** Position of the last occurrence, case-sensitive, overlapping ones counted ("aa" in "aaa" is 2). */
int LastPos(const QString& part, const QString& text);
QString UnquoteStr(const QString& text);
QString QuoteIfSpaced(const QString& text);
/** Upper-cases character by character, so the length never changes ("ß" stays one character). */
QString UpperSameLength(const QString& text);
/** True when the pattern is not empty and compiles without options (see TRegexMatcher). */
bool IsValidRegEx(const QString& pattern);
/** Replaces the list by the words of the query, split at blanks and U+3000; "\s" and "\t" in a word become a blank and a tab. */
void SplitSearchWords(const QString& query, QStringList& list);
/** Word search of modes 0-3 (allTerms, negate); case ignored through UpperSameLength unless caseSensitive. */
bool MatchSearchWords(const QString& query, const QString& text, bool allTerms, bool negate, bool caseSensitive);
/** One entry per comma-separated field ("" quoting, nothing trimmed); entries from maxFields on are empty. */
QStringList SplitCsvFields(const QString& line, int maxFields);
/** The field as SplitCsvFields reads it back whole: quoted, inner quotes doubled, when it holds a comma or a quote. */
QString CsvFieldText(const QString& field);
/** Arguments separated by blanks ("..." keeps blanks); tabs separate too, empty quoted ones are dropped. */
QStringList SplitArgs(const QString& text);
/**
 * Adds the absolute paths of the files (hidden ones too) whose names match the mask ("*" and "?",
 * case ignored), in listing order; withSubfolders enters each subfolder where it is met, but not
 * links to folders. Errors end the listing quietly, keeping what was added.
 */
void GetFileList(const QString& folder, const QString& mask, QStringList& list, bool withSubfolders);
/** Reads "yyyy/mm/dd hh:nn:ss" by character positions; a short or invalid stamp gives Now(). */
TDateTime ParseTimeStamp(QStringView text);
/** ParseTimeStamp that reports a short or invalid stamp: false, value untouched. */
bool TryParseTimeStamp(QStringView text, TDateTime& value);

/**
 * The integer syntax of the settings file and of documents: leading blanks, an optional sign,
 * then decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing may
 * follow. Any other text, or a value outside 32 bits, gives false.
 */
bool TryParseIniInteger(QStringView text, std::int32_t& value);
/** TryParseIniInteger with a default for text that does not parse. */
std::int32_t IniStrToIntDef(QStringView text, std::int32_t def);
