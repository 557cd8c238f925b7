#include "WriteJournal.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names of this program's own beside a file: no user file has them, so none is ever in the way.
const QString KeptSuffix = QStringLiteral(".mindtessel2-kept");
const QString CopyingSuffix = QStringLiteral(".mindtessel2-keeping");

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
 * Copies the file from into a new file to, with from's permissions, on the disk when it returns;
 * to is made only when no file has that name (EEXIST then). 0, or the error; a copy that failed
 * part-way is removed.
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
    if (!failure && ::fsync(out) != 0) failure = errno;
    if (::close(out) != 0 && !failure) failure = errno;
    ::close(in);
    if (failure) ::unlink(to.constData());
    return failure;
}

/** Puts the names just given in folder on the disk, so they outlast a power loss; some file systems cannot, and stay as they are. */
void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

/** The file's name with its folder's links followed too: every spelling of one file gives one name. */
QString SameFileName(const QString& file)
{
    const QFileInfo info(file);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

/** Whether a regular file, not a link to one, stands at path. */
bool RegularFileAt(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

/** What keeping the content of a file found and did. */
struct TKeep {
    bool Ok = false;
    QString Kept;                  // the copy of what the file held; empty when it was not there
    bool Made = false;             // Kept was made now (else a crash left it)
    bool TemporaryRemoved = false; // a crash had left a temporary copy of ours beside the file, now gone
};

/**
 * Keeps what target holds beside it under its kept name, or takes up the kept copy an
 * interrupted attempt left there; with the reason in error when neither can be done.
 */
TKeep KeepBeside(const QString& target, const TWriteStepHook& afterStep, QString* error)
{
    TKeep keep;
    const QString kept = KeptCopyName(target), copying = target + CopyingSuffix;
    const QByteArray keptName = QFile::encodeName(kept), copyingName = QFile::encodeName(copying);
    // A temporary copy never goes back: a crash left it unfinished or never named it kept.
    keep.TemporaryRemoved = ::unlink(copyingName.constData()) == 0;
    const QFileInfo file(target);
    const bool there = file.exists() || file.isSymLink();
    if (there && !file.isFile()) {
        if (error) *error = QStringLiteral("通常のファイルではないため書き込みません: %1").arg(target);
        return keep;
    }
    struct stat status {};
    if (::lstat(keptName.constData(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            if (error) *error = QStringLiteral("元の内容を残す %1 がほかのものでふさがっているため書き込みません: %2").arg(kept, target);
            return keep;
        }
        // Renamed kept only once whole: what the file held before the interrupted attempt.
        keep.Ok = true;
        keep.Kept = kept;
        return keep;
    }
    if (!there) {
        keep.Ok = true;
        return keep;
    }
    int failure = CopyToNewFile(QFile::encodeName(target), copyingName);
    if (!failure && afterStep) afterStep(TWriteStep::Copying, target);
    if (!failure && ::rename(copyingName.constData(), keptName.constData()) != 0) {
        failure = errno;
        ::unlink(copyingName.constData());
    }
    if (failure) {
        if (error) *error = QStringLiteral("元の内容を %1 に残せないため書き込みません: %2 (%3)").arg(kept, target, qt_error_string(failure));
        return keep;
    }
    // The kept name is on the disk before the file is replaced.
    SyncFolder(file.absolutePath());
    if (afterStep) afterStep(TWriteStep::Kept, target);
    keep.Ok = keep.Made = true;
    keep.Kept = kept;
    return keep;
}

} // namespace

QString KeptCopyName(const QString& file) { return file + KeptSuffix; }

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

TWriteJournal::~TWriteJournal() { Stand(); }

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
    TWritten written{path, AtomicWriteTarget(path), QString(), QString()};
    written.Same = SameFileName(written.Target);
    // Written before in this attempt: its kept copy holds what it held before, and stays so.
    const bool again = std::any_of(mWritten.cbegin(), mWritten.cend(), [&written](const TWritten& w) { return w.Same == written.Same; });
    TKeep keep;
    keep.Ok = true;
    // A folder in the file's place is no content to keep: the write fails on it.
    if (!again && !QFileInfo(written.Target).isDir()) {
        keep = KeepBeside(written.Target, mAfterStep, error);
        if (keep.TemporaryRemoved) ++mCrashCopiesCleared;
        if (!keep.Ok) return false;
    }
    written.Kept = keep.Kept;
    written.TakenUp = !keep.Kept.isEmpty() && !keep.Made;
    // Noted at once: a copy of ours that a failed write cannot remove is still no crash's.
    if (keep.Made) mOwnCopies.append(written.Same);
    if (!WriteFileAtomically(path, bytes, error)) {
        // A copy left by a crash stays: it is still what the file held before that attempt.
        if (keep.Made) QFile::remove(written.Kept);
        return false;
    }
    if (mAfterStep) mAfterStep(TWriteStep::Written, written.Target);
    if (!again) mWritten.push_back(std::move(written));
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
        } else if (it->TakenUp) {
            ++mCrashCopiesCleared;
        }
    }
    mWritten.clear();
    // The last made first; a folder goes only when it is empty.
    for (auto dir = mMadeDirs.crbegin(); dir != mMadeDirs.crend(); ++dir) ::rmdir(QFile::encodeName(*dir).constData());
    mMadeDirs.clear();
    return notRestored;
}

void TWriteJournal::Stand()
{
    for (const TWritten& written : mWritten)
        if (!written.Kept.isEmpty() && QFile::remove(written.Kept) && written.TakenUp) ++mCrashCopiesCleared;
    mWritten.clear();
    mMadeDirs.clear();
}

bool TWriteJournal::CrashCopyBeside(const QString& path) const
{
    const QString target = AtomicWriteTarget(path);
    // A temporary copy of ours never outlives its write but in a crash.
    if (RegularFileAt(target + CopyingSuffix)) return true;
    return RegularFileAt(KeptCopyName(target)) && !mOwnCopies.contains(SameFileName(target));
}
