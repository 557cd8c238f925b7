#include "DocFileIO.h"

#include "AtomicFile.h"
#include "Errors.h"
#include "Fragset.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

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
    // Root could write over it, but the user marked it read-only.
    if (existed && IsFileReadOnly(target)) {
        error = QStringLiteral("%1 is read-only").arg(target);
        return false;
    }
    const QDateTime oldTime = existed ? before.lastModified() : QDateTime();
    if (!WriteFileAtomically(target, bytes, &error)) return false;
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
