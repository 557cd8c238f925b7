#include "SingleInstanceStart.h"
#include "SocketFile.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

/** Waits no healthy run comes near; the bounds under test are set small where they are the point. */
constexpr TInstanceWaits GenerousWaits{30000, 30000, 30000};
/** Small bounds for starts that must give up. */
constexpr TInstanceWaits ShortWaits{300, 300, 300};

struct stat StatusOf(mode_t mode, uid_t owner)
{
    struct stat status {};
    status.st_mode = mode;
    status.st_uid = owner;
    return status;
}

TEST(SingleInstancePlace, FolderCheckAcceptsOnlyAFolderOfTheUsersAlone)
{
    const uid_t me = 1000;
    struct TCase {
        const char* Name;
        struct stat Status;
        EFolderFault Fault;
    };
    const TCase cases[] = {
        {"own folder, 0700", StatusOf(S_IFDIR | 0700, me), EFolderFault::None},
        {"own folder, sticky", StatusOf(S_IFDIR | 01700, me), EFolderFault::None},
        {"own folder, 0755", StatusOf(S_IFDIR | 0755, me), EFolderFault::OpenToOthers},
        {"own folder, 0750", StatusOf(S_IFDIR | 0750, me), EFolderFault::OpenToOthers},
        {"own folder, 0701", StatusOf(S_IFDIR | 0701, me), EFolderFault::OpenToOthers},
        {"own folder, 0500", StatusOf(S_IFDIR | 0500, me), EFolderFault::OpenToOthers},
        {"another user's folder, 0700", StatusOf(S_IFDIR | 0700, 1001), EFolderFault::OtherOwner},
        {"root's folder, 0700", StatusOf(S_IFDIR | 0700, 0), EFolderFault::OtherOwner},
        {"link", StatusOf(S_IFLNK | 0777, me), EFolderFault::Link},
        {"another user's link", StatusOf(S_IFLNK | 0777, 1001), EFolderFault::Link},
        {"file", StatusOf(S_IFREG | 0700, me), EFolderFault::NotAFolder},
        {"socket", StatusOf(S_IFSOCK | 0700, me), EFolderFault::NotAFolder},
        {"pipe", StatusOf(S_IFIFO | 0700, me), EFolderFault::NotAFolder},
    };
    for (const TCase& c : cases) EXPECT_EQ(PrivateFolderFault(c.Status, me), c.Fault) << c.Name;
}

TSessionEnvironment Session(const QByteArray& wayland, const QByteArray& display)
{
    return {QByteArray(), wayland, display, QByteArray()};
}

TEST(SingleInstancePlace, NameCarriesTheLockNameAndTheDisplay)
{
    const QString prefix = QStringLiteral("Mindtessel2_is_running-");
    EXPECT_EQ(SingleInstanceName(Session("wayland-0", ":0")), prefix + QStringLiteral("wayland_wayland-0"));
    EXPECT_EQ(SingleInstanceName(Session("", ":0")), prefix + QStringLiteral("x11_%3A0"));
    EXPECT_EQ(SingleInstanceName(Session("", "")), prefix + QStringLiteral("nodisplay"));
    // The screen number names no other display.
    EXPECT_EQ(SingleInstanceName(Session("", ":0.0")), SingleInstanceName(Session("", ":0")));
    EXPECT_EQ(SingleInstanceName(Session("", "host:10.0")), SingleInstanceName(Session("", "host:10")));

    const QByteArray longName(300, 'w');
    const QList<TSessionEnvironment> apart = {
        Session("", ":0"), Session("", ":1"), Session("", "host:0"), Session("wayland-0", ""), Session("wayland-1", ""),
        Session("x11_%3A0", ""), Session("/run/user/1000/wayland-0", ""), Session("../../etc/passwd", ""),
        Session("", "a\nb"), Session("", ""), Session(longName, ""), Session(longName + "x", ""),
    };
    QStringList names;
    for (const TSessionEnvironment& session : apart) {
        const QString name = SingleInstanceName(session);
        names.append(name);
        EXPECT_LE(name.size(), prefix.size() + 40) << qPrintable(name);
        for (const QChar c : name)
            EXPECT_TRUE(c.isLetterOrNumber() || QStringLiteral("._-~%+").contains(c)) << qPrintable(name);
    }
    names.removeDuplicates();
    EXPECT_EQ(names.size(), apart.size());
}

