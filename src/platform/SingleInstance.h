#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

// The single-instance channel: the first instance listens on a local socket that only its own
// user can reach; a second start connects, hands over its command line and waits for the answer.
//
// Message from the second instance: tag (uint32, little-endian, always 1), byte count (uint32)
// of the text that follows, then the command line in UTF-16LE with its terminating NUL.
// Answer of the first instance, sent after the command line has been dealt with: one uint32 0.

/** The tag of a command-line hand-over; the only one the receiver accepts. */
inline constexpr quint32 HandOverTag = 1;
/** Hand-overs larger than this are refused unread (a command line is far smaller). */
inline constexpr quint32 MaxHandOverBytes = 1u << 20;

/** The socket name of the program's lock for the current user: "Mindtessel2_is_running-<uid>". */
QString SingleInstanceName();

/**
 * The first instance's end of the channel. Listen takes the name; every complete hand-over
 * with the tag 1 is passed to the receiver, and the answer is sent when the receiver returns.
 */
class TSingleInstance : public QObject {
    Q_OBJECT
public:
    using Receiver = std::function<void(const QString& commandLine)>;

    explicit TSingleInstance(QObject* parent = nullptr);
    ~TSingleInstance() override;

    /**
     * Starts listening under name, reachable by the current user only. removeStale first removes
     * a socket left behind by a crashed instance; the caller does it only after a failed connect,
     * as listening may take the name over from a live instance. False when listening failed.
     */
    bool Listen(const QString& name, bool removeStale);
    bool IsListening() const;
    void SetReceiver(Receiver receiver) { mReceiver = std::move(receiver); }

    /**
     * The text of one hand-over message (after tag and length): UTF-16LE bytes read up to the first
     * NUL and never beyond the given bytes; an odd last byte is ignored.
     */
    static QString DecodeText(const QByteArray& bytes);
    /** The whole message for a command line: tag 1, byte count, UTF-16LE text with its NUL. */
    static QByteArray EncodeMessage(const QString& commandLine);

private:
    void Accept();
    void ReadFrom(QLocalSocket* socket);

    QLocalServer* mServer; // owned through the QObject parent
    Receiver mReceiver;
};

/**
 * The second instance's end: connects to name, sends the command line and waits for the answer
 * (timeoutMs for each wait; -1 waits as long as the first instance lives). True when the answer
 * came; false when nobody listens (no instance, or a stale socket) or the exchange broke off.
 * Blocking; needs no event loop.
 */
bool SendToRunningInstance(const QString& name, const QString& commandLine, int timeoutMs);
