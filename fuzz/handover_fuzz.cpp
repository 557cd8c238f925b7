// The single-instance channel's receiving end, as a second instance (or any process of the user)
// reaches it: the bytes go over a real connection to a listening TSingleInstance, a piece at a time
// (the first byte chooses the piece size; when it is odd, the first instance has no receiver until
// the sender holds the confirmation, as while its main window is being made), then the sender
// ends its side. For any bytes:
//  - the first instance replies (the confirmation 1, then the answer 0, four bytes each) exactly when
//    the bytes start with a whole message whose length field is within the limit, and passes its
//    text on exactly when the tag is 1;
//  - otherwise it closes the connection unanswered and passes nothing on;
//  - the text passed on is the UTF-16LE text of the message up to its first NUL;
//  - ReadMessage tells the same of every prefix of the bytes: more needed (and how many), refused,
//    or whole; and the message EncodeMessage makes of a text reads back as that text;
//  - nothing of a finished connection stays with the first instance.

#include "FuzzSupport.h"

#include "SingleInstance.h"

#include <QEventLoop>
#include <QtEndian>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr qsizetype HeaderBytes = 8;

/** What the protocol says the first instance does with these bytes. */
struct TExpected {
    bool Answered = false;
    std::optional<QString> Text; // passed on to the receiver
};

TExpected Expect(const QByteArray& bytes)
{
    TExpected expected;
    if (bytes.size() < HeaderBytes) return expected;
    const quint32 tag = qFromLittleEndian<quint32>(bytes.constData());
    const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + 4);
    if (length > MaxHandOverBytes || bytes.size() - HeaderBytes < qsizetype(length)) return expected;
    expected.Answered = true;
    if (tag != HandOverTag) return expected;
    QString text;
    for (qsizetype i = 0; i + 1 < qsizetype(length); i += 2) {
        const char16_t unit = qFromLittleEndian<quint16>(bytes.constData() + HeaderBytes + i);
        if (unit == 0) break;
        text.append(QChar(unit));
    }
    expected.Text = text;
    return expected;
}

/** The listening first instance, made once; its receiver, when it has one, records into Received. */
struct TFirst {
    TSingleInstance Lock;
    QList<QString> Received;
    QByteArray Path;

    TFirst()
    {
        Path = QFile::encodeName(ScratchPath(QStringLiteral("lock")));
        if (!Lock.Listen(Path)) {
            std::fprintf(stderr, "cannot listen at %s\n", Path.constData());
            std::abort();
        }
    }
    void Receive() { Lock.SetReceiver([this](const QString& commandLine) { Received.append(commandLine); }); }
};

void Serve() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

/**
 * Sends the bytes piece by piece, ends the sending side, and returns the answer up to the close;
 * confirmed runs once the confirmation's four bytes are there.
 */
QByteArray Exchange(const QByteArray& path, const QByteArray& bytes, qsizetype piece, const std::function<void()>& confirmed)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0);
    // The first instance runs on this thread: it is served between pieces, and waited for while the
    // socket is full (it then has bytes to read, so it acts).
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(qMin(piece, bytes.size() - sent)), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            QCoreApplication::processEvents();
        } else if (n < 0 && errno == EAGAIN) {
            Serve();
        } else if (n < 0 && errno != EINTR) {
            break; // closed early: it refused the message, or had it whole
        }
    }
    ::shutdown(fd, SHUT_WR);
    QByteArray answer;
    for (;;) {
        char buffer[64];
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n > 0) {
            const bool before = answer.size() < 4;
            answer.append(buffer, n);
            if (before && answer.size() >= 4) confirmed();
        } else if (n < 0 && errno == EAGAIN) Serve(); // it has the end of the bytes to read, so it acts
        else if (n == 0 || errno != EINTR) break;
    }
    ::close(fd);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return answer;
}

void CheckPrefixes(const QByteArray& bytes)
{
    const TExpected whole = Expect(bytes);
    const qsizetype cuts[] = {0, 1, HeaderBytes - 1, HeaderBytes, HeaderBytes + 1, bytes.size() / 2, bytes.size()};
    for (const qsizetype cut : cuts) {
        if (cut > bytes.size()) continue;
        const QByteArray prefix = bytes.left(cut);
        const THandOverRead read = TSingleInstance::ReadMessage(prefix);
        const TExpected expected = Expect(prefix);
        FUZZ_CHECK((read.State == THandOverRead::Complete) == expected.Answered);
        if (read.State == THandOverRead::Complete) {
            FUZZ_CHECK(!expected.Text || read.Text == *expected.Text);
            FUZZ_CHECK(TSingleInstance::ReadMessage(bytes).Text == read.Text); // bytes beyond are not looked at
        } else if (read.State == THandOverRead::Incomplete) {
            FUZZ_CHECK(read.Missing > 0);
            // The missing bytes are just enough: with them, the header or the message is whole.
            const QByteArray more = prefix + QByteArray(read.Missing, '\x7f');
            const THandOverRead next = TSingleInstance::ReadMessage(more);
            FUZZ_CHECK(next.State != THandOverRead::Incomplete || cut < HeaderBytes);
            FUZZ_CHECK(TSingleInstance::ReadMessage(more.chopped(1)).State == THandOverRead::Incomplete);
        } else {
            FUZZ_CHECK(cut >= HeaderBytes && !whole.Answered);
        }
    }
    if (whole.Text) {
        const THandOverRead again = TSingleInstance::ReadMessage(TSingleInstance::EncodeMessage(*whole.Text));
        FUZZ_CHECK(again.State == THandOverRead::Complete && again.Tag == HandOverTag && again.Text == *whole.Text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    EnsureApplication<QCoreApplication>();
    static TFirst first;
    const qsizetype piece = qsizetype(data[0]) * 37 + 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);

    CheckPrefixes(bytes);

    first.Received.clear();
    const bool lateReceiver = data[0] % 2 == 1;
    if (lateReceiver) first.Lock.SetReceiver({});
    else first.Receive();
    const TExpected expected = Expect(bytes);
    const QByteArray answer = Exchange(first.Path, bytes, piece, [&] {
        // Nothing is passed on before there is a receiver; then what waited is.
        if (!lateReceiver) return;
        FUZZ_CHECK(first.Received.isEmpty());
        first.Receive();
    });
    const QByteArray replies = TSingleInstance::EncodeReply(HandOverReceived) + TSingleInstance::EncodeReply(HandOverAnswer);
    FUZZ_CHECK(answer == (expected.Answered ? replies : QByteArray()));
    FUZZ_CHECK(first.Received.size() == (expected.Text ? 1 : 0));
    if (expected.Text) FUZZ_CHECK(first.Received.first() == *expected.Text);
    // Nothing of the connection stays: its only child left is the listening socket's notifier.
    FUZZ_CHECK(first.Lock.children().size() == 1);
    return 0;
}
