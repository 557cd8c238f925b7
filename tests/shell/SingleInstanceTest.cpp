#include "AppEntry.h"
#include "SingleInstance.h"
#include "platform/SocketFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

/** A socket file of its own for each test, in a folder of this user's alone. */
QByteArray TestName(const char* what)
{
    static const QTemporaryDir folder;
    return QFile::encodeName(folder.filePath(QLatin1String(what)));
}

/** Waits far beyond any slow machine's pace, for exchanges that are expected to succeed. */
constexpr TInstanceWaits GenerousWaits{30000, 30000, 30000};

/** Hands a command line over to the socket file at path; true when it was answered. */
bool HandedOver(const QByteArray& path, const QString& commandLine)
{
    return SendToRunningInstance(path, commandLine, GenerousWaits) == EHandOver::Answered;
}

/** Both replies of the first instance to a whole message: the confirmation, then the answer. */
QByteArray Replies() { return TSingleInstance::EncodeReply(HandOverReceived) + TSingleInstance::EncodeReply(HandOverAnswer); }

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

/** The address of a socket file; the tests' names always fit one. */
sockaddr_un AddressOf(const QByteArray& name) { return LocalAddress(name).value(); }

/** A blocking connection to the name, as a foreign or broken second instance would make; -1 when refused. */
int ConnectRaw(const QByteArray& name)
{
    const sockaddr_un address = AddressOf(name);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

/** Reads until the first instance closes the connection (or 30 s pass); the bytes it answered. */
QByteArray AnswerUntilClosed(int fd)
{
    QByteArray answer;
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 30000) <= 0) return answer + "<no end>";
        char bytes[64];
        const ssize_t got = ::recv(fd, bytes, sizeof(bytes), 0);
        if (got <= 0) return answer;
        answer.append(bytes, got);
    }
}

/** Sends raw bytes and waits for the connection to end; true when both replies came. */
bool SendRaw(const QByteArray& name, const QByteArray& bytes)
{
    const int fd = ConnectRaw(name);
    if (fd < 0) return false;
    const bool sent = ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    const QByteArray answer = AnswerUntilClosed(fd);
    ::close(fd);
    return sent && answer == Replies();
}

TEST(SingleInstance, SecondInstanceHandsOverItsCommandLineExactly)
{
    const QByteArray name = TestName("handover");
    TSingleInstance first;
    ASSERT_TRUE(first.Listen(name));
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
        const bool ok = HandedOver(name, text);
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
    const QByteArray name = TestName("empty");
    TSingleInstance first;
    ASSERT_TRUE(first.Listen(name));
    QStringList received;
    first.SetReceiver([&](const QString& commandLine) { received.append(commandLine); });
    EXPECT_TRUE(RunClient([&] { return HandedOver(name, QString()); }));
    EXPECT_EQ(received, QStringList{QString()});
}

TEST(SingleInstance, NobodyListeningFailsTheHandOver)
{
    EXPECT_EQ(SendToRunningInstance(TestName("nobody"), QStringLiteral("a.mtd"), GenerousWaits), EHandOver::Unreachable);
}

