#include "AppEntry.h"
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

/** A socket name of its own for each test. */
QString TestName(const char* what)
{
    return QStringLiteral("mt-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(what));
}

/**
 * Runs the second instance's side on a thread of its own while this thread's event loop serves
 * the first instance, as two processes would; returns what the client function returned.
 */
bool RunClient(const std::function<bool()>& client)
{
    QEventLoop loop;
    std::atomic<bool> result{false};
    std::thread thread([&] {
        result = client();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    thread.join();
    return result;
}

/** Sends raw bytes and waits for the connection to end; true when 4 answer bytes came. */
bool SendRaw(const QString& name, const QByteArray& bytes)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(30000)) return false;
    socket.write(bytes);
    socket.waitForBytesWritten(30000);
    QByteArray answer;
    while (answer.size() < 4 && socket.waitForReadyRead(30000)) answer += socket.readAll();
    return answer.size() == 4;
}

/** Leaves a socket file under the name with nobody listening, as a crashed instance does. */
void MakeStaleSocket(const QString& name)
{
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    const QByteArray file = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(file.size()), sizeof(address.sun_path));
    memcpy(address.sun_path, file.constData(), file.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd); // the file stays behind
    ASSERT_TRUE(QFileInfo::exists(path));
}

TEST(SingleInstance, NameCarriesTheUserId)
{
    EXPECT_EQ(SingleInstanceName(), QStringLiteral("Mindtessel2_is_running-%1").arg(::getuid()));
}

TEST(SingleInstance, SecondInstanceHandsOverItsCommandLineExactly)
{
    const QString name = TestName("handover");
    TSingleInstance first;
    ASSERT_TRUE(first.Listen(name, true));
    QStringList received;
    std::atomic<bool> clientDone{false};
    bool clientDoneInReceiver = true;
    first.SetReceiver([&](const QString& commandLine) {
        received.append(commandLine);
        clientDoneInReceiver = clientDone;
    });

    const QString text = HandOverCommandLine(
        {QStringLiteral("one.mtd"), QStringLiteral("with blank.mtd"), QStringLiteral("-Iother.ini")},
        QStringLiteral("/home/user/docs"));
    ASSERT_EQ(text, QStringLiteral("/home/user/docs/one.mtd \"/home/user/docs/with blank.mtd\" -Iother.ini"));
    const bool answered = RunClient([&] {
        const bool ok = SendToRunningInstance(name, text, 30000);
        clientDone = true;
        return ok;
    });

    EXPECT_TRUE(answered);
    EXPECT_EQ(received, QStringList{text});
    // The second instance waits for the first to have dealt with the command line.
    EXPECT_FALSE(clientDoneInReceiver);
}

TEST(SingleInstance, EmptyCommandLineArrivesEmpty)
{
    const QString name = TestName("empty");
    TSingleInstance first;
    ASSERT_TRUE(first.Listen(name, true));
    QStringList received;
    first.SetReceiver([&](const QString& commandLine) { received.append(commandLine); });
    EXPECT_TRUE(RunClient([&] { return SendToRunningInstance(name, QString(), 30000); }));
    EXPECT_EQ(received, QStringList{QString()});
}

TEST(SingleInstance, NobodyListeningFailsTheHandOver)
{
    EXPECT_FALSE(SendToRunningInstance(TestName("nobody"), QStringLiteral("a.mtd"), 30000));
}

TEST(SingleInstance, StaleSocketDoesNotStopANewFirstInstance)
{
    const QString name = TestName("stale");
    MakeStaleSocket(name);
    ASSERT_FALSE(SendToRunningInstance(name, QStringLiteral("a.mtd"), 30000));

    TSingleInstance first;
    ASSERT_TRUE(first.Listen(name, true));
    QStringList received;
    first.SetReceiver([&](const QString& commandLine) { received.append(commandLine); });
    EXPECT_TRUE(RunClient([&] { return SendToRunningInstance(name, QStringLiteral("b.mtd"), 30000); }));
    EXPECT_EQ(received, QStringList{QStringLiteral("b.mtd")});
}

TEST(SingleInstance, ForeignMessagesAreNotPassedOn)
{
    struct TCase {
        const char* Name;
        qsizetype Offset; // of the 32-bit field changed
        quint32 Value;
        bool Answered;
    };
    const TCase cases[] = {
        {"other tag", 0, 2, true},                         // answered, as every hand-over is
        {"oversized", 4, MaxHandOverBytes + 1, false},     // refused unread
    };
    for (const TCase& c : cases) {
        const QString name = TestName(c.Offset == 0 ? "tag" : "size");
        TSingleInstance first;
        ASSERT_TRUE(first.Listen(name, true));
        int calls = 0;
        first.SetReceiver([&](const QString&) { ++calls; });
        QByteArray message = TSingleInstance::EncodeMessage(QStringLiteral("a.mtd"));
        memcpy(message.data() + c.Offset, &c.Value, 4); // little-endian host
        EXPECT_EQ(RunClient([&] { return SendRaw(name, message); }), c.Answered) << c.Name;
        EXPECT_EQ(calls, 0) << c.Name;
    }
}

TEST(SingleInstance, TextIsReadOnlyWithinTheReceivedBytes)
{
    struct TCase {
        QByteArray Bytes;
        QString Text;
    };
    const TCase cases[] = {
        {QByteArray("a\0b\0\0\0", 6), QStringLiteral("ab")},
        {QByteArray("a\0b\0", 4), QStringLiteral("ab")},           // no terminator: ends with the bytes
        {QByteArray("a\0b\0c", 5), QStringLiteral("ab")},          // an odd last byte is no character
        {QByteArray("a\0\0\0b\0\0\0", 8), QStringLiteral("a")},    // stops at the first NUL
        {QByteArray(), QString()},
        {QByteArray("\x42\x30\x44\x30", 4), QStringLiteral("あい")},
    };
    for (const TCase& c : cases) EXPECT_EQ(TSingleInstance::DecodeText(c.Bytes), c.Text) << c.Bytes.toHex().constData();
}

TEST(SingleInstance, MessageHoldsTagLengthAndTerminatedText)
{
    const QByteArray message = TSingleInstance::EncodeMessage(QStringLiteral("ab"));
    EXPECT_EQ(message, QByteArray("\x01\0\0\0\x06\0\0\0a\0b\0\0\0", 14));
}

} // namespace
