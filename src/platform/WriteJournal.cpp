#include "WriteJournal.h"

#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/** Writes all of data to fd; 0, or the error. */
int WriteAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size_t(size));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return put < 0 ? errno : EIO;
        data += put;
        size -= put;
    }
    return 0;
}

/**
 * Copies the file from into a new file to, with from's permissions; to is made only when no
 * file has that name (EEXIST then). 0, or the error; a copy that failed part-way is removed.
 */
int CopyToNewFile(const QByteArray& from, const QByteArray& to)
{
    // Not blocking: a pipe put in the file's place meanwhile must not hold the program.
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return errno;
    struct stat status {};
    const bool known = ::fstat(in, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        const int failure = known ? EINVAL : errno;
        ::close(in);
        return failure;
    }
    // Readable by the owner only until it holds everything and gets from's permissions.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int failure = errno;
        ::close(in);
        return failure;
    }
    int failure = 0;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failure = errno;
        if (got <= 0 || (failure = WriteAll(out, buffer, got)) != 0) break;
    }
    if (!failure && ::fchmod(out, status.st_mode & 07777) != 0) failure = errno;
    if (::close(out) != 0 && !failure) failure = errno;
    ::close(in);
    if (failure) ::unlink(to.constData());
    return failure;
}

/** Keeps a copy of target beside it under a name no file has; its path, or empty with the reason in error. */
QString KeepBeside(const QString& target, QString* error)
{
    if (!QFileInfo(target).isFile()) {
        if (error) *error = QStringLiteral("通常のファイルではないため書き込みません: %1").arg(target);
        return QString();
    }
    int failure = EEXIST;
    QString name;
    for (int n = 1; n < 100 && failure == EEXIST; ++n) {
        name = target + QStringLiteral(".bak") + (n > 1 ? QString::number(n) : QString());
        failure = CopyToNewFile(QFile::encodeName(target), QFile::encodeName(name));
    }
    if (!failure) return name;
    if (error) *error = QStringLiteral("元の内容を %1 に残せないため書き込みません: %2 (%3)").arg(name, target, qt_error_string(failure));
    return QString();
}

} // namespace

TFileRead ReadFileIfThere(const QString& path)
{
    TFileRead read;
    QFile file(path);
    read.Exists = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    // Only a file's bytes: opening a pipe would wait for a writer, a device never end.
    if (!read.Exists || !QFileInfo(path).isFile()) return read;
    if (!file.open(QIODevice::ReadOnly)) return read;
    read.Bytes = file.readAll();
    read.Readable = file.error() == QFileDevice::NoError;
    return read;
}

QString NotRestoredText(const QList<TNotRestored>& files)
{
    QStringList lines;
    for (const TNotRestored& file : files) {
        lines << QStringLiteral("元に戻せなかったファイル: %1 (%2)").arg(file.Path, file.Reason);
        if (!file.Kept.isEmpty()) lines << QStringLiteral("  元の内容はこちらに残っています: %1").arg(file.Kept);
    }
    return lines.join(QLatin1Char('\n'));
}

TWriteJournal::~TWriteJournal()
{
    for (const TWritten& written : mWritten)
        if (!written.Kept.isEmpty()) QFile::remove(written.Kept);
}

bool TWriteJournal::Write(const QString& path, const QByteArray& bytes, QString* error)
{
    // Folders are made one by one and noted, so that a rollback leaves none behind.
    QStringList missing;
    for (QFileInfo dir(QFileInfo(path).absolutePath()); !dir.exists() && !dir.isRoot(); dir.setFile(dir.absolutePath()))
        missing.prepend(dir.absoluteFilePath());
    for (const QString& dir : missing) {
        if (::mkdir(QFile::encodeName(dir).constData(), 0777) == 0) {
            mMadeDirs.append(dir);
        } else if (errno != EEXIST) { // made meanwhile by someone else: theirs, and there
            if (error) *error = QStringLiteral("フォルダを作成できません: %1 (%2)").arg(dir, qt_error_string(errno));
            return false;
        }
    }
    TWritten written{path, AtomicWriteTarget(path), QString()};
    const QFileInfo target(written.Target);
    // A folder in the file's place is no content to keep: the write fails on it.
    if ((target.exists() || target.isSymLink()) && !target.isDir()) {
        written.Kept = KeepBeside(written.Target, error);
        if (written.Kept.isEmpty()) return false;
    }
    if (!WriteFileAtomically(path, bytes, error)) {
        if (!written.Kept.isEmpty()) QFile::remove(written.Kept);
        return false;
    }
    mWritten.push_back(std::move(written));
    return true;
}

QList<TNotRestored> TWriteJournal::Rollback()
{
    QList<TNotRestored> notRestored;
    for (auto it = mWritten.rbegin(); it != mWritten.rend(); ++it) {
        const QByteArray target = QFile::encodeName(it->Target), kept = QFile::encodeName(it->Kept);
        // The kept copy goes back in one step; a file that was not there goes, unless it is a folder now.
        const bool restored = it->Kept.isEmpty() ? ::unlink(target.constData()) == 0 || errno == ENOENT
                                                 : ::rename(kept.constData(), target.constData()) == 0;
        if (!restored) {
            const int failure = errno;
            notRestored.append({it->Path, it->Kept, qt_error_string(failure)});
        }
    }
    mWritten.clear();
    // The last made first; a folder goes only when it is empty.
    for (auto dir = mMadeDirs.crbegin(); dir != mMadeDirs.crend(); ++dir) ::rmdir(QFile::encodeName(*dir).constData());
    mMadeDirs.clear();
    return notRestored;
}