TEST(SingleInstance, StaleSocketDoesNotStopANewFirstInstance)
{
    const QByteArray name = TestName("stale");
    ASSERT_TRUE(MakeSocketFile(QFile::decodeName(name))); // left by a crashed instance: nobody listens
    ASSERT_EQ(SendToRunningInstance(name, QStringLiteral("a.mtd"), GenerousWaits), EHandOver::Unreachable);

    TSingleInstance first;
    ASSERT_TRUE(first.Listen(name));
    QStringList received;
    first.SetReceiver([&](const QString& commandLine) { received.append(commandLine); });
    EXPECT_TRUE(RunClient([&] { return HandedOver(name, QStringLiteral("b.mtd")); }));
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
        const QByteArray name = TestName(c.Offset == 0 ? "tag" : "size");
        TSingleInstance first;
        ASSERT_TRUE(first.Listen(name));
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

/** A first instance listening under a test name of its own, keeping every command line it receives. */
struct TRecordingFirst {
    explicit TRecordingFirst(const char* what) : Name(TestName(what))
    {
        Listening = Lock.Listen(Name);
        Lock.SetReceiver([this](const QString& commandLine) { Received.append(commandLine); });
    }
    /** Hands a command line over from a thread of its own; true when answered. */
    bool HandOver(const QString& commandLine)
    {
        return RunClient([&] { return HandedOver(Name, commandLine); });
    }

    QByteArray Name;
    TSingleInstance Lock;
    QStringList Received;
    bool Listening = false;
};

/** Connects, sends bytes, then ends its sending side when endSending; the answer up to the close. */
QByteArray Exchange(const QByteArray& name, const QByteArray& bytes, bool endSending)
{
    const int fd = ConnectRaw(name);
    if (fd < 0) return "<refused>";
    ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    if (endSending) ::shutdown(fd, SHUT_WR);
    const QByteArray answer = AnswerUntilClosed(fd);
    ::close(fd);
    return answer;
}

QByteArray Header(quint32 tag, quint32 length)
{
    QByteArray header(8, '\0');
    memcpy(header.data(), &tag, 4); // little-endian host
    memcpy(header.data() + 4, &length, 4);
    return header;
}

/** Beginnings of a message that a stalled second instance may leave: nothing, half a header, part of the text. */
QList<QByteArray> UnfinishedStarts() { return {QByteArray(), QByteArray("\x01\0", 2), Header(1, 100) + QByteArray("a\0", 2)}; }

TEST(SingleInstance, BrokenMessagesAreDroppedAndTheChannelStaysOpen)
{
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        bool EndSending;
        QByteArray Answer;
    };
    const QByteArray junk(64 * 1024, 'x');
    const TCase cases[] = {
        {"text of another protocol", QByteArray("GET / HTTP/1.0\r\n\r\n"), false, QByteArray()},
        {"oversized, with more behind", Header(1, MaxHandOverBytes + 1) + junk, false, QByteArray()},
        {"largest length field", Header(1, 0xFFFFFFFFu), false, QByteArray()},
        {"ends within the header", QByteArray("\x01\0\0", 3), true, QByteArray()},
        {"ends within the text", Header(1, 10) + QByteArray("a\0b\0", 4), true, QByteArray()},
        {"nothing at all", QByteArray(), true, QByteArray()},
        {"bytes beyond the message", TSingleInstance::EncodeMessage(QStringLiteral("c.mtd")) + junk, false, Replies()},
    };
    for (const TCase& c : cases) {
        TRecordingFirst first("broken");
        ASSERT_TRUE(first.Listening);
        QByteArray answer;
        RunClient([&] {
            answer = Exchange(first.Name, c.Bytes, c.EndSending);
            return true;
        });
        EXPECT_EQ(answer, c.Answer) << c.Name;
        EXPECT_EQ(first.Received, c.Answer.isEmpty() ? QStringList() : QStringList{QStringLiteral("c.mtd")}) << c.Name;
        // The next second instance is served as ever.
        EXPECT_TRUE(first.HandOver(QStringLiteral("b.mtd"))) << c.Name;
        EXPECT_EQ(first.Received.value(first.Received.size() - 1), QStringLiteral("b.mtd")) << c.Name;
    }
}

TEST(SingleInstance, SilentAndUnfinishedPeersDoNotHoldUpAHandOver)
{
    TRecordingFirst first("silent");
    ASSERT_TRUE(first.Listening);
    std::vector<int> stalled;
    for (const QByteArray& start : UnfinishedStarts()) {
        stalled.push_back(ConnectRaw(first.Name));
        ASSERT_GE(stalled.back(), 0);
        ASSERT_EQ(::send(stalled.back(), start.constData(), size_t(start.size()), MSG_NOSIGNAL), start.size());
    }
    EXPECT_TRUE(first.HandOver(QStringLiteral("b.mtd")));
    EXPECT_EQ(first.Received, QStringList{QStringLiteral("b.mtd")});
    for (const int fd : stalled) ::close(fd);
}

TEST(SingleInstance, PeerWithoutAWholeMessageIsDroppedAfterTheIdleLimit)
{
    for (const QByteArray& start : UnfinishedStarts()) {
        TRecordingFirst first("idle");
        ASSERT_TRUE(first.Listening);
        first.Lock.SetIdleLimit(1);
        QByteArray answer;
        RunClient([&] {
            answer = Exchange(first.Name, start, false); // keeps its sending side open
            return true;
        });
        EXPECT_EQ(answer, QByteArray()) << start.toHex().constData();
        EXPECT_EQ(first.Received, QStringList());
    }
}

