#pragma once

#include "SingleInstanceSocket.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <vector>

class QSocketNotifier;
class THandOverPeer;

// The single-instance channel: the first instance listens on a Unix-domain socket in a folder that
// only its own user can reach; a second start connects, hands over its command line and waits
// for the answer. Both ends talk only to a process of their own user.
//
// Message from the second instance: tag (uint32, little-endian, always 1), byte count (uint32)
// of the text that follows, then the command line in UTF-16LE with its terminating NUL.
// Replies of the first instance: one uint32 1 as soon as it has read the whole message (before
// it deals with it), then one uint32 0 when the command line has been dealt with.

/** The tag of a command-line hand-over; the only one the receiver accepts. */
inline constexpr quint32 HandOverTag = 1;
/** Hand-overs larger than this are refused unread (a command line is far smaller). */
inline constexpr quint32 MaxHandOverBytes = 1u << 20;
/** How long a connected second instance may take to send its whole message before it is dropped. */
inline constexpr int HandOverIdleLimitMs = 10000;
/** The first reply: the message has been read whole. */
inline constexpr quint32 HandOverReceived = 1;
/** The second reply: the command line has been dealt with. */
inline constexpr quint32 HandOverAnswer = 0;

/** Whether a command line fits one hand-over message (the first instance refuses larger ones). */
bool FitsOneHandOver(const QString& commandLine);

/** Where a hand-over stands after the bytes received so far. */
struct THandOverRead {
    enum EState { Incomplete, Refused, Complete };
    EState State = Incomplete;
    /** Incomplete: how many more bytes the message needs at least (the header first, then the text). */
    qsizetype Missing = 0;
    /** Complete: the message's tag, and its text when the tag is the hand-over's. */
    quint32 Tag = 0;
    QString Text;
};

/**
 * The first instance's end of the channel. Listen takes the socket file's name; every complete
 * hand-over is confirmed at once, passed to the receiver once the confirmation has gone out and
 * when its tag is 1, and answered when the receiver returns. Hand-overs that come before there is
 * a receiver wait for one. A peer that sends no complete message within the idle limit, or
 * announces an oversized one, is dropped unanswered; the event loop never waits for a peer.
 */
class TSingleInstance : public QObject {
    Q_OBJECT
public:
    using Receiver = std::function<void(const QString& commandLine)>;

    explicit TSingleInstance(QObject* parent = nullptr);
    /**
     * Stops listening and removes its sockets (unless another has taken the name), then lets the
     * locks go.
     */
    ~TSingleInstance() override;

    /**
     * Keeps a lock of the program's until this object goes, and lets it go only once no socket of
     * this object is left: while it is held no other start becomes the first.
     */
    void HoldLock(TFd lock);
    /**
     * Starts listening at the socket file name in the open folder (a folder of this user's alone,
     * used only through the descriptor, which this object keeps), replacing what is there. The
     * caller holds the program's lock of that folder, which makes whatever is there a leftover.
     * May be called for several folders: hand-overs come through each. False when listening
     * failed, errno telling why.
     */
    bool Listen(TSocketFolder folder, const QByteArray& name);
    /** Listen at a socket file path, its folder opened as the path leads. */
    bool Listen(const QByteArray& path);
    bool IsListening() const { return !mListeners.empty(); }
    /**
     * Where hand-overs go from now on. Those that came while there was none are passed to it from
     * the event loop, in the order they came.
     */
    void SetReceiver(Receiver receiver);
    /** The idle limit for peers connecting from now on (HandOverIdleLimitMs unless changed). */
    void SetIdleLimit(int ms) { mIdleLimitMs = ms; }

    /**
     * The text of one hand-over message (after tag and length): UTF-16LE bytes read up to the first
     * NUL and never beyond the given bytes; an odd last byte is ignored.
     */
    static QString DecodeText(const QByteArray& bytes);
    /** The whole message for a command line: tag 1, byte count, UTF-16LE text with its NUL. */
    static QByteArray EncodeMessage(const QString& commandLine);
    /** Reads the message at the start of the received bytes; bytes beyond it are not looked at. */
    static THandOverRead ReadMessage(QByteArrayView received);
    /** A reply's four bytes on the wire. */
    static QByteArray EncodeReply(quint32 reply);

private:
    friend class THandOverPeer;

    struct TListener;

    void Close();
    void Accept(TListener* listener);
    void ReadFrom(THandOverPeer* peer);
    void Reply(THandOverPeer* peer, quint32 reply);
    void Flush(THandOverPeer* peer);
    void Confirmed(THandOverPeer* peer);
    void DeliverWaiting();
    void Drop(THandOverPeer* peer);
    void UpdateAccepting();

    /** Where this instance listens, one for each folder. */
    std::vector<std::unique_ptr<TListener>> mListeners;
    /** The program's locks, held while this instance serves the name. */
    std::vector<TFd> mLocks;
    int mPeers = 0;
    bool mAcceptPaused = false; // out of descriptors: accepting resumes a little later
    int mIdleLimitMs = HandOverIdleLimitMs;
    Receiver mReceiver;
    /** Confirmed hand-overs not yet passed to the receiver, oldest first (not owned). */
    QList<QPointer<THandOverPeer>> mWaiting;
};

/** How long a second start waits for each step before it gives up on the running instance. */
struct TInstanceWaits {
    /** Finding the first instance listening (its listen queue may be full, or it is just starting). */
    int ConnectMs = 5000;
    /** Sending the whole message. */
    int SendMs = 10000;
    /** The first instance confirming it has read the message. */
    int ReceivedMs = 10000;
};

/** How a hand-over over one connection ended. */
enum class EHandOver {
    Unreachable,   // nobody listening there to connect to
    Answered,      // the first instance dealt with the command line
    NotResponding, // a wait ran out before the first instance confirmed the message
    BrokenOff,     // the connection ended before the answer (the instance went, or is going)
};

/**
 * The second instance's end, on a connected socket: sends the command line, waits for the
 * confirmation within the waits, then for the answer as long as the first instance lives (it may
 * be asking the user about a document). Blocking; needs no event loop. A start that stops waiting
 * for the confirmation first closes its receiving side, so that a confirmation sent from then on
 * fails and the first instance drops the message; one that came before still counts.
 */
EHandOver HandOverOn(int fd, const QString& commandLine, const TInstanceWaits& waits);

/** Connects once to the socket file name in the open folder and hands the command line over. */
EHandOver SendToRunningInstance(const TSocketFolder& folder, const QByteArray& name, const QString& commandLine,
                                const TInstanceWaits& waits);
/** The same for a socket file path, its folder opened as the path leads. */
EHandOver SendToRunningInstance(const QByteArray& path, const QString& commandLine, const TInstanceWaits& waits);
