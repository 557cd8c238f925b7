#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;

/** The encodings that text files and link targets are read in. */
enum class TextEncoding { Utf8, Utf16LE, Utf16BE, CP932, EucJP, Iso2022JP };

// Code pages CP932, EUC-JP and ISO-2022-JP go through the system's converters (iconv). Where the
// system lacks one, decoding and encoding in that code page raise EMindtesError rather than give
// an empty text that a caller could take for an empty file.

/**
 * Decodes the bytes of a text file: a byte-order mark selects UTF-8 or UTF-16 LE/BE (and is
 * dropped); without one EncodingWithoutMark decides between UTF-8 and code page 932.
 */
QString DecodeText(QByteArrayView bytes);
/** True when the bytes start with a UTF-8 or UTF-16 byte-order mark. */
bool HasByteOrderMark(const QByteArray& bytes);
/**
 * The encoding a byte-order mark at the start of bytes names, with the mark's length; false
 * (and nothing set) when they start with none.
 */
bool EncodingOfMark(QByteArrayView bytes, TextEncoding& encoding, qsizetype& markLength);
/**
 * The encoding DecodeText reads the bytes of a text file in: the one a byte-order mark names,
 * whose length goes to markLength, else the one EncodingWithoutMark gives for all the bytes
 * (markLength 0).
 */
TextEncoding EncodingOfText(QByteArrayView bytes, qsizetype& markLength);

/**
 * Whether bytes are UTF-8, checked a block at a time, so that a file read in pieces is judged
 * whole: a sequence may run from one block into the next. Overlong forms, surrogates and codes
 * above U+10FFFF are not UTF-8.
 */
class TUtf8Check {
public:
    /** Checks the next bytes, which follow those fed before. */
    void Feed(QByteArrayView bytes);
    /** False from the first byte that UTF-8 does not allow where it stands. */
    bool Valid() const { return !mBroken; }
    /** True when the bytes fed so far end inside a sequence. */
    bool EndsInside() const { return mNeed > 0; }

private:
    int mNeed = 0;       // continuation bytes still due
    uchar mLow = 0x80;   // range of the next continuation byte
    uchar mHigh = 0xBF;
    bool mBroken = false;
};

/**
 * The one rule for text without a byte-order mark, decided once over all its bytes (fed to
 * check): UTF-8 when they are UTF-8 throughout, as Linux programs write text, else code page 932,
 * as existing files from Windows are written. ASCII reads the same in both. cut: the bytes are
 * only the start of a longer text, so a sequence left open at their end does not count against
 * UTF-8.
 */
TextEncoding EncodingWithoutMark(const TUtf8Check& check, bool cut = false);
/**
 * The UTF-8 check of a whole file read a piece at a time, without holding it: held is what has
 * been read from its start and is still in hand (all of it, or at least everything that is not
 * ASCII); the rest is read in blocks of blockSize and checked, up to the first byte that is not
 * UTF-8, and then the file is put back where it was. Raises EMindtesError when reading fails.
 */
TUtf8Check CheckRestOfFile(QFileDevice& file, QByteArrayView held, qsizetype blockSize);
/**
 * Decodes bytes that carry no byte-order mark by EncodingWithoutMark. cut: as there; a sequence
 * the cut left open is dropped.
 */
QString DecodeWithoutMark(QByteArrayView bytes, bool cut = false);
/** The length of the UTF-8 bytes without a sequence left open at their end. */
qsizetype CompleteUtf8Length(QByteArrayView bytes);

/** Decodes in the given encoding, every character kept (a leading U+FEFF too); bytes that do not convert become U+FFFD. */
QString DecodeWith(QByteArrayView bytes, TextEncoding encoding);
/**
 * Encodes in the given encoding; characters without a code become "?". unencodable, when given,
 * receives the number of characters so replaced (a surrogate pair counts once).
 */
QByteArray EncodeWith(const QString& text, TextEncoding encoding, qsizetype* unencodable = nullptr);
/** UTF-8 with its byte-order mark, as settings files and documents are written. */
QByteArray EncodeUtf8WithBom(const QString& text);
/**
 * Test seam: opens the encoding's converter under another name, so that a name the system does
 * not know stands for a system without that converter. An empty name restores the real one.
 */
void OverrideConverterName(TextEncoding encoding, const QByteArray& name);