TEST(SingleInstance, LongestCommandLineArrivesWhole)
{
    // Far more than a socket holds at once: both ends go on where a partial write or read stopped.
    TRecordingFirst first("longest");
    ASSERT_TRUE(first.Listening);
    QString text(MaxHandOverBytes / 2 - 1, QChar(u'ア'));
    text[0] = QLatin1Char('a');
    text[text.size() - 1] = QLatin1Char('z');
    ASSERT_EQ(TSingleInstance::EncodeMessage(text).size(), 8 + qsizetype(MaxHandOverBytes));
    EXPECT_TRUE(first.HandOver(text));
    ASSERT_EQ(first.Received.size(), 1);
    EXPECT_TRUE(first.Received.first() == text);
}

/** A listening socket under the name that no first instance serves; closed with the holder. */
struct TBareListener {
    explicit TBareListener(const QByteArray& name) : Path(name)
    {
        ::unlink(name.constData());
        Fd = BindSocketFile(name, SOCK_CLOEXEC);
        Listening = Fd >= 0 && ::listen(Fd, 8) == 0;
    }
    ~TBareListener()
    {
        ::close(Fd);
        ::unlink(Path.constData());
    }
    int Fd = -1;
    QByteArray Path;
    bool Listening = false;
};

TEST(SingleInstance, UnansweredHandOverEndsAfterTheTimeout)
{
    const TBareListener silent(TestName("unanswered"));
    ASSERT_TRUE(silent.Listening);
    // Connected into the queue, sent, and never confirmed.
    EXPECT_EQ(SendToRunningInstance(TestName("unanswered"), QStringLiteral("a.mtd"), {50, 50, 50}), EHandOver::NotResponding);
}

TEST(SingleInstance, WaitEndsWhenTheFirstInstanceGoesBeforeItsAnswer)
{
    // Gone before confirming, and gone after confirming, where the wait has no bound of its own.
    for (const bool confirmed : {false, true}) {
        const TBareListener dying(TestName("dying"));
        ASSERT_TRUE(dying.Listening);
        std::thread firstInstance([&] {
            // Takes the whole message, then goes without an answer.
            const int peer = ::accept(dying.Fd, nullptr, nullptr);
            QByteArray message;
            char bytes[64];
            ssize_t got = 0;
            while (message.size() < TSingleInstance::EncodeMessage(QStringLiteral("a.mtd")).size() &&
                   (got = ::recv(peer, bytes, sizeof(bytes), 0)) > 0)
                message.append(bytes, got);
            if (confirmed) (void)!::send(peer, "\1\0\0\0", 4, MSG_NOSIGNAL);
            ::close(peer);
        });
        EXPECT_EQ(SendToRunningInstance(TestName("dying"), QStringLiteral("a.mtd"), GenerousWaits), EHandOver::BrokenOff)
            << confirmed;
        firstInstance.join();
    }
}

TEST(SingleInstance, TwoQuickHandOversInARowArriveInOrder)
{
    TRecordingFirst first("twice");
    ASSERT_TRUE(first.Listening);
    EXPECT_TRUE(RunClient([&] {
        return HandedOver(first.Name, QStringLiteral("a.mtd")) &&
               HandedOver(first.Name, QStringLiteral("b.mtd"));
    }));
    EXPECT_EQ(first.Received, (QStringList{QStringLiteral("a.mtd"), QStringLiteral("b.mtd")}));
}

