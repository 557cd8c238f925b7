#pragma once

#include "SingleInstance.h"
#include "SingleInstanceSocket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>

#include <atomic>
#include <functional>
#include <latch>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

/**
 * A new Unix-domain stream socket (with the extra socket flags) bound to the socket file at path,
 * not yet listening; -1 when it could not be made or bound.
 */
inline int BindSocketFile(const QByteArray& path, int flags = 0)
{
    const std::optional<sockaddr_un> address = LocalAddress(path);
    if (!address) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | flags, 0);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

/**
 * Leaves a socket's name at path with nobody listening, as a crashed program does: a file-system
 * entry that is there, can be replaced by a rename, and cannot be opened for reading by any user,
 * root included (where chmod 000 would not stop root).
 */
inline bool MakeSocketFile(const QString& path)
{
    const int fd = BindSocketFile(QFile::encodeName(path));
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

/**
 * Runs this thread's event loop until done() holds, or a bound no healthy run comes near has
 * passed; whatever the loop waits for wakes it (a thread that changes what done() looks at posts
 * to the application, see WakeServer).
 */
inline void ServeUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer bound(60000);
    while (!done() && !bound.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

/** Wakes a thread that serves in ServeUntil. */
inline void WakeServer()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

/**
 * A second start spoken by hand on a thread of its own: connects to the socket file at path,
 * sends a whole hand-over, and then either reads the two replies, noting each as it comes, or
 * ends its receiving side as a start does that stops waiting (and stays until the first instance
 * closes the connection), or leaves at once. Ready once it has sent and, where it does, ended.
 */
class TManualSecondStart {
public:
    enum EEnd { KeepsWaiting, GivesUp, Leaves };

    TManualSecondStart(const QByteArray& path, const QString& commandLine, EEnd end = KeepsWaiting)
        : mFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)), mThread([=, this] { Run(path, commandLine, end); })
    {
    }
    /** Ends a wait that is still going on (a first instance that never answers), then the thread. */
    ~TManualSecondStart()
    {
        ::shutdown(mFd, SHUT_RDWR);
        mThread.join();
        ::close(mFd);
    }

    std::atomic<bool> Sent{false};
    std::atomic<bool> Confirmed{false};
    std::atomic<bool> Answered{false};
    std::atomic<bool> Finished{false};
    std::latch Ready{1};

private:
    void Run(const QByteArray& path, const QString& commandLine, EEnd end)
    {
        const TSocketName socket = SocketNameOf(path);
        const std::optional<sockaddr_un> address = socket.Folder.Address(socket.Name);
        if (address && ::connect(mFd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) {
            const QByteArray message = TSingleInstance::EncodeMessage(commandLine);
            Sent = ::send(mFd, message.constData(), size_t(message.size()), MSG_NOSIGNAL) == message.size();
            if (end == GivesUp) ::shutdown(mFd, SHUT_RD);
            if (end == Leaves) ::shutdown(mFd, SHUT_RDWR);
            Ready.count_down();
            WakeServer();
            if (end == KeepsWaiting) {
                Confirmed = ReadReply(HandOverReceived);
                WakeServer();
                Answered = Confirmed && ReadReply(HandOverAnswer);
            } else if (end == GivesUp) {
                // Until the first instance closes the connection: a hang-up is always reported.
                pollfd entry{mFd, 0, 0};
                ::poll(&entry, 1, 60000);
            }
        } else {
            Ready.count_down();
        }
        Finished = true;
        WakeServer();
    }
    bool ReadReply(quint32 expected)
    {
        QByteArray reply(4, '\0');
        for (qsizetype got = 0; got < 4;) {
            const ssize_t n = ::recv(mFd, reply.data() + got, size_t(4 - got), 0);
            if (n <= 0) return false;
            got += n;
        }
        return reply == TSingleInstance::EncodeReply(expected);
    }

    int mFd;
    std::thread mThread; // last: it starts once the rest is there
};
