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

TInstanceStart Refused(const TInstanceFolder& folder) { return Ended(EInstanceStart::FolderRefused, FolderFaultMessage(folder)); }

/** The lock file, opened without following a link, and only when it is a plain file of this user. */
TFd OpenLockFile(const QByteArray& path)
{
    TFd fd(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
    struct stat status {};
    if (fd.Valid() && (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())) {
        fd.Reset();
        errno = EPERM;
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

TInstanceStart BecomeFirst(const QByteArray& socketPath, TFd lock)
{
    TInstanceStart start;
    start.Instance = std::make_unique<TSingleInstance>();
    // Without listening the program still runs as the one first instance; later starts then
    // say that it does not respond instead of starting a second one.
    if (!start.Instance->Listen(socketPath, std::move(lock)))
        qWarning("Mindtessel2: cannot listen at %s: %s", socketPath.constData(), qPrintable(qt_error_string(errno)));
    return start;
}

} // namespace

QString NotRespondingMessage()
{
    return QStringLiteral("既に起動しているMindtessel2が応答しません。\nしばらく待ってから、もう一度開いてください。");
}

TInstanceStart StartSingleInstance(const TSessionEnvironment& session, const QString& commandLine,
                                   const TInstanceWaits& waits)
{
    TInstanceFolder folder = InstanceFolder(session);
    if (folder.Fault != EFolderFault::None) return Refused(folder);
    const QByteArray socketPath = folder.Path + '/' + QFile::encodeName(SingleInstanceName(session));
    if (!LocalAddress(socketPath)) return Refused({folder.Path, EFolderFault::Unreachable, ENAMETOOLONG});
    TFd lock = OpenLockFile(socketPath + ".lock");
    if (!lock.Valid()) return Refused({folder.Path, EFolderFault::Unreachable, errno});

    int broken = 0;
    QDeadlineTimer connectBy(waits.ConnectMs);
    for (;;) {
        // Tried again each time: a holder that ended before listening leaves the lock free.
        switch (TryLock(lock.Get())) {
        case ELock::Taken: return BecomeFirst(socketPath, std::move(lock));
        case ELock::Failed: return Refused({folder.Path, EFolderFault::Unreachable, errno});
        case ELock::Held: break;
        }
        if (!FitsOneHandOver(commandLine))
            return Ended(EInstanceStart::CommandLineTooLong,
                         QStringLiteral("コマンドラインが長すぎるため、既に起動しているMindtessel2に渡せません。"
                                        "一度に開く文書の数を減らしてください。"));
        folder = RecheckFolder(folder);
        if (folder.Fault != EFolderFault::None) return Refused(folder);

        const TFd fd = ConnectToOwnSocket(socketPath, connectBy);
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

int ExitCodeWithoutRunning(EInstanceStart outcome) { return outcome == EInstanceStart::FolderRefused ? 1 : -1; }
