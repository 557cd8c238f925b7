#include "SingleInstance.h"

#include "SingleInstanceSocket.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

/** Connections served at once; further ones wait in the listen queue until one ends. */
constexpr int MaxPeers = 16;
/** How long accepting pauses when the process is out of descriptors. */
constexpr int AcceptPauseMs = 100;

bool SameFile(int folder, const QByteArray& name, dev_t device, ino_t inode)
{
    struct stat status {};
    return ::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && status.st_dev == device &&
           status.st_ino == inode;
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
    /** The command line of a whole hand-over, kept until it is passed on. */
    std::optional<QString> CommandLine;
    bool Confirming = false; // the confirmation is among the replies still to send
    bool Answered = false;   // the last reply is among them: the peer goes once they are sent
};

/** One socket the first instance listens on. */
struct TSingleInstance::TListener {
    TFd Fd;
    QSocketNotifier* Notifier = nullptr; // owned through the QObject parent
    TSocketFolder Folder;                // the folder of the socket file
    QByteArray Name;                     // the socket file, and its identity while it is ours
    dev_t Device = 0;
    ino_t Inode = 0;
};

TSingleInstance::TSingleInstance(QObject* parent) : QObject(parent) {}

TSingleInstance::~TSingleInstance() { Close(); }

void TSingleInstance::HoldLock(TFd lock)
{
    if (lock.Valid()) mLocks.push_back(std::move(lock));
}

