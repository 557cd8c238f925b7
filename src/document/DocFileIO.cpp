#include "DocFileIO.h"

#include "Errors.h"
#include "Fragset.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

std::function<bool()> WriteFaultHook;
std::function<void(qsizetype)> ReadFaultHook;

// The final target of a path: symbolic links followed, so a link is kept and its target replaced.
QString ResolveLinks(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 64 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
    return info.filePath();
}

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

void SetWriteFaultHook(std::function<bool()> hook) { WriteFaultHook = std::move(hook); }
void SetReadFaultHook(std::function<void(qsizetype)> hook) { ReadFaultHook = std::move(hook); }

void CheckReadFault(qsizetype line)
{
    if (ReadFaultHook) ReadFaultHook(line);
}

bool WriteFileSafely(const QString& path, const QByteArray& bytes, bool keepDate, QString& error)
{
    const QString target = ResolveLinks(path);
    const QFileInfo before(target);
    const bool existed = before.exists();
    if (existed && IsFileReadOnly(target)) {
        error = QStringLiteral("read-only file");
        return false;
    }
    const QDateTime oldTime = existed ? before.lastModified() : QDateTime();

    QSaveFile out(target);
    // Never fall back to writing in place: that is what would destroy the old file.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        error = out.errorString();
        return false;
    }
    const qsizetype half = bytes.size() / 2;
    bool ok = out.write(bytes.constData(), half) == half;
    if (ok && WriteFaultHook && !WriteFaultHook()) ok = false;
    ok = ok && out.write(bytes.constData() + half, bytes.size() - half) == bytes.size() - half;
    if (!ok) {
        error = out.errorString();
        out.cancelWriting();
        return false;
    }
    if (existed) out.setPermissions(before.permissions());
    if (!out.commit()) {
        error = out.errorString();
        return false;
    }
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
