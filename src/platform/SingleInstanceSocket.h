#pragma once
// Unix-domain socket plumbing of the single-instance channel: descriptors that close themselves,
// socket addresses, waits with a bound, and the check that a peer is of this user.

#include <QByteArray>
#include <QDeadlineTimer>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>

/** A descriptor closed when the holder goes. */
class TFd {
public:
    explicit TFd(int fd = -1) : mFd(fd) {}
    TFd(TFd&& other) noexcept : mFd(other.Release()) {}
    TFd& operator=(TFd&& other) noexcept;
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd() { Reset(); }

    int Get() const { return mFd; }
    bool Valid() const { return mFd >= 0; }
    int Release();
    void Reset();

private:
    int mFd;
};

/** A new stream socket of the Unix domain, not inherited by child processes and not blocking. */
TFd NewLocalSocket();

/** The address of a socket file; none when the path is too long for one. */
std::optional<sockaddr_un> LocalAddress(const QByteArray& path);

/** The path of the open file fd itself, through its descriptor. */
QByteArray DescriptorPath(int fd);
/**
 * True when DescriptorPath(fd) leads to the very file fd is open on; false where /proc is missing
 * (a chroot, a small container) or is not this process's.
 */
bool DescriptorPathWorks(int fd);
/** True when two statuses are of one file: the same device and inode. */
bool SameFileIdentity(const struct stat& one, const struct stat& other);

/**
 * An open folder of sockets, and the path through which sockets in it are bound and reached: its
 * descriptor's path where /proc shows it (as short as a name, whatever the folder's own path, and
 * leading to this folder even if its own path now leads elsewhere), else the folder's own path,
 * which led to it when it was opened.
 */
struct TSocketFolder {
    TFd Fd;
    QByteArray Reach; // empty when neither way leads to the folder

    bool Valid() const { return Fd.Valid() && !Reach.isEmpty(); }
    /** The address of the socket file name in the folder; none when it is too long for one. */
    std::optional<sockaddr_un> Address(const QByteArray& name) const;
};

/** The open folder fd, opened at path, as a folder of sockets. */
TSocketFolder SocketFolder(TFd fd, const QByteArray& path);

/** The socket file at a path as an open folder (links followed) and a name in it. */
struct TSocketName {
    TSocketFolder Folder;
    QByteArray Name;
};
TSocketName SocketNameOf(const QByteArray& path);

/**
 * Waits until fd is ready for events (POLLIN or POLLOUT), or hung up or failed, which the
 * next call on fd reports. False when the deadline passed first.
 */
bool WaitFor(int fd, short events, QDeadlineTimer deadline);

/**
 * One connection attempt to the socket file name in the open folder, made only when the file is a
 * socket of this user and the process listening there runs as this user. An invalid descriptor
 * when nobody listens there (yet), the listen queue is full, or the socket is not this user's:
 * the caller decides whether to try again.
 */
TFd ConnectToOwnSocket(const TSocketFolder& folder, const QByteArray& name, QDeadlineTimer deadline);

/** True when the process at the other end of fd runs as this process's user. */
bool PeerIsThisUser(int fd);

/** How a bounded transfer ended. */
enum class ETransfer { Done, TimedOut, Ended };

/**
 * Sends all bytes on a non-blocking socket, waiting while the socket is full until the deadline.
 * Never raises SIGPIPE. Ended when the peer went or the connection failed.
 */
ETransfer SendAll(int fd, const char* bytes, qsizetype count, QDeadlineTimer deadline);

/** Receives exactly count bytes on a non-blocking socket, waiting while none are there until the deadline. */
ETransfer ReceiveExactly(int fd, char* into, qsizetype count, QDeadlineTimer deadline);