TEST(SingleInstance, HandOverDuringAQuestionAboutTheFirstIsServedAtOnce)
{
    const QByteArray name = TestName("nested");
    TSingleInstance first;
    ASSERT_TRUE(first.Listen(name));
    QStringList received;
    std::thread second;
    std::atomic<bool> secondAnswered{false};
    first.SetReceiver([&](const QString& commandLine) {
        received.append(commandLine);
        if (commandLine != QStringLiteral("a.mtd")) return;
        // A modal question about the first command line stays open until the second is answered.
        QEventLoop question;
        second = std::thread([&] {
            secondAnswered = HandedOver(name, QStringLiteral("b.mtd"));
            QMetaObject::invokeMethod(&question, &QEventLoop::quit, Qt::QueuedConnection);
        });
        question.exec();
    });
    EXPECT_TRUE(RunClient([&] { return HandedOver(name, QStringLiteral("a.mtd")); }));
    ASSERT_TRUE(second.joinable());
    second.join();
    EXPECT_TRUE(secondAnswered);
    EXPECT_EQ(received, (QStringList{QStringLiteral("a.mtd"), QStringLiteral("b.mtd")}));
}

TEST(SingleInstance, SocketIsTheUsersAloneAndGoesWithTheInstance)
{
    const QByteArray name = TestName("mode");
    {
        TSingleInstance first;
        ASSERT_TRUE(first.Listen(name));
        struct stat status {};
        ASSERT_EQ(::lstat(name.constData(), &status), 0);
        EXPECT_TRUE(S_ISSOCK(status.st_mode));
        EXPECT_EQ(status.st_mode & 07777, 0600u);
        EXPECT_EQ(status.st_uid, ::geteuid());
    }
    EXPECT_NE(::access(name.constData(), F_OK), 0);
}

TEST(SingleInstance, InstanceReplacedUnderItsNameLeavesTheNewSocket)
{
    auto old = std::make_unique<TSingleInstance>();
    ASSERT_TRUE(old->Listen(TestName("replaced")));
    TRecordingFirst current("replaced");
    ASSERT_TRUE(current.Listening);
    old.reset();
    EXPECT_TRUE(current.HandOver(QStringLiteral("a.mtd")));
    EXPECT_EQ(current.Received, QStringList{QStringLiteral("a.mtd")});
}

TEST(SingleInstance, HandOversBeforeThereIsAReceiverWaitForItAndArriveInOrder)
{
    const QByteArray name = TestName("early");
    TSingleInstance first;
    ASSERT_TRUE(first.Listen(name));
    // Two second starts while the first instance is still being made (a box about its settings
    // is open): both are confirmed, and wait.
    TManualSecondStart one(name, QStringLiteral("a.mtd"));
    ServeUntil([&] { return one.Confirmed || one.Finished; });
    TManualSecondStart two(name, QStringLiteral("b.mtd"));
    ServeUntil([&] { return two.Confirmed || two.Finished; });
    EXPECT_TRUE(one.Confirmed);
    EXPECT_TRUE(two.Confirmed);
    EXPECT_FALSE(one.Answered);
    EXPECT_FALSE(two.Answered);

    QStringList received;
    first.SetReceiver([&](const QString& commandLine) { received.append(commandLine); });
    EXPECT_TRUE(received.isEmpty()); // from the event loop, not inside the call
    ServeUntil([&] { return one.Finished && two.Finished; });
    EXPECT_TRUE(one.Answered);
    EXPECT_TRUE(two.Answered);
    EXPECT_EQ(received, (QStringList{QStringLiteral("a.mtd"), QStringLiteral("b.mtd")}));
}

TEST(SingleInstance, MessageWhoseConfirmationCannotGoOutIsNeverActedOn)
{
    for (const auto end : {TManualSecondStart::GivesUp, TManualSecondStart::Leaves}) {
        TRecordingFirst first("unconfirmed");
        ASSERT_TRUE(first.Listening);
        // The whole message is there before the first instance serves; its sender no longer listens.
        TManualSecondStart gone(first.Name, QStringLiteral("gone.mtd"), end);
        gone.Ready.wait();
        ASSERT_TRUE(gone.Sent) << end;
        EXPECT_TRUE(first.HandOver(QStringLiteral("next.mtd"))) << end;
        ServeUntil([&] { return gone.Finished && first.Lock.children().size() == 1; }); // every connection done with
        EXPECT_FALSE(gone.Confirmed) << end;
        EXPECT_EQ(first.Received, QStringList{QStringLiteral("next.mtd")}) << end;
    }
}

