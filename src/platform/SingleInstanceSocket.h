#pragma once
// Unix-domain socket plumbing of the single-instance channel: descriptors that close themselves,
// the socket's file name, waits with a bound, and the check that a peer is of this user.

#include <QByteArray>
#include <QString>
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

/** The socket file for name: name itself when it is an absolute path, else name in the temporary folder. */
QByteArray LocalSocketPath(const QString& name);

/** The address of a socket file; none when the path is too long for one. */
std::optional<sockaddr_un> LocalAddress(const QByteArray& path);

/**
 * Waits until fd is ready for events (POLLIN or POLLOUT), or hung up or failed, which the
 * next call on fd reports. timeoutMs as for poll (-1: no bound); false when the time ran out.
 */
bool WaitFor(int fd, short events, int timeoutMs);

/**
 * Connects fd (non-blocking) to address. A full listen queue is tried again every few milliseconds,
 * up to timeoutMs (-1: as long as it stays full); a refusal or a missing socket fails at once.
 */
bool ConnectWithin(int fd, const sockaddr_un& address, int timeoutMs);

/** True when the process at the other end of fd runs as this process's user. */
bool PeerIsThisUser(int fd);

/**
 * Sends all bytes on a non-blocking socket, waiting up to timeoutMs each time the socket is full.
 * Never raises SIGPIPE; false when the peer went or a wait ran out.
 */
bool SendAll(int fd, const char* bytes, qsizetype count, int timeoutMs);

/** Receives exactly count bytes on a non-blocking socket, waiting up to timeoutMs each time none are there. */
bool ReceiveExactly(int fd, char* into, qsizetype count, int timeoutMs);
