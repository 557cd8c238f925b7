#include "SingleInstanceStart.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QtGlobal>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/** Pause between attempts while the lock's holder is not yet listening, or its queue is full. */
constexpr int RetryPauseMs = 10;
/**
 * Connections that may end before the answer (the running instance closing meanwhile) before the
 * start gives up; each one is followed by a fresh wait to connect.
 */
constexpr int MaxBrokenHandOvers = 3;

TInstanceStart Ended(EInstanceStart outcome, QString message) { return {outcome, std::move(message), nullptr}; }

/** The lock file in the folder, opened without following a link, and only when it is a plain file of this user. */
TFd OpenLockFile(int folder, const QByteArray& name)
{
    TFd fd(::openat(folder, name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
    struct stat status {};
    if (!fd.Valid()) return fd;
    if (::fstat(fd.Get(), &status) != 0) {
        fd.Reset();
    } else if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        fd.Reset();
        errno = S_ISREG(status.st_mode) ? EPERM : EINVAL;
    }
    return fd;
}

enum class ELock { Taken, Held, Failed };

ELock TryLock(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return ELock::Taken;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? ELock::Held : ELock::Failed;
    }
}

TInstanceStart BecomeFirst(TFd folder, const QByteArray& path, const QByteArray& name, TFd lock)
{
    TInstanceStart start;
    start.Instance = std::make_unique<TSingleInstance>();
    // Without listening the program still runs as the one first instance; later starts then
    // say that it does not respond instead of starting a second one.
    if (!start.Instance->Listen(std::move(folder), name, std::move(lock)))
        qWarning("Mindtessel2: cannot listen at %s: %s", path.constData(), qPrintable(qt_error_string(errno)));
    return start;
}

} // namespace

QString NotRespondingMessage()
{
    return QStringLiteral("既に起動しているMindtessel2が応答しません。\nしばらく待ってから、もう一度開いてください。");
}

QString LockFileMessage(const QByteArray& path, int error)
{
    const QString reason = error == EPERM    ? QStringLiteral("自分のファイルではありません")
                           : error == EINVAL ? QStringLiteral("普通のファイルではありません")
                           : error == ELOOP  ? QStringLiteral("シンボリックリンクです")
                                             : qt_error_string(error);
    return QStringLiteral("起動中のMindtessel2を見つけるためのロックファイル「%1」を使えないため、起動できません（%2）。\n\n"
                          "このファイルを消してから、もう一度起動してください。")
        .arg(QFile::decodeName(path), reason);
}

TInstanceStart StartSingleInstance(const TSessionEnvironment& session, const QString& commandLine,
                                   const TInstanceWaits& waits)
{
    TInstancePlace place = FindInstancePlace(session);
    if (!place.Folder.Valid()) return Ended(EInstanceStart::FolderRefused, NoSafePlaceMessage(place.PassedOver));
    const int folder = place.Folder.Get();
    const QByteArray name = QFile::encodeName(SingleInstanceName(session));
    const QByteArray lockName = name + ".lock";
    auto lockRefused = [&] {
        const int error = errno;
        return Ended(EInstanceStart::FolderRefused, LockFileMessage(place.Path + '/' + lockName, error));
    };
    TFd lock = OpenLockFile(folder, lockName);
    if (!lock.Valid()) return lockRefused();

    int broken = 0;
    QDeadlineTimer connectBy(waits.ConnectMs);
    for (;;) {
        // Tried again each time: a holder that ended before listening leaves the lock free.
        switch (TryLock(lock.Get())) {
        case ELock::Taken: return BecomeFirst(std::move(place.Folder), place.Path + '/' + name, name, std::move(lock));
        case ELock::Failed: return lockRefused();
        case ELock::Held: break;
        }
        if (!FitsOneHandOver(commandLine))
            return Ended(EInstanceStart::CommandLineTooLong,
                         QStringLiteral("コマンドラインが長すぎるため、既に起動しているMindtessel2に渡せません。"
                                        "一度に開く文書の数を減らしてください。"));

        const TFd fd = ConnectToOwnSocket(folder, name, connectBy);
        if (fd.Valid()) {
            switch (HandOverOn(fd.Get(), commandLine, waits)) {
            case EHandOver::Answered: return Ended(EInstanceStart::HandedOver, QString());
            case EHandOver::Unreachable:
            case EHandOver::NotResponding: return Ended(EInstanceStart::NotResponding, NotRespondingMessage());
            case EHandOver::BrokenOff:
                // The running instance went, or is going: the lock tells who comes next.
                if (++broken >= MaxBrokenHandOvers) return Ended(EInstanceStart::NotResponding, NotRespondingMessage());
                connectBy = QDeadlineTimer(waits.ConnectMs);
                continue;
            }
        }
        if (connectBy.hasExpired()) return Ended(EInstanceStart::NotResponding, NotRespondingMessage());
        QThread::msleep(RetryPauseMs);
    }
}

int ExitCodeWithoutRunning(EInstanceStart outcome)
{
    switch (outcome) {
    case EInstanceStart::HandedOver: return HandedOverExitCode;
    case EInstanceStart::FolderRefused: return RefusedExitCode;
    case EInstanceStart::First:
    case EInstanceStart::NotResponding:
    case EInstanceStart::CommandLineTooLong: break;
    }
    return HandOverFailedExitCode;
}
