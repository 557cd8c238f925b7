#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <functional>
#include <sys/types.h>

class QSocketNotifier;
class THandOverPeer;

// The single-instance channel: the first instance listens on a Unix-domain socket in the temporary
// folder that only its own user can reach; a second start connects, hands over its command line
// and waits for the answer. Both ends talk only to a process of their own user.
//
// Message from the second instance: tag (uint32, little-endian, always 1), byte count (uint32)
// of the text that follows, then the command line in UTF-16LE with its terminating NUL.
// Answer of the first instance, sent after the command line has been dealt with: one uint32 0.

/** The tag of a command-line hand-over; the only one the receiver accepts. */
inline constexpr quint32 HandOverTag = 1;
/** Hand-overs larger than this are refused unread (a command line is far smaller). */
inline constexpr quint32 MaxHandOverBytes = 1u << 20;
/** How long a connected second instance may take to send its whole message before it is dropped. */
inline constexpr int HandOverIdleLimitMs = 10000;

/** The socket name of the program's lock for the current user: "Mindtessel2_is_running-<uid>". */
QString SingleInstanceName();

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
 * The first instance's end of the channel. Listen takes the name; every complete hand-over
 * with the tag 1 is passed to the receiver, and the answer is sent when the receiver returns.
 * A peer that sends no complete message within the idle limit, or announces an oversized one,
 * is dropped unanswered; the event loop never waits for a peer.
 */
class TSingleInstance : public QObject {
    Q_OBJECT
public:
    using Receiver = std::function<void(const QString& commandLine)>;

    explicit TSingleInstance(QObject* parent = nullptr);
    /** Stops listening and removes the socket, unless another instance has taken the name over. */
    ~TSingleInstance() override;

    /**
     * Starts listening under name, reachable by the current user only. removeStale first removes
     * a socket left behind by a crashed instance; the caller does it only after a failed connect,
     * as listening may take the name over from a live instance. False when listening failed.
     */
    bool Listen(const QString& name, bool removeStale);
    bool IsListening() const { return mListenFd >= 0; }
    void SetReceiver(Receiver receiver) { mReceiver = std::move(receiver); }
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

private:
    friend class THandOverPeer;

    void Close();
    void Accept();
    void ReadFrom(THandOverPeer* peer);
    void Answer(THandOverPeer* peer);
    void Drop(THandOverPeer* peer);
    void UpdateAccepting();

    int mListenFd = -1;
    QSocketNotifier* mListenNotifier = nullptr; // owned through the QObject parent
    QByteArray mPath;                           // the socket file, and its identity while it is ours
    dev_t mDevice = 0;
    ino_t mInode = 0;
    int mPeers = 0;
    bool mAcceptPaused = false; // out of descriptors: accepting resumes a little later
    int mIdleLimitMs = HandOverIdleLimitMs;
    Receiver mReceiver;
};

/**
 * The second instance's end: connects to name, sends the command line and waits for the answer
 * (timeoutMs for each wait; -1 waits as long as the first instance lives). True when the answer
 * came; false when nobody listens (no instance, a stale socket, or one of another user) or the
 * exchange broke off. Blocking; needs no event loop.
 */
bool SendToRunningInstance(const QString& name, const QString& commandLine, int timeoutMs);
