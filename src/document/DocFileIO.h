#pragma once

// The file step of the document reader and writer: reading a file whole or piece by piece, and
// the atomic write.
// The reader carries a small fault seam so that tests can break a read part-way.

#include "AtomicFile.h"
#include "CodePage.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QFile;

/**
 * Writes bytes to path with WriteFileAtomically: a temporary file in the same folder is renamed
 * over the old file only when everything was written, so a failed write leaves the old file.
 * A symbolic link is followed: the target is replaced and the link stays. A target that is
 * read-only (owner write bit clear) is refused. keepDate: a file that existed keeps its
 * modification time at two-second precision. False with a reason in error on failure.
 */
bool WriteFileSafely(const QString& path, const QByteArray& bytes, bool keepDate, QString& error);
/** WriteFileSafely with the content written a piece at a time. */
bool WriteFileSafely(const QString& path, const TFileContent& content, bool keepDate, QString& error);

/** The whole content of the file; raises EMindtesError when it cannot be opened or read. */
QByteArray ReadWholeFile(const QString& path);

/**
 * The text of a file, read and decoded a piece at a time: each piece ends with a line break
 * (the last one where the file ends), so no line is cut, and the pieces together are what
 * DecodeText makes of the whole file: a file without a byte-order mark is checked whole before
 * its first piece, so its encoding is decided once. Only one piece and the bytes it comes from are held at
 * once, so a large document is never in memory twice while it is read.
 */
class TFileTextPieces {
public:
    /** Bytes read from the file at a time, unless a test asks for smaller blocks. */
    static constexpr qsizetype DefaultBlockSize = 256 * 1024;

    /** Opens the file; raises EMindtesError when it cannot be opened. */
    explicit TFileTextPieces(const QString& path, qsizetype blockSize = DefaultBlockSize);
    ~TFileTextPieces();
    TFileTextPieces(const TFileTextPieces&) = delete;
    TFileTextPieces& operator=(const TFileTextPieces&) = delete;

    /** The next piece into text; false at the end of the file. Raises EMindtesError when reading fails. */
    bool Next(QString& text);

private:
    /** Reads the next block behind the bytes kept; false at the end of the file. */
    bool ReadBlock();
    /** Where the last line of mBytes that is known to be whole ends (after its break); 0 when none. */
    qsizetype LastLineEnd();

    std::unique_ptr<QFile> mFile;
    qsizetype mBlockSize;
    QByteArray mBytes;          // read and not yet decoded, the byte-order mark taken off
    qsizetype mSearched = 0;    // mBytes before this hold no line end (LastLineEnd looks behind it only)
    bool mStarted = false;      // the encoding is known
    bool mAtEnd = false;        // the whole file has been read
    TextEncoding mEncoding = TextEncoding::CP932;
};

/**
 * Test seam of the document reader: called before each line is handled with its index; it may
 * throw to stop the read there, as a failing disk would. An empty function removes it.
 */
void SetReadFaultHook(std::function<void(qsizetype line)> hook);
/** The reader's call of the seam. */
void CheckReadFault(qsizetype line);
