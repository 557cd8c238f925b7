#include "SingleInstance.h"

#include "SingleInstanceSocket.h"

#include <QDeadlineTimer>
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
    QByteArray Received; // the message so far; never beyond the announced length
    QByteArray Unsent;   // replies still to send
    bool Answered = false; // the last reply is among them: the peer goes once they are sent
};

TSingleInstance::TSingleInstance(QObject* parent) : QObject(parent) {}

TSingleInstance::~TSingleInstance() { Close(); }

bool TSingleInstance::Listen(const QByteArray& path, TFd lock)
{
    if (IsListening() || !LocalAddress(path)) return false;

    // The socket is made in a private folder and listening before it is moved under its name: a
    // second instance never finds it refusing. Moving it replaces whatever a crashed instance left.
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
    mLock = std::move(lock);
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
    // Only now may another start become the first: nobody is left listening under the name.
    mLock.Reset();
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
        connect(&peer->Writable, &QSocketNotifier::activated, this, [this, peer] { Flush(peer); });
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
    // Confirmed before anything is done with it: the second instance knows someone is there and
    // may then wait as long as the receiver asks the user questions.
    Reply(peer, HandOverReceived);
    // The receiver may run a modal loop (a question about a missing file), in which this object or
    // the peer may go, so both are looked at again only through a guard.
    QPointer<THandOverPeer> guard(peer);
    if (read.Tag == HandOverTag && mReceiver) mReceiver(read.Text);
    if (!guard) return;
    peer->Answered = true;
    Reply(peer, HandOverAnswer);
}

void TSingleInstance::Reply(THandOverPeer* peer, quint32 reply)
{
    if (!peer->Fd.Valid()) return; // dropped while the receiver ran
    peer->Unsent += EncodeReply(reply);
    Flush(peer);
}

void TSingleInstance::Flush(THandOverPeer* peer)
{
    while (!peer->Unsent.isEmpty()) {
        const ssize_t sent =
            ::send(peer->Fd.Get(), peer->Unsent.constData(), size_t(peer->Unsent.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            peer->Unsent.remove(0, sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            peer->Writable.setEnabled(true);
            if (!peer->Deadline.isActive()) peer->Deadline.start(mIdleLimitMs);
            return;
        } else {
            return Drop(peer); // the second instance is gone
        }
    }
    peer->Writable.setEnabled(false);
    peer->Deadline.stop();
    if (peer->Answered) Drop(peer);
}

void TSingleInstance::Drop(THandOverPeer* peer)
{
    if (!peer->Fd.Valid()) return; // already dropped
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

EHandOver HandOverOn(int fd, const QString& commandLine, const TInstanceWaits& waits)
{
    const QByteArray message = TSingleInstance::EncodeMessage(commandLine);
    switch (SendAll(fd, message.constData(), message.size(), QDeadlineTimer(waits.SendMs))) {
    case ETransfer::Done: break;
    case ETransfer::TimedOut: return EHandOver::NotResponding;
    case ETransfer::Ended: return EHandOver::BrokenOff;
    }
    QByteArray reply(4, '\0');
    switch (ReceiveExactly(fd, reply.data(), reply.size(), QDeadlineTimer(waits.ReceivedMs))) {
    case ETransfer::Done: break;
    case ETransfer::TimedOut: return EHandOver::NotResponding;
    case ETransfer::Ended: return EHandOver::BrokenOff;
    }
    if (reply != TSingleInstance::EncodeReply(HandOverReceived)) return EHandOver::BrokenOff;
    // The first instance has the command line: from here on it is its own to take its time.
    return ReceiveExactly(fd, reply.data(), reply.size(), QDeadlineTimer(QDeadlineTimer::Forever)) == ETransfer::Done
               ? EHandOver::Answered
               : EHandOver::BrokenOff;
}

EHandOver SendToRunningInstance(const QByteArray& path, const QString& commandLine, const TInstanceWaits& waits)
{
    const TFd fd = ConnectToOwnSocket(path, QDeadlineTimer(waits.ConnectMs));
    return fd.Valid() ? HandOverOn(fd.Get(), commandLine, waits) : EHandOver::Unreachable;
}
