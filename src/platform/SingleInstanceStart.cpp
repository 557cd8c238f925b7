#include "SingleInstanceStart.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QtGlobal>
#include <cerrno>
#include <optional>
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

/**
 * The lock file in the folder, opened without following a link, and only when it is a plain file
 * of this user. On a file system that takes no writing (mounted read-only), one made before is
 * opened for reading: a lock needs no more.
 */
TFd OpenLockFile(int folder, const QByteArray& name)
{
    constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    TFd fd(::openat(folder, name.constData(), O_RDWR | O_CREAT | flags, 0600));
    if (!fd.Valid() && (errno == EROFS || errno == EACCES)) {
        const int refusal = errno;
        fd = TFd(::openat(folder, name.constData(), O_RDONLY | flags));
        // None made before: why it could not be made.
        if (!fd.Valid() && errno == ENOENT) errno = refusal;
    }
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

TInstanceStart BecomeFirst(TInstancePlaces& places, std::vector<TFd>& locks)
{
    TInstanceStart start;
    start.Instance = std::make_unique<TSingleInstance>();
    for (TFd& lock : locks) start.Instance->HoldLock(std::move(lock));
    // Listening in every place that holds a lock of this instance's: a later start reaches it at
    // whichever it finds held, even one where another place now fails or did not pass before.
    // Without listening the program still runs as the one first instance; later starts then say
    // that it does not respond instead of starting a second one.
    for (TOpenPlace& place : places.Open) {
        if (!start.Instance->Listen(std::move(place.Folder), place.Name))
            qWarning("Mindtessel2: cannot listen in %s: %s", place.Path.constData(), qPrintable(qt_error_string(errno)));
    }
    return start;
}

/**
 * A connection to the running instance through the first place, from first (whose lock is held)
 * on, that is held too and takes it: nobody may listen in one it holds (a read-only folder, a
 * socket file taken away) while it listens in the next. Invalid when none takes it (yet).
 */
TFd ConnectToHolder(const TInstancePlaces& places, const std::vector<TFd>& locks, size_t first, QDeadlineTimer deadline)
{
    for (size_t i = first; i < locks.size(); ++i) {
        if (i > first) {
            const ELock lock = TryLock(locks[i].Get());
            if (lock == ELock::Taken) ::flock(locks[i].Get(), LOCK_UN);
            if (lock != ELock::Held) continue;
        }
        TFd fd = ConnectToOwnSocket(places.Open[i].Folder, places.Open[i].Name, deadline);
        if (fd.Valid()) return fd;
    }
    return TFd();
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
    const QString cannot = QStringLiteral("起動中のMindtessel2を見つけるためのロックファイル「%1」を使えないため、起動できません（%2）。")
                               .arg(QFile::decodeName(path), reason);
    // Something of the user's own stands at the lock's name: taking it away helps.
    if (error == EPERM || error == EINVAL || error == ELOOP || error == EISDIR)
        return cannot + QStringLiteral("\n\nこのファイルを消してから、もう一度起動してください。");
    // Otherwise its file system cannot hold it (full, read-only, without locks): another place helps.
    QStringList remedies;
    if (error == ENOSPC || error == EDQUOT) remedies.append(QStringLiteral("・ディスクの空きを増やす"));
    remedies.append(PlaceVariableRemedies(false));
    return cannot + QStringLiteral("\n\n次のどれかをしてから、もう一度起動してください。\n") + remedies.join(u'\n');
}

TInstanceStart StartSingleInstance(const TSessionEnvironment& session, const QString& commandLine,
                                   const TInstanceWaits& waits)
{
    TInstancePlaces places = FindInstancePlaces(session);
    if (places.Open.empty()) return Ended(EInstanceStart::FolderRefused, NoSafePlaceMessage(places.PassedOver));
    std::vector<TFd> locks;
    // A place whose lock file cannot be used (its file system full, read-only or without locks,
    // or something else at its name) holds no instance's lock either: it is passed over, unless no
    // other place is left, and then the start is refused saying why.
    const auto passOver = [&](size_t index) -> std::optional<TInstanceStart> {
        const int error = errno;
        const TOpenPlace& place = places.Open[index];
        if (places.Open.size() == 1)
            return Ended(EInstanceStart::FolderRefused, LockFileMessage(place.Path + '/' + place.Name + ".lock", error));
        places.Open.erase(places.Open.begin() + qsizetype(index));
        if (index < locks.size()) locks.erase(locks.begin() + qsizetype(index));
        return std::nullopt;
    };
    for (size_t i = 0; i < places.Open.size();) {
        TFd lock = OpenLockFile(places.Open[i].Folder.Fd.Get(), places.Open[i].Name + ".lock");
        if (lock.Valid()) {
            locks.push_back(std::move(lock));
            ++i;
        } else if (std::optional<TInstanceStart> refused = passOver(i)) {
            return std::move(*refused);
        }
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
            if (std::optional<TInstanceStart> refused = passOver(held)) return std::move(*refused);
        }
        if (held == locks.size()) return BecomeFirst(places, locks);
        // Not kept while handing over: the running instance may take its time answering, and
        // other starts are to find it meanwhile.
        LetGo(locks, held);
        if (!FitsOneHandOver(commandLine))
            return Ended(EInstanceStart::CommandLineTooLong,
                         QStringLiteral("コマンドラインが長すぎるため、既に起動しているMindtessel2に渡せません。"
                                        "一度に開く文書の数を減らしてください。"));

        const TFd fd = ConnectToHolder(places, locks, held, connectBy);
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
