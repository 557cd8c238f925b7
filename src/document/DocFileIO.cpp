#include "DocFileIO.h"

#include "Errors.h"
#include "Fragset.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

std::function<void(qsizetype)> ReadFaultHook;

// Sets the modification time (access time untouched); failures are silent.
void SetModificationTime(const QString& path, qint64 secsSinceEpoch)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(secsSinceEpoch);
    times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

} // namespace

void SetReadFaultHook(std::function<void(qsizetype)> hook) { ReadFaultHook = std::move(hook); }

void CheckReadFault(qsizetype line)
{
    if (ReadFaultHook) ReadFaultHook(line);
}

bool WriteFileSafely(const QString& path, const QByteArray& bytes, bool keepDate, QString& error)
{
    return WriteFileSafely(path, [&bytes](TAtomicFileOut& out) { return out.Write(bytes); }, keepDate, error);
}

bool WriteFileSafely(const QString& path, const TFileContent& content, bool keepDate, QString& error)
{
    // The link is kept and its target replaced.
    const QString target = AtomicWriteTarget(path);
    const QFileInfo before(target);
    const bool existed = before.exists();
    // Root could write over it, but the user marked it read-only.
    if (existed && IsFileReadOnly(target)) {
        error = WriteFailureText(target, QStringLiteral("読み取り専用のファイルです"));
        return false;
    }
    const QDateTime oldTime = existed ? before.lastModified() : QDateTime();
    if (!WriteFileAtomically(target, content, &error)) return false;
    if (keepDate && existed) {
        // Two-second precision, as a DOS date-time keeps it.
        qint64 secs = oldTime.toSecsSinceEpoch();
        secs -= ((secs % 2) + 2) % 2;
        SetModificationTime(target, secs);
    }
    return true;
}

QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw EMindtesError(path + QStringLiteral(": ") + file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw EMindtesError(path + QStringLiteral(": ") + file.errorString());
    return bytes;
}

TFileTextPieces::TFileTextPieces(const QString& path, qsizetype blockSize)
    : mFile(std::make_unique<QFile>(path)), mBlockSize(std::max<qsizetype>(1, blockSize))
{
    // Unbuffered: the blocks go straight into mBytes.
    if (!mFile->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EMindtesError(path + QStringLiteral(": ") + mFile->errorString());
}

TFileTextPieces::~TFileTextPieces() = default;

bool TFileTextPieces::ReadBlock()
{
    if (mAtEnd) return false;
    const qsizetype kept = mBytes.size();
    mBytes.resize(kept + mBlockSize);
    const qint64 got = mFile->read(mBytes.data() + kept, mBlockSize);
    if (got < 0) throw EMindtesError(mFile->fileName() + QStringLiteral(": ") + mFile->errorString());
    mBytes.resize(kept + static_cast<qsizetype>(got));
    if (got == 0) mAtEnd = true;
    return got > 0;
}

qsizetype TFileTextPieces::LastLineEnd()
{
    if (mAtEnd) return mBytes.size();
    const bool utf16 = mEncoding == TextEncoding::Utf16LE || mEncoding == TextEncoding::Utf16BE;
    const qsizetype unit = utf16 ? 2 : 1;
    const qsizetype units = mBytes.size() / unit;
    const auto* data = reinterpret_cast<const uchar*>(mBytes.constData());
    const auto at = [&](qsizetype i) -> char16_t {
        if (!utf16) return data[i];
        const uchar a = data[2 * i], b = data[2 * i + 1];
        return mEncoding == TextEncoding::Utf16LE ? char16_t(a | b << 8) : char16_t(a << 8 | b);
    };
    // A CR ends a line only once the unit after it is known not to be LF. In UTF-16 an LF too
    // waits for a whole unit after it: a last odd byte must be decoded with the unit before it,
    // as the whole file's decoding turns it into U+FFFD where a byte alone gives nothing.
    for (qsizetype i = units - 1; i >= mSearched; --i) {
        const char16_t c = at(i);
        const bool followed = i + 1 < units;
        if (c == u'\n' && (followed || !utf16)) return (i + 1) * unit;
        if (c == u'\r' && followed && at(i + 1) != u'\n') return (i + 1) * unit;
    }
    // Only the last unit, a CR perhaps, needs looking at again after the next block.
    mSearched = std::max<qsizetype>(0, units - 1);
    return 0;
}

bool TFileTextPieces::Next(QString& text)
{
    text.clear();
    if (!mStarted) {
        // The byte-order mark decides the encoding, as in DecodeText; without one, the whole file.
        while (mBytes.size() < 3 && ReadBlock()) {
        }
        qsizetype mark = 0;
        mEncoding = EncodingOfText(mBytes, mark);
        if (mark == 0 && !mAtEnd) mEncoding = EncodingWithoutMark(CheckRestOfFile(*mFile, mBytes, mBlockSize));
        mBytes.remove(0, mark);
        mStarted = true;
    }
    for (;;) {
        if (const qsizetype end = LastLineEnd(); end > 0) {
            text = DecodeWith(QByteArrayView(mBytes).first(end), mEncoding);
            mBytes.remove(0, end);
            mSearched = 0;
            return true;
        }
        if (mAtEnd) return false;
        ReadBlock();
    }
}
