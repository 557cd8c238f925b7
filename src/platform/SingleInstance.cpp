#include "SingleInstance.h"

#include "SingleInstanceSocket.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/** Connections served at once; further ones wait in the listen queue until one ends. */
constexpr int MaxPeers = 16;
/** How long accepting pauses when the process is out of descriptors. */
constexpr int AcceptPauseMs = 100;
/** The answer to a hand-over: one uint32 0. */
constexpr char AnswerBytes[4] = {0, 0, 0, 0};

/** The folder part of an absolute socket path. */
QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

bool SameFile(const QByteArray& path, dev_t device, ino_t inode)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 && status.st_dev == device && status.st_ino == inode;
}

} // namespace

/** One connected second instance, as the first instance serves it. */
class THandOverPeer : public QObject {
public:
    THandOverPeer(TFd fd, TSingleInstance& owner)
        : QObject(&owner), Fd(std::move(fd)), Readable(Fd.Get(), QSocketNotifier::Read),
          Writable(Fd.Get(), QSocketNotifier::Write)
    {
        Writable.setEnabled(false);
        Deadline.setSingleShot(true);
    }

    TFd Fd;
    QSocketNotifier Readable;
    QSocketNotifier Writable;
    QTimer Deadline;      // the peer is dropped when it fires
    QByteArray Received;  // the message so far; never beyond the announced length
    qsizetype Unsent = 0; // bytes of the answer still to send
};

QString SingleInstanceName() { return QStringLiteral("Mindtessel2_is_running-%1").arg(::getuid()); }

TSingleInstance::TSingleInstance(QObject* parent) : QObject(parent) {}

TSingleInstance::~TSingleInstance() { Close(); }

bool TSingleInstance::Listen(const QString& name, bool removeStale)
{
    if (IsListening()) return false;
    const QByteArray path = LocalSocketPath(name);
    if (!LocalAddress(path)) return false;
    if (removeStale) ::unlink(path.constData());

    // The socket is made in a private folder, limited to the user and listening before it is moved
    // under its name: a second instance never finds it reachable by others, nor refusing.
    QByteArray folder = FolderOf(path) + "/mt-XXXXXX";
    if (!::mkdtemp(folder.data())) return false;
    const QByteArray temporary = folder + "/s";
    const std::optional<sockaddr_un> address = LocalAddress(temporary);
    TFd fd = NewLocalSocket();
    struct stat status {};
    const bool listening = address && fd.Valid() &&
                           ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0 &&
                           ::listen(fd.Get(), SOMAXCONN) == 0 && ::chmod(temporary.constData(), S_IRUSR | S_IWUSR) == 0 &&
                           ::lstat(temporary.constData(), &status) == 0 &&
                           ::rename(temporary.constData(), path.constData()) == 0;
    if (!listening) ::unlink(temporary.constData());
    ::rmdir(folder.constData());
    if (!listening) return false;

    mListenFd = fd.Release();
    mPath = path;
    mDevice = status.st_dev;
    mInode = status.st_ino;
    mListenNotifier = new QSocketNotifier(mListenFd, QSocketNotifier::Read, this);
    connect(mListenNotifier, &QSocketNotifier::activated, this, &TSingleInstance::Accept);
    return true;
}

void TSingleInstance::Close()
{
    if (!IsListening()) return;
    delete mListenNotifier;
    mListenNotifier = nullptr;
    ::close(mListenFd);
    mListenFd = -1;
    // A later instance may have taken the name over; its socket stays.
    if (SameFile(mPath, mDevice, mInode)) ::unlink(mPath.constData());
}

void TSingleInstance::UpdateAccepting()
{
    if (mListenNotifier) mListenNotifier->setEnabled(mPeers < MaxPeers && !mAcceptPaused);
}

