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
#include <vector>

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

/** The lock attempt a test put in the system's place; none outside tests. */
const std::function<ELock(int fd)>* LockAttempt = nullptr;

ELock TryLock(int fd)
{
    if (LockAttempt) return (*LockAttempt)(fd);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return ELock::Taken;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? ELock::Held : ELock::Failed;
    }
}

TInstanceStart BecomeFirst(TInstancePlaces& places, const QByteArray& name, std::vector<TFd>& locks)
{
    TInstanceStart start;
    start.Instance = std::make_unique<TSingleInstance>();
    for (TFd& lock : locks) start.Instance->HoldLock(std::move(lock));
    // Listening in every place that holds a lock of this instance's: a later start reaches it at
    // whichever it finds held, even one where another place now fails or did not pass before.
    // Without listening the program still runs as the one first instance; later starts then say
    // that it does not respond instead of starting a second one.
    for (TOpenPlace& place : places.Open) {
        if (!start.Instance->Listen(std::move(place.Folder), name))
            qWarning("Mindtessel2: cannot listen in %s: %s", place.Path.constData(), qPrintable(qt_error_string(errno)));
    }
    return start;
}

/** Lets go of the locks taken so far in a round that found another's. */
void LetGo(std::vector<TFd>& locks, size_t taken)
{
    for (size_t i = 0; i < taken; ++i) ::flock(locks[i].Get(), LOCK_UN);
}

} // namespace

TLockAttemptOverride::TLockAttemptOverride(std::function<ELock(int fd)> attempt) : mAttempt(std::move(attempt))
{
    LockAttempt = &mAttempt;
}

TLockAttemptOverride::~TLockAttemptOverride() { LockAttempt = nullptr; }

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
    const QByteArray name = QFile::encodeName(SingleInstanceName(session));
    TInstancePlaces places = FindInstancePlaces(session, name);
    if (places.Open.empty()) return Ended(EInstanceStart::FolderRefused, NoSafePlaceMessage(places.PassedOver));
    const QByteArray lockName = name + ".lock";
    auto lockRefused = [&](const TOpenPlace& place) {
        const int error = errno;
        return Ended(EInstanceStart::FolderRefused, LockFileMessage(place.Path + '/' + lockName, error));
    };
    std::vector<TFd> locks;
    for (const TOpenPlace& place : places.Open) {
        locks.push_back(OpenLockFile(place.Folder.Fd.Get(), lockName));
        if (!locks.back().Valid()) return lockRefused(place);
    }

    int broken = 0;
    QDeadlineTimer connectBy(waits.ConnectMs);
    for (;;) {
        // The first becomes first only holding the lock of every place that passes, taken in the
        // fixed order: an instance that runs in any of them, wherever it settled, is found. Tried
        // again each round: a holder that ended before listening leaves its locks free.
        size_t held = 0;
        while (held < locks.size()) {
            const ELock lock = TryLock(locks[held].Get());
            if (lock == ELock::Held) break;
            if (lock == ELock::Taken) {
                ++held;
                continue;
            }
            // Where no lock can be taken (a file system without locks) no instance holds one:
            // the place is passed over, unless it was the last.
            if (locks.size() == 1) return lockRefused(places.Open[held]);
            locks.erase(locks.begin() + qsizetype(held));
            places.Open.erase(places.Open.begin() + qsizetype(held));
        }
        if (held == locks.size()) return BecomeFirst(places, name, locks);
        // Not kept while handing over: the running instance may take its time answering, and
        // other starts are to find it meanwhile.
        LetGo(locks, held);
        if (!FitsOneHandOver(commandLine))
            return Ended(EInstanceStart::CommandLineTooLong,
                         QStringLiteral("コマンドラインが長すぎるため、既に起動しているMindtessel2に渡せません。"
                                        "一度に開く文書の数を減らしてください。"));

        const TFd fd = ConnectToOwnSocket(places.Open[held].Folder, name, connectBy);
        if (fd.Valid()) {
            switch (HandOverOn(fd.Get(), commandLine, waits)) {
            case EHandOver::Answered: return Ended(EInstanceStart::HandedOver, QString());
            case EHandOver::Unreachable:
            case EHandOver::NotResponding: return Ended(EInstanceStart::NotResponding, NotRespondingMessage());
            case EHandOver::BrokenOff:
                // The running instance went, or is going: the locks tell who comes next.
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
