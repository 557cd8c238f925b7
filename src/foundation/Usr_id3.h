#pragma once
// MP3 tags: the text fields of an ID3 version 1 tag and the first picture of an ID3 version 2 tag.
// The readers only read; every failure is a false result, never a message or an exception.

#include <QString>
#include <QStringList>

class QIODevice;
class TBitmap;

/**
 * Reads the ID3v1 block at the end of the file into five "key=value" lines, in this order:
 * "TrackName=", "ArtistName=", "AlbumName=", "Year=", "Comment=". The text is read in code
 * page 932. The list is cleared first and stays empty on a false result.
 */
bool ReadId3v1Tags(const QString& fileName, QStringList& list);

/**
 * Reads and checks the ID3v2 header at the stream's position. tagEnd receives the offset of the
 * first byte after the tag and version the major version (both set before the version is checked).
 * On true the stream stands at the first frame, after any extended header.
 */
bool ReadId3v2Header(QIODevice& stream, qint64& tagEnd, int& version);

/**
 * Decodes the first picture frame ("APIC", or "PIC" in version 2.2) of the file's ID3v2 tag, when
 * it is a JPEG or PNG, into bitmap (24-bit BGR). True when the bitmap holds a picture afterwards.
 */
bool LoadId3Picture(const QString& fileName, TBitmap& bitmap);