bool TSingleInstance::Listen(TSocketFolder folder, const QByteArray& name)
{
    if (!folder.Valid() || name.isEmpty() || name.contains('/')) {
        errno = EINVAL;
        return false;
    }
    // The socket is made under a name of its own and listening before it is moved under its
    // name: a second instance never finds it refusing. Moving it replaces whatever a crashed
    // instance left; so does binding over a leftover of its own name, which only the lock's
    // holder uses.
    const QByteArray temporary = name + ".new";
    const std::optional<sockaddr_un> address = folder.Address(temporary);
    if (!address) {
        errno = ENAMETOOLONG;
        return false;
    }
    const int at = folder.Fd.Get();
    ::unlinkat(at, temporary.constData(), 0);
    TFd fd = NewLocalSocket();
    struct stat status {};
    const bool listening =
        fd.Valid() && ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0 &&
        ::listen(fd.Get(), SOMAXCONN) == 0 && ::fchmodat(at, temporary.constData(), S_IRUSR | S_IWUSR, 0) == 0 &&
        ::fstatat(at, temporary.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        ::renameat(at, temporary.constData(), at, name.constData()) == 0;
    if (!listening) {
        const int error = errno;
        ::unlinkat(at, temporary.constData(), 0);
        errno = error;
        return false;
    }

    auto listener = std::make_unique<TListener>();
    listener->Fd = std::move(fd);
    listener->Folder = std::move(folder);
    listener->Name = name;
    listener->Device = status.st_dev;
    listener->Inode = status.st_ino;
    listener->Notifier = new QSocketNotifier(listener->Fd.Get(), QSocketNotifier::Read, this);
    TListener* const added = listener.get();
    connect(added->Notifier, &QSocketNotifier::activated, this, [this, added] { Accept(added); });
    mListeners.push_back(std::move(listener));
    UpdateAccepting();
    return true;
}

bool TSingleInstance::Listen(const QByteArray& path)
{
    TSocketName socket = SocketNameOf(path);
    return Listen(std::move(socket.Folder), socket.Name);
}

void TSingleInstance::SetReceiver(Receiver receiver)
{
    mReceiver = std::move(receiver);
    // Not from here: the caller is not to meet a receiver's modal loop inside this call.
    if (mReceiver && !mWaiting.isEmpty())
        QMetaObject::invokeMethod(this, &TSingleInstance::DeliverWaiting, Qt::QueuedConnection);
}

void TSingleInstance::Close()
{
    for (const std::unique_ptr<TListener>& listener : mListeners) {
        delete listener->Notifier;
        listener->Fd.Reset();
        // A later instance may have taken the name over; its socket stays.
        const int folder = listener->Folder.Fd.Get();
        if (SameFile(folder, listener->Name, listener->Device, listener->Inode)) ::unlinkat(folder, listener->Name.constData(), 0);
    }
    mListeners.clear();
    // Only now may another start become the first: nobody is left listening under the name.
    mLocks.clear();
}

void TSingleInstance::UpdateAccepting()
{
    for (const std::unique_ptr<TListener>& listener : mListeners)
        listener->Notifier->setEnabled(mPeers < MaxPeers && !mAcceptPaused);
}

void TSingleInstance::Accept(TListener* listener)
{
    while (mPeers < MaxPeers) {
        TFd fd(::accept4(listener->Fd.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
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
    if (read.Tag == HandOverTag) peer->CommandLine = read.Text;
    // Confirmed before anything is done with it: the second instance knows someone is there and
    // may then wait as long as the receiver asks the user questions. It is acted on only once the
    // confirmation has gone out: a second start that gave up before has told its user so.
    peer->Confirming = true;
    Reply(peer, HandOverReceived);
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
            return Drop(peer); // the second instance is gone, or has given up
        }
    }
    peer->Writable.setEnabled(false);
    peer->Deadline.stop();
    if (peer->Answered) return Drop(peer);
    if (peer->Confirming) {
        peer->Confirming = false;
        Confirmed(peer);
    }
}

void TSingleInstance::Confirmed(THandOverPeer* peer)
{
    if (!peer->CommandLine) {
        // Another tag: nothing to deal with.
        peer->Answered = true;
        return Reply(peer, HandOverAnswer);
    }
    mWaiting.append(peer);
    if (mReceiver) DeliverWaiting();
}

void TSingleInstance::DeliverWaiting()
{
    // The receiver may run a modal loop (a question about a missing file), in which this object or
    // a peer may go, and in which later hand-overs are delivered by a call of their own.
    const QPointer<TSingleInstance> self(this);
    while (self && mReceiver && !mWaiting.isEmpty()) {
        const QPointer<THandOverPeer> peer = mWaiting.takeFirst();
        if (!peer || !peer->Fd.Valid()) continue; // dropped while it waited
        const QString commandLine = *std::exchange(peer->CommandLine, std::nullopt);
        const Receiver receiver = mReceiver; // kept whole even if the receiver is replaced meanwhile
        receiver(commandLine);
        if (!self || !peer) return;
        peer->Answered = true;
        Reply(peer, HandOverAnswer);
    }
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

namespace {

/**
 * Stops waiting for the confirmation: from now on the first instance cannot send it, and drops
 * the message. A confirmation that came before means the first instance acts on the command line.
 */
EHandOver GiveUpOnTheConfirmation(int fd)
{
    ::shutdown(fd, SHUT_RD);
    QByteArray reply(4, '\0');
    const bool confirmed = ReceiveExactly(fd, reply.data(), reply.size(), QDeadlineTimer(0)) == ETransfer::Done &&
                           reply == TSingleInstance::EncodeReply(HandOverReceived);
    // The answer cannot come any more; the command line is the first instance's all the same.
    return confirmed ? EHandOver::Answered : EHandOver::NotResponding;
}

} // namespace

EHandOver HandOverOn(int fd, const QString& commandLine, const TInstanceWaits& waits)
{
    const QByteArray message = TSingleInstance::EncodeMessage(commandLine);
    switch (SendAll(fd, message.constData(), message.size(), QDeadlineTimer(waits.SendMs))) {
    case ETransfer::Done: break;
    case ETransfer::TimedOut: return EHandOver::NotResponding; // not whole: never acted on
    case ETransfer::Ended: return EHandOver::BrokenOff;
    }
    QByteArray reply(4, '\0');
    switch (ReceiveExactly(fd, reply.data(), reply.size(), QDeadlineTimer(waits.ReceivedMs))) {
    case ETransfer::Done: break;
    case ETransfer::TimedOut: return GiveUpOnTheConfirmation(fd);
    case ETransfer::Ended: return EHandOver::BrokenOff;
    }
    if (reply != TSingleInstance::EncodeReply(HandOverReceived)) return EHandOver::BrokenOff;
    // The first instance has the command line: from here on it is its own to take its time.
    return ReceiveExactly(fd, reply.data(), reply.size(), QDeadlineTimer(QDeadlineTimer::Forever)) == ETransfer::Done
               ? EHandOver::Answered
               : EHandOver::BrokenOff;
}

EHandOver SendToRunningInstance(const TSocketFolder& folder, const QByteArray& name, const QString& commandLine,
                                const TInstanceWaits& waits)
{
    const TFd fd = ConnectToOwnSocket(folder, name, QDeadlineTimer(waits.ConnectMs));
    return fd.Valid() ? HandOverOn(fd.Get(), commandLine, waits) : EHandOver::Unreachable;
}

EHandOver SendToRunningInstance(const QByteArray& path, const QString& commandLine, const TInstanceWaits& waits)
{
    const TSocketName socket = SocketNameOf(path);
    return SendToRunningInstance(socket.Folder, socket.Name, commandLine, waits);
}