TEST(SingleInstance, StartThatStopsWaitingForTheConfirmationLeavesNoneToBeSent)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair), 0);
    const int firstEnd = pair[0];
    const int secondEnd = pair[1];
    // No confirmation within the wait: the start gives up.
    EXPECT_EQ(HandOverOn(secondEnd, QStringLiteral("a.mtd"), {30000, 30000, 0}), EHandOver::NotResponding);
    // The first instance finds the whole message, and its confirmation fails to go out.
    const QByteArray message = TSingleInstance::EncodeMessage(QStringLiteral("a.mtd"));
    QByteArray arrived(message.size(), '\0');
    EXPECT_EQ(::recv(firstEnd, arrived.data(), size_t(arrived.size()), 0), message.size());
    EXPECT_EQ(arrived, message);
    const QByteArray confirmation = TSingleInstance::EncodeReply(HandOverReceived);
    EXPECT_EQ(::send(firstEnd, confirmation.constData(), size_t(confirmation.size()), MSG_NOSIGNAL), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(firstEnd);
    ::close(secondEnd);
}

TEST(SingleInstance, ListensAndConnectsInTheFolderItWasGivenWhereverItsPathNowLeads)
{
    const QTemporaryDir dir;
    const QByteArray checked = QFile::encodeName(dir.filePath(QStringLiteral("checked")));
    const QByteArray moved = QFile::encodeName(dir.filePath(QStringLiteral("moved")));
    ASSERT_EQ(::mkdir(checked.constData(), 0700), 0);
    TSocketFolder folder = SocketFolder(TFd(::open(checked.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)), checked);
    ASSERT_TRUE(folder.Valid());
    // Once the folder has been checked its path is taken over: it moves away, another stands there.
    ASSERT_EQ(::rename(checked.constData(), moved.constData()), 0);
    ASSERT_EQ(::mkdir(checked.constData(), 0700), 0);

    TSingleInstance first;
    ASSERT_TRUE(first.Listen(std::move(folder), "s"));
    QStringList received;
    first.SetReceiver([&](const QString& commandLine) { received.append(commandLine); });
    struct stat status {};
    EXPECT_EQ(::lstat((moved + "/s").constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_NE(::lstat((checked + "/s").constData(), &status), 0);

    // A second start that checked the same folder reaches it through its own descriptor.
    const TSocketFolder again = SocketFolder(TFd(::open(moved.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)), moved);
    EXPECT_TRUE(RunClient([&] {
        return SendToRunningInstance(again, "s", QStringLiteral("a.mtd"), GenerousWaits) == EHandOver::Answered;
    }));
    EXPECT_EQ(received, QStringList{QStringLiteral("a.mtd")});
}

/** Runs work in a child process as the user "nobody"; its exit code, or -1. Needs root. */
int RunAsOtherUser(const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
        ::_exit(work());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(SingleInstance, OtherUsersCannotConnect)
{
    if (::geteuid() != 0) GTEST_SKIP() << "switching to another user needs root";
    const QByteArray name = TestName("foreign-peer");
    TSingleInstance first;
    ASSERT_TRUE(first.Listen(name));
    const sockaddr_un address = AddressOf(name);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    const int error = RunAsOtherUser([&] {
        return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ? 0 : errno;
    });
    ::close(fd);
    EXPECT_EQ(error, EACCES);
}

TEST(SingleInstance, ListenerOfAnotherUserIsNobodyToHandOverTo)
{
    if (::geteuid() != 0) GTEST_SKIP() << "switching to another user needs root";
    const QByteArray name = TestName("foreign-listener");
    ::unlink(name.constData());
    const int fd = BindSocketFile(name, SOCK_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::chmod(name.constData(), 0777), 0);
    // The other user's process listens (and so owns the connections' far end) and answers.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(fd, 8) != 0) ::_exit(99);
        char byte = 0;
        (void)!::write(ready[1], &byte, 1);
        for (;;) {
            const int peer = ::accept(fd, nullptr, nullptr);
            char bytes[256];
            (void)!::read(peer, bytes, sizeof(bytes));
            (void)!::write(peer, "\0\0\0\0", 4);
        }
    }
    ASSERT_GT(child, 0);
    ::close(ready[1]);
    char byte = 1;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(SendToRunningInstance(name, QStringLiteral("a.mtd"), GenerousWaits), EHandOver::Unreachable);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(fd);
    ::unlink(name.constData());
}

} // namespace
