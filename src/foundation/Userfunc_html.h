#pragma once

#include <QString>
#include <QStringList>

// Readers of link targets: the head of an HTML page, the title of a help file, and the first
// useful line of a text file. They read files but never write, and keep no state between calls.
// Only regular files are read: a folder, a pipe or a device counts as missing, so a link to a
// named pipe can never block the program.

/**
 * The value of the first attribute named attrName in a tag named tagName (both compared without
 * regard to case), scanned with the tag reader's rules: only a blank ends a tag name, values are
 * in double quotes (which may hold blanks and ">") or end at a blank or ">", single quotes are
 * ordinary characters, and an attribute without a value merges into the next one's name.
 * Empty when there is none.
 */
QString GetTagAttr(const QString& text, const QString& tagName, const QString& attrName);

/**
 * Fills list with "name=value" lines read from the head of the HTML file: at most one
 * "charset=" line, at most one "title=" line (the text between <TITLE> and </TITLE>, unchanged),
 * then one line per META tag with NAME and CONTENT, named by the NAME value in lower case
 * (duplicates kept, values not unescaped). A page declared as EUC-JP, ISO-2022-JP or UTF-8 is
 * re-read in that encoding. False, with the list empty, when the file is missing or has no
 * </HEAD>. A file that exists but cannot be read raises EMindtesError.
 */
bool ReadHtmlHeadInfo(const QString& path, QStringList& list);
/** ReadHtmlHeadInfo on the bytes of a page held in memory: false when they have no </HEAD>. */
bool ParseHtmlHead(const QByteArray& bytes, QStringList& list);

/**
 * The value of the first "name=value" line of list whose name matches (case ignored); "" when
 * none. Reads the lists of ReadHtmlHeadInfo and ReadId3v1Tags.
 */
QString ListValue(const QStringList& list, const QString& name);

/**
 * The contents file of a help file: the help path with its extension replaced by ".CNT", the
 * extension (or, failing that, the whole name) matched without regard to case, since files copied
 * from Windows keep whatever case they had. "" when there is none.
 */
QString FindHelpContentsFile(const QString& helpPath);

/**
 * The title of a help file from its contents file: the rest of the first line that begins with
 * ":Title " (case ignored, the blank belongs to the marker), untrimmed. "" when the contents file
 * or the line is missing. A contents file that exists but cannot be read raises EMindtesError.
 */
QString ReadHelpTitle(const QString& helpPath);

/**
 * True when the first 512 bytes of the file are all text bytes (9, 10, 13, 32..252); an empty
 * file is text, a missing or unreadable one is not. Shift-JIS and UTF-8 pass, UTF-16 does not.
 */
bool IsTextFile(const QString& path);

/**
 * The first line of the file (trimmed) that is neither empty nor a ruler (a run of a few repeated
 * characters, such as 22 or more dashes). The file is read as every text file is: a byte-order
 * mark names the encoding, else the whole file decides between UTF-8 and code page 932. When the
 * file ends first, the last line examined; "" for a missing or unreadable file.
 */
QString ReadTopLine(const QString& path);

/** The ruler test of ReadTopLine on one trimmed line. */
bool IsRulerLine(const QString& line);