void TSingleInstance::Accept()
{
    while (IsListening() && mPeers < MaxPeers) {
        TFd fd(::accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd.Valid()) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The connection stays queued; trying again at once would only spin.
                mAcceptPaused = true;
                QTimer::singleShot(AcceptPauseMs, this, [this] {
                    mAcceptPaused = false;
                    UpdateAccepting();
                });
            }
            break; // EAGAIN: none left
        }
        if (!PeerIsThisUser(fd.Get())) continue;
        auto* peer = new THandOverPeer(std::move(fd), *this);
        ++mPeers;
        connect(&peer->Readable, &QSocketNotifier::activated, this, [this, peer] { ReadFrom(peer); });
        connect(&peer->Writable, &QSocketNotifier::activated, this, [this, peer] { Answer(peer); });
        connect(&peer->Deadline, &QTimer::timeout, this, [this, peer] { Drop(peer); });
        // Read from its own notifier, as later bytes are: a receiver with a modal loop then never
        // runs inside this loop.
        peer->Deadline.start(mIdleLimitMs);
    }
    UpdateAccepting();
}

void TSingleInstance::ReadFrom(THandOverPeer* peer)
{
    // Only what the message still lacks is read: the buffer never outgrows the announced length.
    THandOverRead read = ReadMessage(peer->Received);
    while (read.State == THandOverRead::Incomplete) {
        const qsizetype had = peer->Received.size();
        const qsizetype want = qMin<qsizetype>(read.Missing, 64 * 1024);
        peer->Received.resize(had + want);
        const ssize_t got = ::recv(peer->Fd.Get(), peer->Received.data() + had, size_t(want), 0);
        peer->Received.resize(had + qMax<ssize_t>(got, 0));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return; // the rest comes later
        if (got <= 0) return Drop(peer); // gone before the message was whole, or failed
        read = ReadMessage(peer->Received);
    }
    if (read.State == THandOverRead::Refused) return Drop(peer);

    peer->Readable.setEnabled(false);
    peer->Deadline.stop();
    peer->Received = QByteArray();
    // The receiver may run a modal loop (a question about a missing file), in which this object or
    // the peer may go, so both are looked at again only through a guard.
    QPointer<THandOverPeer> guard(peer);
    if (read.Tag == HandOverTag && mReceiver) mReceiver(read.Text);
    if (!guard) return;
    peer->Unsent = sizeof(AnswerBytes);
    Answer(peer);
}

void TSingleInstance::Answer(THandOverPeer* peer)
{
    while (peer->Unsent > 0) {
        const char* from = AnswerBytes + (sizeof(AnswerBytes) - peer->Unsent);
        const ssize_t sent = ::send(peer->Fd.Get(), from, size_t(peer->Unsent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            peer->Unsent -= sent;
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            peer->Writable.setEnabled(true);
            if (!peer->Deadline.isActive()) peer->Deadline.start(mIdleLimitMs);
            return;
        } else {
            break; // the second instance is gone
        }
    }
    Drop(peer);
}

void TSingleInstance::Drop(THandOverPeer* peer)
{
    peer->Readable.setEnabled(false);
    peer->Writable.setEnabled(false);
    peer->Deadline.stop();
    peer->Readable.disconnect();
    peer->Writable.disconnect();
    peer->Deadline.disconnect();
    peer->Fd.Reset();
    // Called from the peer's own notifiers: it goes once they have returned.
    peer->deleteLater();
    --mPeers;
    UpdateAccepting();
}

bool SendToRunningInstance(const QString& name, const QString& commandLine, int timeoutMs)
{
    const std::optional<sockaddr_un> address = LocalAddress(LocalSocketPath(name));
    if (!address) return false;
    const TFd fd = NewLocalSocket();
    // A socket of another user under the name is nobody to hand the command line to.
    if (!fd.Valid() || !ConnectWithin(fd.Get(), *address, timeoutMs) || !PeerIsThisUser(fd.Get())) return false;
    const QByteArray message = TSingleInstance::EncodeMessage(commandLine);
    char answer[sizeof(AnswerBytes)];
    return SendAll(fd.Get(), message.constData(), message.size(), timeoutMs) &&
           ReceiveExactly(fd.Get(), answer, sizeof(answer), timeoutMs);
}
