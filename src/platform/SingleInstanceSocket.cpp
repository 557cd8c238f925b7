/*
 * Carries the Unix-domain socket side of the single-instance channel. TFd owns one descriptor and
 * closes it when it goes. SocketFolder keeps an opened folder together with a Reach path that
 * leads to that same folder, and Address joins Reach with a socket name to make the address.
 * ConnectToOwnSocket checks the socket file through the folder's descriptor, connects without
 * blocking, waits with WaitFor and then checks the peer's user. SendAll and ReceiveExactly both
 * run through MoveAll, which waits whenever the socket is full or empty, until the deadline.
 */
#include "SingleInstanceSocket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

TFd& TFd::operator=(TFd&& other) noexcept
{
    // On a self-move, Reset would close the descriptor and Release would then hand back -1, so the
    // descriptor would be lost.
    if (this != &other) {
        Reset();
        mFd = other.Release();
    }
    return *this;
}

int TFd::Release()
{
    // The holder is left at -1, so its destructor closes nothing once ownership has passed on.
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

std::optional<sockaddr_un> LocalAddress(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An embedded NUL would cut the path short. A path must leave room for the zeroed terminator:
    // with Linux's 108-byte sun_path, a 107-byte path passes and a 108-byte one is refused.
    if (path.isEmpty() || path.contains('\0') || size_t(path.size()) >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), path.size());
    return address;
}

// The result is short whatever the folder's own path is: fd 7 gives "/proc/self/fd/7".
QByteArray DescriptorPath(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

bool DescriptorPathWorks(int fd)
{
    struct stat open {};
    struct stat through {};
    // Both the device and the inode must match, so a /proc that is missing or belongs to another
    // process gives false.
    return ::fstat(fd, &open) == 0 && ::stat(DescriptorPath(fd).constData(), &through) == 0 && SameFileIdentity(open, through);
}

bool SameFileIdentity(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

std::optional<sockaddr_un> TSocketFolder::Address(const QByteArray& name) const
{
    if (Reach.isEmpty()) return std::nullopt;
    // Adds no second slash when Reach already ends in one, as "/" does.
    return LocalAddress(Reach.endsWith('/') ? Reach + name : Reach + '/' + name);
}

TSocketFolder SocketFolder(TFd fd, const QByteArray& path)
{
    TSocketFolder folder{std::move(fd), QByteArray()};
    struct stat opened {};
    struct stat reached {};
    // The descriptor stays in the folder, but Reach stays empty, so Valid() is false.
    if (!folder.Fd.Valid() || ::fstat(folder.Fd.Get(), &opened) != 0) return folder;
    if (DescriptorPathWorks(folder.Fd.Get()))
        folder.Reach = DescriptorPath(folder.Fd.Get());
    else if (!path.isEmpty() && ::stat(path.constData(), &reached) == 0 && SameFileIdentity(reached, opened))
        folder.Reach = path; // without /proc
    return folder;
}

TSocketName SocketNameOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // "/run/a.sock" gives "/run" and "a.sock"; "/a.sock" gives "/"; "a.sock" gives "." and
    // "a.sock".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    return {SocketFolder(TFd(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)), folder), path.mid(slash + 1)};
}

bool WaitFor(int fd, short events, QDeadlineTimer deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const qint64 left = deadline.remainingTime(); // -1 when forever
        // A remaining time of -1 stays -1 and poll waits forever; finite waits are capped so that
        // they fit in an int.
        const int ready = ::poll(&entry, 1, int(qMin<qint64>(left, 1 << 30)));
        if (ready > 0) return true;
        if (ready == 0) return false;
        // After EINTR, the loop asks the deadline again for the time that is left.
        if (errno != EINTR) return true; // the next call on fd tells what is wrong
    }
}

TFd ConnectToOwnSocket(const TSocketFolder& folder, const QByteArray& name, QDeadlineTimer deadline)
{
    // Connecting follows links and reaches any socket the name leads to; only a socket file of
    // this user is tried at all.
    struct stat status {};
    const std::optional<sockaddr_un> address = folder.Address(name);
    // Because the link is not followed, a link or a socket of another user at the name is never
    // connected to.
    if (!address || ::fstatat(folder.Fd.Get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(status.st_mode) ||
        status.st_uid != ::geteuid())
        return TFd();
    TFd fd = NewLocalSocket();
    if (!fd.Valid()) return TFd();
    const auto* target = reinterpret_cast<const sockaddr*>(&*address);
    int result = ::connect(fd.Get(), target, sizeof(*address));
    while (result != 0 && errno == EINTR) result = ::connect(fd.Get(), target, sizeof(*address));
    // A connect retried after an interruption may find the first one already done.
    if (result != 0 && errno == EISCONN) result = 0;
    // A non-blocking connect finishes later: the socket becomes writable, and SO_ERROR then tells
    // whether it succeeded.
    if (result != 0 && (errno == EINPROGRESS || errno == EALREADY)) {
        int error = 0;
        socklen_t size = sizeof(error);
        if (WaitFor(fd.Get(), POLLOUT, deadline) && ::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
            error == 0)
            result = 0;
    }
    // ENOENT, ECONNREFUSED (nobody listens yet) and EAGAIN (a full queue) are the caller's to retry.
    if (result != 0 || !PeerIsThisUser(fd.Get())) return TFd();
    return fd;
}

bool PeerIsThisUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    // The size check makes sure the whole ucred was filled in before its uid is read.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer) && peer.uid == ::geteuid();
}

namespace {

/**
 * Moves count bytes with step(done, left) (one send or receive call), waiting for events each time
 * the socket is full or empty, until the deadline.
 */
template <class Step>
ETransfer MoveAll(int fd, short events, qsizetype count, QDeadlineTimer deadline, Step step)
{
    for (qsizetype done = 0; done < count;) {
        const ssize_t moved = step(done, count - done);
        if (moved > 0) {
            done += moved;
        } else if (moved < 0 && errno == EINTR) {
            continue;
        } else if (moved < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd, events, deadline)) return ETransfer::TimedOut;
        } else {
            // Zero bytes moved (the peer closed), or any error other than EINTR and EAGAIN, ends
            // the transfer.
            return ETransfer::Ended;
        }
    }
    return ETransfer::Done;
}

} // namespace

ETransfer SendAll(int fd, const char* bytes, qsizetype count, QDeadlineTimer deadline)
{
    return MoveAll(fd, POLLOUT, count, deadline,
                   [&](qsizetype done, qsizetype left) { return ::send(fd, bytes + done, size_t(left), MSG_NOSIGNAL); });
}

ETransfer ReceiveExactly(int fd, char* into, qsizetype count, QDeadlineTimer deadline)
{
    return MoveAll(fd, POLLIN, count, deadline,
                   [&](qsizetype done, qsizetype left) { return ::recv(fd, into + done, size_t(left), 0); });
}
