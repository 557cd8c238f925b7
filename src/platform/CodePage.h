#pragma once

#include <QByteArray>
#include <QString>

/** The encodings that text files and link targets are read in. */
enum class TextEncoding { Utf8, Utf16LE, Utf16BE, CP932, EucJP, Iso2022JP };

// Code pages CP932, EUC-JP and ISO-2022-JP go through the system's converters (iconv). Where the
// system lacks one, decoding and encoding in that code page raise EMindtesError rather than give
// an empty text that a caller could take for an empty file.

/**
 * Decodes the bytes of a text file: a byte-order mark selects UTF-8 or UTF-16 LE/BE (and is
 * dropped); without one the system code page (CP932, Windows-31J) applies.
 */
QString DecodeText(QByteArrayView bytes);
/** True when the bytes start with a UTF-8 or UTF-16 byte-order mark. */
bool HasByteOrderMark(const QByteArray& bytes);
/**
 * The encoding DecodeText reads the bytes of a text file in: the one a byte-order mark names,
 * whose length goes to markLength, else CP932 (markLength 0).
 */
TextEncoding EncodingOfText(QByteArrayView bytes, qsizetype& markLength);
/** Decodes in the given encoding, every character kept (a leading U+FEFF too); bytes that do not convert become U+FFFD. */
QString DecodeWith(QByteArrayView bytes, TextEncoding encoding);
/** Encodes in the given encoding; characters without a code become "?". */
QByteArray EncodeWith(const QString& text, TextEncoding encoding);
/** UTF-8 with its byte-order mark, as settings files and documents are written. */
QByteArray EncodeUtf8WithBom(const QString& text);
/**
 * Test seam: opens the encoding's converter under another name, so that a name the system does
 * not know stands for a system without that converter. An empty name restores the real one.
 */
void OverrideConverterName(TextEncoding encoding, const QByteArray& name);
