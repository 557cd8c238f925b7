#pragma once

#include <QByteArray>
#include <QString>

/** The encodings that text files and link targets are read in. */
enum class TextEncoding { Utf8, Utf16LE, Utf16BE, CP932, EucJP, Iso2022JP };

/**
 * Decodes the bytes of a text file: a byte-order mark selects UTF-8 or UTF-16 LE/BE (and is
 * dropped); without one the system code page (CP932, Windows-31J) applies.
 */
QString DecodeText(const QByteArray& bytes);
/** True when the bytes start with a UTF-8 or UTF-16 byte-order mark. */
bool HasByteOrderMark(const QByteArray& bytes);
/** Decodes in the given encoding; bytes that do not convert become U+FFFD. */
QString DecodeWith(const QByteArray& bytes, TextEncoding encoding);
/** Encodes in the given encoding; characters without a code become "?". */
QByteArray EncodeWith(const QString& text, TextEncoding encoding);
/** UTF-8 with its byte-order mark, as settings files and documents are written. */
QByteArray EncodeUtf8WithBom(const QString& text);
