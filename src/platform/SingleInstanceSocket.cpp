#include "SingleInstanceSocket.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

/** The end of a wait of timeoutMs; never for -1 (or any negative time). */
QDeadlineTimer DeadlineIn(int timeoutMs) { return timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs); }

} // namespace

TFd& TFd::operator=(TFd&& other) noexcept
{
    if (this != &other) {
        Reset();
        mFd = other.Release();
    }
    return *this;
}

int TFd::Release()
{
    const int fd = mFd;
    mFd = -1;
    return fd;
}

void TFd::Reset()
{
    // Linux frees the descriptor even when close is interrupted, so it is never retried.
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
}

TFd NewLocalSocket() { return TFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)); }

QByteArray LocalSocketPath(const QString& name)
{
    if (name.startsWith(QLatin1Char('/'))) return QFile::encodeName(name);
    return QFile::encodeName(QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + name);
}

std::optional<sockaddr_un> LocalAddress(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.contains('\0') || size_t(path.size()) >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), path.size());
    return address;
}

bool WaitFor(int fd, short events, int timeoutMs)
{
    const QDeadlineTimer deadline = DeadlineIn(timeoutMs);
    for (;;) {
        pollfd entry{fd, events, 0};
        const qint64 left = deadline.remainingTime(); // -1 when forever
        const int ready = ::poll(&entry, 1, int(qMin<qint64>(left, 1 << 30)));
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return true; // the next call on fd tells what is wrong
    }
}

bool ConnectWithin(int fd, const sockaddr_un& address, int timeoutMs)
{
    const QDeadlineTimer deadline = DeadlineIn(timeoutMs);
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return true;
        switch (errno) {
        case EINTR:
            continue;
        case EISCONN:
            return true;
        case EINPROGRESS: {
            int error = 0;
            socklen_t size = sizeof(error);
            return WaitFor(fd, POLLOUT, timeoutMs) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
                   error == 0;
        }
        case EAGAIN:
            if (deadline.hasExpired()) return false;
            QThread::msleep(5);
            continue;
        default:
            return false;
        }
    }
}

bool PeerIsThisUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer) && peer.uid == ::geteuid();
}

namespace {

/**
 * Moves count bytes with step(done, left) (one send or receive call), waiting up to timeoutMs
 * for events each time the socket is full or empty. False when the connection ended or failed,
 * or a wait ran out.
 */
template <class Step>
bool MoveAll(int fd, short events, qsizetype count, int timeoutMs, Step step)
{
    for (qsizetype done = 0; done < count;) {
        const ssize_t moved = step(done, count - done);
        if (moved > 0) {
            done += moved;
        } else if (moved < 0 && errno == EINTR) {
            continue;
        } else if (moved < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd, events, timeoutMs)) return false;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

bool SendAll(int fd, const char* bytes, qsizetype count, int timeoutMs)
{
    return MoveAll(fd, POLLOUT, count, timeoutMs,
                   [&](qsizetype done, qsizetype left) { return ::send(fd, bytes + done, size_t(left), MSG_NOSIGNAL); });
}

bool ReceiveExactly(int fd, char* into, qsizetype count, int timeoutMs)
{
    return MoveAll(fd, POLLIN, count, timeoutMs,
                   [&](qsizetype done, qsizetype left) { return ::recv(fd, into + done, size_t(left), 0); });
}
