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
int PosText(const QString& part, const QString& text);
int LastPos(const QString& part, const QString& text);
QString UnquoteStr(const QString& text);
QString QuoteIfSpaced(const QString& text);
/** Upper-cases character by character, so the length never changes ("ß" stays one character). */
QString UpperSameLength(const QString& text);
bool IsValidRegEx(const QString& pattern);
void SplitSearchWords(const QString& query, QStringList& list);
bool MatchSearchWords(const QString& query, const QString& text, bool allTerms, bool negate, bool caseSensitive);
QStringList SplitCsvFields(const QString& line, int maxFields);
QStringList SplitArgs(const QString& text);
/** Adds the full paths of the files matching the mask; errors end the listing quietly. */
void GetFileList(const QString& folder, const QString& mask, QStringList& list, bool withSubfolders);
TDateTime ParseTimeStamp(const QString& text);

/**
 * The integer syntax of the settings file and of documents: leading blanks, an optional sign,
 * then decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing may
 * follow. Any other text, or a value outside 32 bits, gives false.
 */
bool TryParseIniInteger(const QString& text, std::int32_t& value);
/** TryParseIniInteger with a default for text that does not parse. */
std::int32_t IniStrToIntDef(const QString& text, std::int32_t def);