/** A runtime folder of the test's own (mode 0700), and sessions in it. */
class SingleInstanceStart : public ::testing::Test {
protected:
    TSessionEnvironment Session(const QByteArray& display = ":7") const
    {
        return {QFile::encodeName(Runtime.path()), QByteArray(), display, QByteArray()};
    }
    QByteArray SocketPath(const TSessionEnvironment& session) const
    {
        return QFile::encodeName(Runtime.path()) + '/' + QFile::encodeName(SingleInstanceName(session));
    }
    /** Holds the session's lock as a running instance would, on an open file of its own. */
    int HoldLock(const TSessionEnvironment& session) const
    {
        const int fd = ::open((SocketPath(session) + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        return fd;
    }

    QTemporaryDir Runtime;
};

/**
 * Runs a start on a thread of its own while this thread's event loop serves the first instance,
 * as two processes would.
 */
TInstanceStart StartBeside(const TSessionEnvironment& session, const QString& commandLine, const TInstanceWaits& waits)
{
    QEventLoop loop;
    TInstanceStart start;
    std::thread thread([&] {
        start = StartSingleInstance(session, commandLine, waits);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    thread.join();
    return start;
}

/** A first instance of a session, keeping what it is handed. */
struct TRunningFirst {
    explicit TRunningFirst(const TSessionEnvironment& session) : Start(StartSingleInstance(session, QString()))
    {
        if (Start.Instance) Start.Instance->SetReceiver([this](const QString& commandLine) { Received.append(commandLine); });
    }
    bool Running() const { return Start.Outcome == EInstanceStart::First && Start.Instance && Start.Instance->IsListening(); }

    TInstanceStart Start;
    QStringList Received;
};

TEST_F(SingleInstanceStart, FirstStartListensAndASecondHandsOverAndEnds)
{
    TRunningFirst first(Session());
    ASSERT_TRUE(first.Running());
    EXPECT_TRUE(first.Start.Message.isEmpty());

    const TInstanceStart second = StartBeside(Session(), QStringLiteral("/docs/a.mtd \"/docs/b c.mtd\" -Ix.ini"), GenerousWaits);
    EXPECT_EQ(second.Outcome, EInstanceStart::HandedOver);
    EXPECT_TRUE(second.Message.isEmpty());
    EXPECT_EQ(second.Instance, nullptr);
    EXPECT_EQ(ExitCodeWithoutRunning(second.Outcome), -1);
    EXPECT_EQ(first.Received, QStringList{QStringLiteral("/docs/a.mtd \"/docs/b c.mtd\" -Ix.ini")});
}

TEST_F(SingleInstanceStart, WithoutARuntimeFolderAPrivateFolderIsMadeInTheTemporaryFolder)
{
    const QTemporaryDir shared;
    TSessionEnvironment session = Session();
    session.RuntimeDir.clear();
    session.TempDir = QFile::encodeName(shared.path());
    ::chmod(session.TempDir.constData(), 01777);
    TRunningFirst first(session);
    ASSERT_TRUE(first.Running());
    const QByteArray folder = session.TempDir + "/mindtessel2-" + QByteArray::number(::geteuid());
    struct stat status {};
    ASSERT_EQ(::lstat(folder.constData(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(folder + '/' + QFile::encodeName(SingleInstanceName(session)))));
    EXPECT_EQ(StartBeside(session, QStringLiteral("a.mtd"), GenerousWaits).Outcome, EInstanceStart::HandedOver);
}

/** A listening socket at path whose queue is full; closed with the holder. */
struct TSquatter {
    explicit TSquatter(const QByteArray& path) : Fd(BindSocketFile(path, SOCK_CLOEXEC | SOCK_NONBLOCK))
    {
        const std::optional<sockaddr_un> address = LocalAddress(path); // there once bound
        Listening = Fd >= 0 && ::listen(Fd, 0) == 0;
        for (int i = 0; Listening && i < 64; ++i) {
            const int queued = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (::connect(queued, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
                Full = errno == EAGAIN;
                ::close(queued);
                break;
            }
            Queued.push_back(queued);
        }
    }
    ~TSquatter()
    {
        for (const int fd : Queued) ::close(fd);
        ::close(Fd);
    }
    /** How many connections wait in the queue (those the squatter made itself included). */
    int Waiting() const
    {
        int count = 0;
        for (;;) {
            const int peer = ::accept4(Fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0) return count;
            ::close(peer);
            ++count;
        }
    }
    int Fd;
    std::vector<int> Queued;
    bool Listening = false;
    bool Full = false;
};

TEST_F(SingleInstanceStart, FolderTakenByAnotherIsNeverUsedAndTheStartSaysWhy)
{
    // The shared temporary folder, where another user may make the name of our folder first.
    const QTemporaryDir shared;
    const QTemporaryDir ours; // a folder of ours that a link may lead to
    TSessionEnvironment fallback = Session();
    fallback.RuntimeDir.clear();
    fallback.TempDir = QFile::encodeName(shared.path());
    const QByteArray taken = fallback.TempDir + "/mindtessel2-" + QByteArray::number(::geteuid());
    const QByteArray runtime = QFile::encodeName(Runtime.path()) + "/runtime";

    struct TCase {
        const char* Name;
        std::function<void()> Take;
        bool InRuntime; // the runtime folder is the one taken, else the fallback
    };
    std::unique_ptr<TSquatter> squatter;
    const TCase cases[] = {
        {"a file", [&] { QFile file(QFile::decodeName(taken)); file.open(QIODevice::WriteOnly); file.write("theirs"); }, false},
        {"a link to a folder of ours", [&] { ::symlink(QFile::encodeName(ours.path()).constData(), taken.constData()); }, false},
        {"a listening socket with a full queue", [&] { squatter = std::make_unique<TSquatter>(taken); }, false},
        {"a folder open to others", [&] { ::mkdir(taken.constData(), 0700); ::chmod(taken.constData(), 0755); }, false},
        {"a runtime folder open to others", [&] { ::mkdir(runtime.constData(), 0700); ::chmod(runtime.constData(), 0755); }, true},
        {"a runtime folder that is a link", [&] { ::symlink(QFile::encodeName(ours.path()).constData(), runtime.constData()); }, true},
        {"a missing runtime folder", [] {}, true},
    };
    for (const TCase& c : cases) {
        c.Take();
        TSessionEnvironment session = fallback;
        if (c.InRuntime) session.RuntimeDir = runtime;
        const TInstanceStart start = StartSingleInstance(session, QStringLiteral("/docs/secret.mtd"), ShortWaits);
        EXPECT_EQ(start.Outcome, EInstanceStart::FolderRefused) << c.Name;
        EXPECT_EQ(start.Instance, nullptr) << c.Name;
        EXPECT_TRUE(start.Message.contains(QFile::decodeName(c.InRuntime ? runtime : taken))) << c.Name;
        EXPECT_EQ(ExitCodeWithoutRunning(start.Outcome), 1) << c.Name;
        // Nothing was made behind the link, nothing was said to the squatter, the file is as it was.
        EXPECT_TRUE(QDir(ours.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) << c.Name;
        if (squatter) {
            EXPECT_TRUE(squatter->Full);
            EXPECT_EQ(squatter->Waiting(), int(squatter->Queued.size())) << c.Name;
        }
        QFile file(QFile::decodeName(taken));
        if (QFileInfo(file).isFile() && !QFileInfo(file).isSymLink()) {
            file.open(QIODevice::ReadOnly);
            EXPECT_EQ(file.readAll(), QByteArray("theirs")) << c.Name;
        }
        squatter.reset();
        ::unlink(taken.constData());
        ::rmdir(taken.constData());
        ::unlink(runtime.constData());
        ::rmdir(runtime.constData());
    }
}

/** A listening socket at path that takes connections and reads, and never confirms a message. */
struct TDeafListener {
    explicit TDeafListener(const QByteArray& path) : Fd(BindSocketFile(path, SOCK_CLOEXEC)) { ::listen(Fd, 8); }
    ~TDeafListener() { ::close(Fd); }
    /** Takes one connection and reads what comes until it ends; the number of bytes read. */
    qsizetype ReadOne() const
    {
        const int peer = ::accept(Fd, nullptr, nullptr);
        qsizetype total = 0;
        char bytes[256];
        for (ssize_t got; (got = ::recv(peer, bytes, sizeof(bytes), 0)) > 0;) total += got;
        ::close(peer);
        return total;
    }
    int Fd;
};

TEST_F(SingleInstanceStart, HolderThatDoesNotTakeTheMessageEndsTheStartWithinTheBound)
{
    const TSessionEnvironment session = Session();
    const QByteArray path = SocketPath(session);
    const int lock = HoldLock(session);
    TRunningFirst elsewhere(Session(":elsewhere")); // reachable only through a link

    struct TCase {
        const char* Name;
        std::function<void()> Make;
    };
    std::unique_ptr<TSquatter> squatter;
    std::unique_ptr<TDeafListener> deaf;
    std::thread reader;
    const TCase cases[] = {
        {"nothing listening yet", [] {}},
        {"a file", [&] { QFile file(QFile::decodeName(path)); file.open(QIODevice::WriteOnly); }},
        {"a link to another socket", [&] { ::symlink(SocketPath(Session(":elsewhere")).constData(), path.constData()); }},
        {"a full listen queue", [&] { squatter = std::make_unique<TSquatter>(path); }},
        {"a peer that reads and never confirms", [&] {
             deaf = std::make_unique<TDeafListener>(path);
             reader = std::thread([&] { deaf->ReadOne(); });
         }},
    };
    for (const TCase& c : cases) {
        c.Make();
        const TInstanceStart start = StartBeside(session, QStringLiteral("a.mtd"), ShortWaits);
        EXPECT_EQ(start.Outcome, EInstanceStart::NotResponding) << c.Name;
        EXPECT_EQ(start.Message, NotRespondingMessage()) << c.Name;
        EXPECT_EQ(start.Instance, nullptr) << c.Name;
        EXPECT_EQ(ExitCodeWithoutRunning(start.Outcome), -1) << c.Name;
        // Whatever answered or stood there stays: a second start never deletes it.
        struct stat status {};
        EXPECT_EQ(::lstat(path.constData(), &status) == 0, std::string(c.Name) != "nothing listening yet") << c.Name;
        if (deaf) ::shutdown(deaf->Fd, SHUT_RDWR);
        if (reader.joinable()) reader.join();
        squatter.reset();
        deaf.reset();
        ::unlink(path.constData());
    }
    EXPECT_TRUE(elsewhere.Received.isEmpty());
    ::close(lock);
}

TEST_F(SingleInstanceStart, StoppedFirstInstanceEndsTheStartWithinTheBound)
{
    const TSessionEnvironment session = Session();
    const QByteArray path = SocketPath(session);
    const QByteArray lockPath = path + ".lock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // A first instance reduced to its lock and its listening socket.
        const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0600);
        if (::flock(lock, LOCK_EX) != 0) ::_exit(1);
        const int fd = BindSocketFile(path);
        if (fd < 0 || ::listen(fd, 8) != 0) ::_exit(1);
        (void)!::write(ready[1], "r", 1);
        for (;;) ::pause();
    }
    ASSERT_GT(child, 0);
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(::kill(child, SIGSTOP), 0);

    const TInstanceStart start = StartSingleInstance(session, QStringLiteral("a.mtd"), ShortWaits);
    EXPECT_EQ(start.Outcome, EInstanceStart::NotResponding);
    EXPECT_EQ(start.Message, NotRespondingMessage());
    EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(path)));

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Its end frees the lock: the next start is the first, over the socket it left.
    TRunningFirst next(session);
    EXPECT_TRUE(next.Running());
}

TEST_F(SingleInstanceStart, HolderEndingBeforeListeningLeavesTheStartToBecomeFirst)
{
    const TSessionEnvironment session = Session();
    const int lock = HoldLock(session);
    std::thread holder([lock] {
        QThread::msleep(50);
        ::close(lock);
    });
    const TInstanceStart start = StartSingleInstance(session, QStringLiteral("a.mtd"), GenerousWaits);
    holder.join();
    EXPECT_EQ(start.Outcome, EInstanceStart::First);
    ASSERT_NE(start.Instance, nullptr);
    EXPECT_TRUE(start.Instance->IsListening());
}

TEST_F(SingleInstanceStart, LeftoversOfACrashedInstanceAreTakenOver)
{
    const TSessionEnvironment session = Session();
    const QByteArray path = SocketPath(session);
    {
        // A socket file nobody listens on, and the lock file, as a crash leaves them.
        ASSERT_TRUE(MakeSocketFile(QFile::decodeName(path)));
        ::close(HoldLock(session));
    }
    TRunningFirst first(session);
    ASSERT_TRUE(first.Running());
    EXPECT_EQ(StartBeside(session, QStringLiteral("a.mtd"), GenerousWaits).Outcome, EInstanceStart::HandedOver);
    EXPECT_EQ(first.Received, QStringList{QStringLiteral("a.mtd")});
}

TEST_F(SingleInstanceStart, OverLongCommandLineIsRefusedByTheSecondStartAndTheFirstStaysReachable)
{
    const TSessionEnvironment session = Session();
    const QString tooLong(MaxHandOverBytes / 2, QLatin1Char('a')); // with its NUL, two bytes too many
    const QString longest(MaxHandOverBytes / 2 - 1, QLatin1Char('b'));
    ASSERT_FALSE(FitsOneHandOver(tooLong));
    ASSERT_TRUE(FitsOneHandOver(longest));
    {
        TRunningFirst first(session);
        ASSERT_TRUE(first.Running());
        const TInstanceStart refused = StartBeside(session, tooLong, GenerousWaits);
        EXPECT_EQ(refused.Outcome, EInstanceStart::CommandLineTooLong);
        EXPECT_FALSE(refused.Message.isEmpty());
        EXPECT_EQ(ExitCodeWithoutRunning(refused.Outcome), -1);
        EXPECT_TRUE(first.Received.isEmpty());
        EXPECT_EQ(StartBeside(session, longest, GenerousWaits).Outcome, EInstanceStart::HandedOver);
        ASSERT_EQ(first.Received.size(), 1);
        EXPECT_TRUE(first.Received.first() == longest);
    }
    // Without a running instance, the start opens its documents itself.
    EXPECT_EQ(StartSingleInstance(session, tooLong).Outcome, EInstanceStart::First);
}

TEST_F(SingleInstanceStart, StartsOnOtherDisplaysStayApart)
{
    TRunningFirst one(Session(":1"));
    TRunningFirst two(Session(":2"));
    ASSERT_TRUE(one.Running());
    ASSERT_TRUE(two.Running());
    EXPECT_EQ(StartBeside(Session(":1.0"), QStringLiteral("for one"), GenerousWaits).Outcome, EInstanceStart::HandedOver);
    EXPECT_EQ(StartBeside(Session(":2"), QStringLiteral("for two"), GenerousWaits).Outcome, EInstanceStart::HandedOver);
    EXPECT_EQ(one.Received, QStringList{QStringLiteral("for one")});
    EXPECT_EQ(two.Received, QStringList{QStringLiteral("for two")});
}

TEST_F(SingleInstanceStart, WaitAfterTheConfirmationIsTheFirstInstancesOwn)
{
    TRunningFirst first(Session());
    ASSERT_TRUE(first.Running());
    // The first instance asks the user a question for longer than the confirmation may take.
    first.Start.Instance->SetReceiver([&](const QString& commandLine) {
        QEventLoop question;
        QTimer::singleShot(6000, &question, &QEventLoop::quit);
        question.exec();
        first.Received.append(commandLine);
    });
    EXPECT_EQ(StartBeside(Session(), QStringLiteral("a.mtd"), {30000, 30000, 5000}).Outcome, EInstanceStart::HandedOver);
    EXPECT_EQ(first.Received, QStringList{QStringLiteral("a.mtd")});
}

TEST_F(SingleInstanceStart, SimultaneousStartsAlwaysGiveOneFirstThatServesTheOther)
{
    const TSessionEnvironment session = Session();
    for (int pair = 0; pair < 100; ++pair) {
        std::latch together(2);
        EInstanceStart outcomes[2];
        QStringList received[2];
        auto racer = [&](int which) {
            return QThread::create([&, which] {
                together.arrive_and_wait();
                TInstanceStart start = StartSingleInstance(session, QString::number(which), GenerousWaits);
                outcomes[which] = start.Outcome;
                if (start.Outcome != EInstanceStart::First) return;
                // Serves until the other start has been dealt with (or a generous time passed).
                QEventLoop loop;
                start.Instance->SetReceiver([&](const QString& commandLine) {
                    received[which].append(commandLine);
                    loop.quit();
                });
                QTimer::singleShot(30000, &loop, &QEventLoop::quit);
                loop.exec();
                start.Instance.reset();
            });
        };
        std::unique_ptr<QThread> threads[2] = {std::unique_ptr<QThread>(racer(0)), std::unique_ptr<QThread>(racer(1))};
        for (auto& thread : threads) thread->start();
        for (auto& thread : threads) thread->wait();
        const int first = outcomes[0] == EInstanceStart::First ? 0 : 1;
        ASSERT_EQ(outcomes[first], EInstanceStart::First) << pair;
        ASSERT_EQ(outcomes[1 - first], EInstanceStart::HandedOver) << pair;
        ASSERT_EQ(received[first], QStringList{QString::number(1 - first)}) << pair;
    }
}

} // namespace
