/*
 * Tests how one instance per user session and display is found: the socket and lock names built
 * from the session's environment, the checks on the folders that hold them, the order in which the
 * runtime, temporary and cache places are tried, and the hand-over of a command line to a running
 * first instance. A first instance is started on the test thread through TRunningFirst, and its
 * receiver records what arrives; a second start runs on its own thread through StartBeside, while
 * this thread's event loop lets the first instance serve, as two processes would. Fault cases
 * spoil folders, lock files or sockets before a start and check the outcome, the exit code, the
 * message and what stays on disk. Tests that mount file systems, name their own host or hide /proc
 * run a second time in a child process, and InTestChild tells the two runs apart.
 */
#include "SingleInstanceStart.h"
#include "SocketFile.h"
#include "TestAccounts.h"
#include "TestChild.h"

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
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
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

// Builds a status with only the type and permission bits and the owner set, so the fault checks
// are fed pure values and never touch the disk.
struct stat StatusOf(mode_t mode, uid_t owner)
{
    // Value-initialised so every field not set below is zero, such as st_gid, which this overload
    // leaves at 0.
    struct stat status {};
    status.st_mode = mode;
    status.st_uid = owner;
    return status;
}

/** A folder's status and the fault found in it. */
struct TStatusCase {
    // Streamed with a failing expectation so the row that failed can be found in the table.
    const char* Name;
    // The input handed to the fault check.
    struct stat Status;
    // The fault the check must report for Status.
    EFolderFault Fault;
};

// Only a folder owned by the given uid, whose bits for group and others are all clear and whose
// owner bits are full, passes: 0500 is refused although it opens nothing to others, and 0701 is
// refused for a single execute bit. The sticky bit is ignored (01700 passes). A link is reported
// as Link whoever owns it, so the link test comes before the owner test, and root's folder counts
// as another owner's.
TEST(SingleInstancePlace, FolderCheckAcceptsOnlyAFolderOfTheUsersAlone)
{
    // Any uid will do: PrivateFolderFault takes the user as an argument and reads nothing of the
    // system.
    const uid_t me = 1000;
    const TStatusCase cases[] = {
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
    // Every row is checked even after a failure, since EXPECT_EQ does not stop the loop.
    for (const TStatusCase& c : cases) EXPECT_EQ(PrivateFolderFault(c.Status, me), c.Fault) << c.Name;
}

// The parent-folder check also weighs the group, so this overload sets st_gid on top of mode and
// owner.
struct stat StatusOf(mode_t mode, uid_t owner, gid_t group)
{
    struct stat status = StatusOf(mode, owner);
    status.st_gid = group;
    return status;
}

// ParentFolderFault accepts a folder owned by root or by the user whose write bits for others are
// clear; a write bit for others or for the group is accepted only with the sticky bit, or for the
// group when that group is the user's private group alone. Another user's folder is refused even
// when sticky (01777).
TEST(SingleInstancePlace, FolderHoldingAPlaceMayBeChangedOnlyByTheUserOrUnderTheStickyRule)
{
    // The real effective uid is used here, and other is simply a different uid, one above it.
    const uid_t me = ::geteuid();
    const uid_t other = me + 1;
    // 1000: the user's private group; 100: a group of others; 1001: named as the user but with
    // another member; 1002: named as the user but another user's primary group too; 1003: named as
    // the user, with a second entry of its GID that names another user.
    const TAccountsOverride accounts(FakeAccounts(
        [](gid_t gid) -> QList<TGroupEntry> {
            // The group lookup answers by gid: a list of entries, possibly empty. The second
            // function given to FakeAccounts answers true only for 1002, the gid the comment above
            // describes as another user's primary group.
            switch (gid) {
            // The one group accepted as private, as in the row "own folder, own private group
            // writes" with mode 0775.
            case 1000: return {PrivateGroup()};
            // Carries the user's name yet lists another member, so its write bit counts as open to
            // the group.
            case 1001: return {TGroupEntry{FakeUserName, {QStringLiteral("mt-other")}}};
            // The same entry as 1000; only the second function set apart for 1002 makes the check
            // refuse it.
            case 1002: return {PrivateGroup()};
            // Two entries share the gid, and the second one names another user, which is enough
            // for a refusal.
            case 1003: return {PrivateGroup(), SecondEntryWithAnotherMember()};
            // No entry at all: a group the database does not know is treated as open, not as
            // private.
            case 5000: return {};
            // Any other gid, including 100 and root's group 0, is a shared group.
            default: return {SharedGroup()};
            }
        },
        [](gid_t gid) { return gid == 1002; }));
    // The rows run from accepted folders to each fault; the expected fault shows which test wins
    // when several apply, e.g. 0777 with the private group gives ParentOpenToOthers, not a pass.
    const TStatusCase cases[] = {
        {"the shared temporary folder", StatusOf(S_IFDIR | 01777, 0, 0), EFolderFault::None},
        {"root's folder others only read", StatusOf(S_IFDIR | 0755, 0, 0), EFolderFault::None},
        {"own folder", StatusOf(S_IFDIR | 0700, me, 100), EFolderFault::None},
        {"own folder, own private group writes", StatusOf(S_IFDIR | 0775, me, 1000), EFolderFault::None},
        {"own folder, sticky, all write", StatusOf(S_IFDIR | 01777, me, 100), EFolderFault::None},
        {"own folder, sticky, a shared group writes", StatusOf(S_IFDIR | 01770, me, 100), EFolderFault::None},
        {"own folder, all write", StatusOf(S_IFDIR | 0777, me, 1000), EFolderFault::ParentOpenToOthers},
        {"own folder, a shared group writes", StatusOf(S_IFDIR | 0770, me, 100), EFolderFault::ParentOpenToGroup},
        {"own folder, a group of the user's name with a member writes", StatusOf(S_IFDIR | 0775, me, 1001),
         EFolderFault::ParentOpenToGroup},
        {"own folder, a group of the user's name, another's primary, writes", StatusOf(S_IFDIR | 0775, me, 1002),
         EFolderFault::ParentOpenToGroup},
        {"own folder, a group of the user's name whose GID has a second entry naming another, writes",
         StatusOf(S_IFDIR | 0775, me, 1003), EFolderFault::ParentOpenToGroup},
        {"own folder, a group unknown to the database writes", StatusOf(S_IFDIR | 0775, me, 5000),
         EFolderFault::ParentOpenToGroup},
        {"root's folder, root's group writes", StatusOf(S_IFDIR | 0775, 0, 0), EFolderFault::ParentOpenToGroup},
        {"root's folder, all write", StatusOf(S_IFDIR | 0777, 0, 0), EFolderFault::ParentOpenToOthers},
        {"another user's folder", StatusOf(S_IFDIR | 0755, other, 1000), EFolderFault::ParentOtherOwner},
        {"another user's sticky folder", StatusOf(S_IFDIR | 01777, other, 1000), EFolderFault::ParentOtherOwner},
    };
    // Each row is checked with the fake accounts above still in place, since accounts lives to the
    // end of the test.
    for (const TStatusCase& c : cases) EXPECT_EQ(ParentFolderFault(c.Status, me), c.Fault) << c.Name;
}

// Builds a session from the two display variables and a runtime folder alone; the temporary and
// cache folders stay empty because naming does not look at them.
TSessionEnvironment Session(const QByteArray& wayland, const QByteArray& display,
                            const QByteArray& runtime = QByteArray())
{
    // The field order matches the braces in the fixture below: runtime, Wayland display, X
    // display, temporary, cache.
    return {runtime, wayland, display, QByteArray(), QByteArray()};
}

// The name is a fixed prefix, then the display's kind and the display itself with characters
// unsafe in a file name escaped, e.g. ":0" becomes "x11_%3A0"; with no display at all it is
// "nodisplay".
TEST(SingleInstancePlace, NameCarriesTheLockNameAndTheDisplay)
{
    const QString prefix = QStringLiteral("Mindtessel2_is_running-");
    // With both variables set, the Wayland display wins: ":0" is not part of the name.
    EXPECT_EQ(SingleInstanceName(Session("wayland-0", ":0")), prefix + QStringLiteral("wayland_wayland-0"));
    EXPECT_EQ(SingleInstanceName(Session("", ":0")), prefix + QStringLiteral("x11_%3A0"));
    EXPECT_EQ(SingleInstanceName(Session("", "")), prefix + QStringLiteral("nodisplay"));

    // The sessions below share a runtime folder so that a plain Wayland name and a full path in it
    // can be told apart by the naming alone.
    const QByteArray runtime = "/run/user/1000";
    // 300 and 301 characters: both must be cut to the bounded length, yet still give two names.
    const QByteArray longName(300, 'w');
    // Tricky displays: a Wayland name spelled like an X11 name's escaped form, another user's
    // socket path, a path climbing out with "..", a newline, and two long names differing only at
    // the end.
    const QList<TSessionEnvironment> apart = {
        Session("", ":0", runtime), Session("", ":1", runtime), Session("", "host:0", runtime),
        Session("", "unixhost:0", runtime), Session("wayland-0", "", runtime), Session("wayland-1", "", runtime),
        Session("x11_%3A0", "", runtime), Session("/run/user/1001/wayland-0", "", runtime),
        Session("../../etc/passwd", "", runtime), Session("", "a\nb", runtime), Session("", "", runtime),
        Session(longName, "", runtime), Session(longName + "x", "", runtime),
    };
    // Collected to check that no two distinct sessions share a name.
    QStringList names;
    for (const TSessionEnvironment& session : apart) {
        const QString name = SingleInstanceName(session);
        names.append(name);
        // Whatever the input, the name stays within 40 characters past the prefix.
        EXPECT_LE(name.size(), prefix.size() + 40) << qPrintable(name);
        // Only letters, digits and "._-~%+" may appear, so a name can hold no slash, newline or
        // other separator.
        for (const QChar c : name)
            EXPECT_TRUE(c.isLetterOrNumber() || QStringLiteral("._-~%+").contains(c)) << qPrintable(name);
    }
    // If any two names were equal, removing the duplicates would shrink the list below the number
    // of sessions.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), apart.size());
}

// The runtime and temporary names ignore Machine; the cache name appends '@' and eight more
// characters derived from the machine, stable for one machine and different for another.
TEST(SingleInstancePlace, OnlyTheCacheFolderNamesCarryTheMachine)
{
    // A session with a runtime folder, copied so both sessions differ only in Machine.
    TSessionEnvironment first = Session("", ":0", "/run/user/1000");
    TSessionEnvironment second = first;
    first.Machine = "0123456789abcdef0123456789abcdef";
    second.Machine = "fedcba9876543210fedcba9876543210";
    // The bare name of a session with neither runtime folder nor machine: the placed names must
    // equal it byte for byte, so the runtime folder does not enter the name either.
    const QByteArray bare = QFile::encodeName(SingleInstanceName(Session("", ":0")));
    // The runtime and the temporary folders are each machine's own: a name there stays as it was
    // when the machine's identity changes, and as builds that never named the machine wrote it.
    for (const EPlace place : {EPlace::Runtime, EPlace::Temporary}) {
        // The place is streamed as a number so a failure shows which place gave another name.
        EXPECT_EQ(SingleInstanceName(first, place), bare) << int(place);
        EXPECT_EQ(SingleInstanceName(second, place), bare) << int(place);
    }
    // The cache folder may be another machine's too, through a shared home folder.
    const QByteArray cached = SingleInstanceName(first, EPlace::Cache);
    // The machine part follows an '@' after the unchanged bare name.
    EXPECT_TRUE(cached.startsWith(bare + '@')) << cached.constData();
    // Nine bytes longer: the '@' and eight characters for the machine, whatever length the machine
    // string has (32 here).
    EXPECT_EQ(cached.size(), bare.size() + 9) << cached.constData();
    // Different machines get different cache names, so two machines sharing a home folder keep
    // apart.
    EXPECT_NE(cached, SingleInstanceName(second, EPlace::Cache));
    // Computed twice for the same machine, the name is the same: nothing random enters it.
    EXPECT_EQ(cached, SingleInstanceName(first, EPlace::Cache));
}

// Covers the machine's identity on a system where no machine id file can be read: it must not
// follow the host name, or a start after a rename would miss the running instance.
TEST(SingleInstancePlace, MachineStaysTheSameWhenTheHostNameChanges)
{
    // A machine without a machine id file, whose host name changes while the session lasts.
    if (!InTestChild()) {
        // In the parent the test's work is done by the child run, and the parent only skips when
        // no such child can be made.
        if (!RunTestInChildWithOwnMounts()) GTEST_SKIP() << "this system does not let the test mount files of its own (uid " << ::geteuid() << ")";
        // The parent has nothing left to check itself.
        return;
    }
    // A UTS namespace of its own lets the child set a host name without changing the system's.
    if (::unshare(CLONE_NEWUTS) != 0) GTEST_SKIP() << "this system does not let the test name a host of its own";
    // Holds the empty file that is bind-mounted over the machine id files.
    const QTemporaryDir dir;
    // Encoded once so the same bytes serve Qt's open and the mount call.
    const QByteArray empty = QFile::encodeName(dir.filePath(QStringLiteral("empty")));
    // Opening for writing creates the file with no content.
    ASSERT_TRUE(QFile(QFile::decodeName(empty)).open(QIODevice::WriteOnly));
    // Both usual machine id files are covered, so neither can supply an identity.
    for (const char* id : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        // Only an existing file can be a bind mount's target; a missing one already gives no
        // identity.
        if (QFileInfo::exists(QLatin1String(id))) {
            // MS_BIND makes the empty file appear at the id path for this child's mounts only.
            ASSERT_EQ(::mount(empty.constData(), id, nullptr, MS_BIND, nullptr), 0) << id;
        }
    }
    // The lengths, 9 and 8, are the names without a terminator, as sethostname takes them.
    ASSERT_EQ(::sethostname("mt-before", 9), 0);
    // Read under the first host name, before the rename.
    const QByteArray before = TSessionEnvironment::Current().Machine;
    // The host name now differs from the one used when before was read.
    ASSERT_EQ(::sethostname("mt-after", 8), 0);
    // A machine must still be named without an id file, or cache names would lose their machine
    // part.
    EXPECT_FALSE(before.isEmpty());
    // The same identity after the rename as before.
    EXPECT_EQ(TSessionEnvironment::Current().Machine, before);
}

// Spellings of one display must give one name, else a start would miss the running instance: X11's
// "unix:", "unix/" and screen numbers are dropped, and a Wayland name is the same as its full path
// in the runtime folder.
TEST(SingleInstancePlace, EverySpellingOfOneDisplayGivesOneName)
{
    // The runtime folder matters only for the Wayland rows, where a plain name is resolved inside
    // it.
    const QByteArray runtime = "/run/user/1000";
    // Each inner list holds spellings of one display.
    const QList<QList<TSessionEnvironment>> displays = {
        {Session("", ":93"), Session("", "unix:93"), Session("", "unix/:93"), Session("", ":93.0"),
         Session("", "unix/:93.1"), Session("", "unix:93.0")},
        {Session("", "host:10.0"), Session("", "host:10")},
        // A plain Wayland name is a socket in the runtime folder.
        {Session("wayland-0", "", runtime), Session(runtime + "/wayland-0", "", runtime),
         Session(runtime + "//wayland-0", "", runtime), Session("wayland-0", "", runtime + "/"),
         Session(runtime + "/./wayland-0", ":0", runtime)},
    };
    for (const QList<TSessionEnvironment>& spellings : displays) {
        // The first spelling is the reference the others must match.
        const QString name = SingleInstanceName(spellings.first());
        // Both variables are streamed so a failure shows which spelling differed.
        for (const TSessionEnvironment& session : spellings)
            EXPECT_EQ(SingleInstanceName(session), name) << session.WaylandDisplay.constData() << session.Display.constData();
    }
    // A remote host with the same display number is another display, so ":93" and "other:93" must
    // not meet.
    EXPECT_NE(SingleInstanceName(displays[0][0]), SingleInstanceName(Session("", "other:93")));
}

/** A runtime folder of the test's own (mode 0700), and sessions in it. */
class SingleInstanceStart : public ::testing::Test {
protected:
    // The fixture's session: no Wayland display, the given X display, ":7" by default, and the
    // three folders of this test.
    TSessionEnvironment Session(const QByteArray& display = ":7") const
    {
        // encodeName turns the Qt paths into the bytes the session holds, as the environment would
        // give them.
        return {QFile::encodeName(Runtime.path()), QByteArray(), display, QFile::encodeName(Temporary.path()),
                QFile::encodeName(Cache.path())};
    }
    // The path at which the instance listens in the runtime folder; its lock file is the same path
    // plus ".lock".
    QByteArray SocketPath(const TSessionEnvironment& session) const
    {
        // Uses the runtime place's name, which carries no machine part.
        return QFile::encodeName(Runtime.path()) + '/' + SingleInstanceName(session, EPlace::Runtime);
    }
    /** Holds the session's lock as a running instance would, on an open file of its own. */
    int HoldLock(const TSessionEnvironment& session) const
    {
        // flock locks belong to the open file, so a lock taken on this separately opened file
        // conflicts with the instance's own open of it even within one process.
        const int fd = ::open((SocketPath(session) + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // A failure here is recorded without ending the test, so the caller always gets the value
        // back.
        EXPECT_GE(fd, 0);
        // Non-blocking: if another holder already had it, the test fails at once instead of
        // hanging.
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        // The caller owns the descriptor: the lock stays held until it is closed.
        return fd;
    }

    // Removed with all its contents when the fixture ends, so every test starts with no socket or
    // lock file left over.
    QTemporaryDir Runtime;
    QTemporaryDir Temporary; // the temporary folder and the cache folder, where the instance holds places too
    // The cache folder the start may fall back to.
    QTemporaryDir Cache;
};

/**
 * Runs a start on a thread of its own while this thread's event loop serves the first instance,
 * as two processes would.
 */
TInstanceStart StartBeside(const TSessionEnvironment& session, const QString& commandLine, const TInstanceWaits& waits)
{
    // Runs on this thread: while it spins, the first instance's sockets are served here.
    QEventLoop loop;
    // Written by the worker thread and read only after join, which orders the write before the
    // read.
    TInstanceStart start;
    // The second start blocks on its own thread, as a separate process would.
    std::thread thread([&] {
        // The waits bound how long this start may take; nothing here adds a time limit of its own.
        start = StartSingleInstance(session, commandLine, waits);
        // Queued into the loop's thread: if the start ends before exec begins, the posted quit
        // still ends the loop once it runs, so no quit is lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Serves the first instance until the worker posts the quit.
    loop.exec();
    // Join comes after the loop has ended, since the worker posts its quit before it returns.
    thread.join();
    // A copy of the start's result; the thread that filled it has ended.
    return start;
}

/** A first instance of a session, keeping what it is handed. */
struct TRunningFirst {
    // Starts with an empty command line and the default waits.
    explicit TRunningFirst(const TSessionEnvironment& session) : Start(StartSingleInstance(session, QString()))
    {
        // The receiver keeps this object's address, so a TRunningFirst must stay where it was
        // built; it only records the command line.
        if (Start.Instance) Start.Instance->SetReceiver([this](const QString& commandLine) { Received.append(commandLine); });
    }
    // All three must hold: a first outcome with no instance, or an instance not listening, would
    // not serve a later start.
    bool Running() const { return Start.Outcome == EInstanceStart::First && Start.Instance && Start.Instance->IsListening(); }

    // Owns the instance: ending the TRunningFirst ends the instance and frees its lock, while its
    // files stay on disk.
    TInstanceStart Start;
    // The command lines received, in order, for tests to compare whole.
    QStringList Received;
};

// A second start hands its command line over unchanged, quotes and spaces included, and ends
// without an instance of its own.
TEST_F(SingleInstanceStart, FirstStartListensAndASecondHandsOverAndEnds)
{
    // The first start of the session, listening on this thread's event loop.
    TRunningFirst first(Session());
    // Without a listening first instance every check below would be meaningless, so the test stops
    // here.
    ASSERT_TRUE(first.Running());
    // A successful first start has nothing to tell the user.
    EXPECT_TRUE(first.Start.Message.isEmpty());

    // The quotes and spaces must arrive as they were sent: the receiver gets the whole line, not
    // split arguments.
    const TInstanceStart second = StartBeside(Session(), QStringLiteral("/docs/a.mtd \"/docs/b c.mtd\" -Ix.ini"), GenerousWaits);
    // Handed over, so the second start would end without running.
    EXPECT_EQ(second.Outcome, EInstanceStart::HandedOver);
    EXPECT_TRUE(second.Message.isEmpty());
    // A start that handed over keeps no instance.
    EXPECT_EQ(second.Instance, nullptr);
    // A hand-over maps to -1 as the code to end with.
    EXPECT_EQ(ExitCodeWithoutRunning(second.Outcome), -1);
    // The named constant agrees with that value.
    EXPECT_EQ(HandedOverExitCode, -1);
    // Exactly one command line arrived, equal to the one sent.
    EXPECT_EQ(first.Received, QStringList{QStringLiteral("/docs/a.mtd \"/docs/b c.mtd\" -Ix.ini")});
}

// With no runtime folder the start makes a folder of the user's own in the shared temporary
// folder, named with the effective uid, and puts its socket there.
TEST_F(SingleInstanceStart, WithoutARuntimeFolderAPrivateFolderIsMadeInTheTemporaryFolder)
{
    // Stands in for a system's shared temporary folder.
    const QTemporaryDir shared;
    TSessionEnvironment session = Session();
    // An empty runtime folder means the variable is not set, so the temporary folder is tried.
    session.RuntimeDir.clear();
    // Points the session at the shared folder instead of the fixture's own.
    session.TempDir = QFile::encodeName(shared.path());
    ::chmod(session.TempDir.constData(), 01777);
    // Must settle in the new folder made under the shared one.
    TRunningFirst first(session);
    // A refusal here would mean the folder checks turned down the sticky shared folder.
    ASSERT_TRUE(first.Running());
    // The per-user folder's name ends in "-" and the effective uid, e.g. "-1000" for uid 1000.
    const QByteArray folder = session.TempDir + "/mindtessel2-" + QByteArray::number(::geteuid());
    // lstat, not stat, so a link standing at the path would show as a link, not as its target.
    struct stat status {};
    // The folder must exist at exactly this path.
    ASSERT_EQ(::lstat(folder.constData(), &status), 0);
    // A real folder, not a link or file.
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // Exactly 0700 with no sticky, setgid or setuid bit, masking with 07777 to see those too.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    // Owned by the user running the start.
    EXPECT_EQ(status.st_uid, ::geteuid());
    // The socket sits inside the made folder under the session's name.
    EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(folder + '/' + QFile::encodeName(SingleInstanceName(session)))));
    // A later start must find the same folder and hand over.
    EXPECT_EQ(StartBeside(session, QStringLiteral("a.mtd"), GenerousWaits).Outcome, EInstanceStart::HandedOver);
}

/** A listening socket at path whose queue is full; closed with the holder. */
struct TSquatter {
    // Binds without blocking, so connects made below fail at once when the queue is full instead
    // of waiting.
    explicit TSquatter(const QByteArray& path) : Fd(BindSocketFile(path, SOCK_CLOEXEC | SOCK_NONBLOCK))
    {
        // The address is taken once the socket is bound, and reused for every connect below.
        const std::optional<sockaddr_un> address = LocalAddress(path); // there once bound
        // A backlog of 0 keeps the queue as short as the system allows.
        Listening = Fd >= 0 && ::listen(Fd, 0) == 0;
        // At most 64 connects; the loop stops early once one fails.
        for (int i = 0; Listening && i < 64; ++i) {
            // Each connection is made non-blocking too, so a full queue gives an error instead of
            // a wait.
            const int queued = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            // A connect that fails ends the filling; a success keeps the descriptor so the
            // connection stays queued.
            if (::connect(queued, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
                // EAGAIN from a non-blocking local connect means the queue is full; any other
                // error leaves Full false and the case that needs it is skipped.
                Full = errno == EAGAIN;
                ::close(queued);
                // No more connects are tried after the first failure.
                break;
            }
            // Kept open so the connection keeps its place in the queue until the destructor.
            Queued.push_back(queued);
        }
    }
    // Closing the queued ends first, then the listening socket, so nothing is left open after a
    // case.
    ~TSquatter()
    {
        // Each queued connection is closed.
        for (const int fd : Queued) ::close(fd);
        ::close(Fd);
    }
    /** How many connections wait in the queue (those the squatter made itself included). */
    int Waiting() const
    {
        // Counts what accept takes before the queue runs dry.
        int count = 0;
        // Accepts until the queue is empty; this drains the queue, so a second call counts
        // nothing.
        for (;;) {
            // The listening socket is non-blocking, so accept returns -1 once nothing waits
            // instead of blocking.
            const int peer = ::accept4(Fd, nullptr, nullptr, SOCK_CLOEXEC);
            // Returns the count as soon as the queue is empty.
            if (peer < 0) return count;
            ::close(peer);
            // Each accepted connection is closed at once; only the count matters.
            ++count;
        }
    }
    // The listening socket, or negative when binding failed.
    int Fd;
    // The squatter's own connections, compared against Waiting to prove nobody else connected.
    std::vector<int> Queued;
    // False when binding or listening failed; no connect is tried then.
    bool Listening = false;
    // True only when a connect failed with EAGAIN, i.e. the queue was proven full.
    bool Full = false;
};

/** Another user, for entries that must not be this user's; only root can give them away. */
constexpr uid_t OtherUser = 65534;

// lchown changes the entry itself, so a link is given away rather than its target; it fails
// without root, and the cases built on it are then skipped.
bool GiveAway(const QByteArray& path) { return ::lchown(path.constData(), OtherUser, OtherUser) == 0; }

// A temporary folder's path as the bytes the session holds.
QByteArray Encoded(const QTemporaryDir& dir) { return QFile::encodeName(dir.path()); }

/**
 * A runtime folder, a shared temporary folder (sticky, open to all) and a cache folder of a test's
 * own, each fine until a case spoils it.
 */
struct TPlaces {
    // Root is declared before the three paths, so it already exists when they are built from it;
    // reordering the members would break this.
    TPlaces() : Runtime(Encoded(Root) + "/run"), Temporary(Encoded(Root) + "/tmp"), Cache(Encoded(Root) + "/cache")
    {
        ::mkdir(Runtime.constData(), 0700);
        ::mkdir(Temporary.constData(), 0700);
        ::chmod(Temporary.constData(), 01777);
        ::mkdir(Cache.constData(), 0700);
    }
    // Each call gives a fresh session from the current fields, so a case's changes to Runtime or
    // Machine take effect on the next call.
    TSessionEnvironment Session() const
    {
        // Wayland stays empty and ":7" is the X display, as in the fixture.
        TSessionEnvironment session{Runtime, QByteArray(), ":7", Temporary, Cache};
        // Empty unless a case sets it.
        session.Machine = Machine;
        return session;
    }
    // Where the instance is expected to make its per-user folder in the temporary folder, named
    // with the effective uid.
    QByteArray TemporaryPlace() const { return Temporary + "/mindtessel2-" + QByteArray::number(::geteuid()); }
    // The folder the instance is expected to make in the cache folder.
    QByteArray CachePlace() const { return Cache + "/mindtessel2"; }
    /** A folder of the user's own (empty) that a link may lead to. */
    QByteArray Ours() const
    {
        // Made on every call; a second mkdir fails on the existing folder and leaves it as it is.
        const QByteArray ours = Encoded(Root) + "/ours";
        ::mkdir(ours.constData(), 0700);
        // The path a link can point to in the cases that test links.
        return ours;
    }
    bool OursIsEmpty() const
    {
        // Hidden and system entries are counted too, so nothing made through a link can hide from
        // the check.
        return QDir(QFile::decodeName(Encoded(Root) + "/ours")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Removed with all it holds when the TPlaces ends.
    QTemporaryDir Root;
    // Fine as made; a case may clear it to stand for an unset variable.
    QByteArray Runtime;
    QByteArray Temporary;
    QByteArray Cache;
    QByteArray Machine; // none: as a build that named no machine
};

/** Whether the session's socket is in the folder. */
bool ListensIn(const QByteArray& folder, const TSessionEnvironment& session)
{
    // lstat, so a link to a socket does not count as listening there.
    struct stat status {};
    // The entry must be a socket; a file or folder with the socket's name does not count.
    return ::lstat((folder + '/' + QFile::encodeName(SingleInstanceName(session))).constData(), &status) == 0 &&
           S_ISSOCK(status.st_mode);
}

// Each row spoils one thing and names the place the instance must settle in instead; every row
// also checks that a second start finds that same place and that nothing was made behind a link,
// in a refused temporary folder, or through a squatter's socket.
TEST(SingleInstancePlaces, UnsafePlacesArePassedOverInOrderAndEveryStartAgrees)
{
    // Some rows need root to give an entry away; without root they are skipped, but with root
    // every row must be makeable.
    const bool root = ::geteuid() == 0;
    // Outlives the row's lambda so the squatter keeps its socket and queue through both starts;
    // reset at the end of each row.
    std::unique_ptr<TSquatter> squatter;
    struct TCase {
        const char* Name;
        // A row that cannot be made here returns false and is skipped.
        std::function<bool(TPlaces&)> Spoil; // false when the case cannot be made here
        // The place the instance must settle in.
        EPlace Used;
        // When set, the row also checks that no per-user folder appears in the temporary folder.
        bool NothingInTemporary = false; // the temporary folder itself is refused: nothing is made there
    };
    // An empty runtime folder stands for the variable not being set.
    const auto noRuntime = [](TPlaces& p) { p.Runtime.clear(); };
    const TCase cases[] = {
        {"runtime folder not set", [&](TPlaces& p) { noRuntime(p); return true; }, EPlace::Temporary},
        {"runtime folder relative", [](TPlaces& p) { p.Runtime = "run"; return true; }, EPlace::Temporary},
        {"runtime folder open to others", [](TPlaces& p) { return ::chmod(p.Runtime.constData(), 0755) == 0; }, EPlace::Temporary},
        {"runtime folder missing", [](TPlaces& p) { return ::rmdir(p.Runtime.constData()) == 0; }, EPlace::Temporary},
        {"runtime folder a link to a folder of ours", [](TPlaces& p) {
             // The runtime path becomes a link to a private folder of the user's own, refused all
             // the same because it is a link.
             return ::rmdir(p.Runtime.constData()) == 0 && ::symlink(p.Ours().constData(), p.Runtime.constData()) == 0;
         }, EPlace::Temporary},
        {"runtime folder of another user", [&](TPlaces& p) { return root && GiveAway(p.Runtime); }, EPlace::Temporary},
        {"runtime folder in a folder all may write", [](TPlaces& p) {
             // A parent everyone may write without the sticky bit, so another user could swap the
             // runtime folder in it.
             const QByteArray open = p.Runtime + "-open";
             p.Runtime = open + "/run";
             // chmod sets 0777 exactly whatever the umask, which mkdir's mode would not.
             return ::mkdir(open.constData(), 0700) == 0 && ::chmod(open.constData(), 0777) == 0 &&
                    ::mkdir(p.Runtime.constData(), 0700) == 0;
         }, EPlace::Temporary},
        {"another user's folder in its place", [&](TPlaces& p) {
             noRuntime(p);
             // Another user's folder stands where the per-user folder would go; only root can make
             // one.
             return root && ::mkdir(p.TemporaryPlace().constData(), 0700) == 0 && GiveAway(p.TemporaryPlace());
         }, EPlace::Cache},
        {"a file in its place", [&](TPlaces& p) {
             // Without the runtime folder, the temporary place is the next one tried.
             noRuntime(p);
             // A plain file takes the per-user folder's name.
             QFile file(QFile::decodeName(p.TemporaryPlace()));
             // A short write would leave the row not made, so its length is checked.
             return file.open(QIODevice::WriteOnly) && file.write("theirs") == 6;
         }, EPlace::Cache},
        {"a link in its place to a folder of ours", [&](TPlaces& p) {
             // Without the runtime folder, the temporary place is the next one tried.
             noRuntime(p);
             // A link at the per-user folder's path to a folder the user owns, refused as a link.
             return ::symlink(p.Ours().constData(), p.TemporaryPlace().constData()) == 0;
         }, EPlace::Cache},
        {"a folder open to others in its place", [&](TPlaces& p) {
             // Without the runtime folder, the temporary place is the next one tried.
             noRuntime(p);
             // The folder's mode is opened by chmod afterward so the umask cannot narrow it.
             return ::mkdir(p.TemporaryPlace().constData(), 0700) == 0 && ::chmod(p.TemporaryPlace().constData(), 0755) == 0;
         }, EPlace::Cache},
        {"a listening socket with a full queue in its place", [&](TPlaces& p) {
             // Without the runtime folder, the temporary place is the next one tried.
             noRuntime(p);
             // A socket of another holder stands where the per-user folder would go, its queue
             // full so any connect would be seen.
             squatter = std::make_unique<TSquatter>(p.TemporaryPlace());
             // Made only when the queue was proven full.
             return squatter->Full;
         }, EPlace::Cache},
        {"a temporary folder all may write, without the sticky bit", [&](TPlaces& p) {
             // Without the runtime folder, the temporary folder is the next one tried.
             noRuntime(p);
             // Open to all without the sticky bit: the temporary folder itself is refused, not
             // just the place in it.
             return ::chmod(p.Temporary.constData(), 0777) == 0;
         }, EPlace::Cache, true},
        {"a temporary folder of another user", [&](TPlaces& p) {
             // Without the runtime folder, the temporary folder is the next one tried.
             noRuntime(p);
             // Its write bits are cleared too, so only the other owner causes the refusal.
             return root && ::chmod(p.Temporary.constData(), 0755) == 0 && GiveAway(p.Temporary);
         }, EPlace::Cache, true},
    };
    // Each row gets fresh places from a new TPlaces.
    for (const TCase& c : cases) {
        // Fresh folders, fine until the row spoils them.
        TPlaces places;
        // A row that cannot be made is skipped.
        if (!c.Spoil(places)) {
            // Such a skip is allowed only without root.
            EXPECT_FALSE(root) << c.Name;
            // Nothing else is checked for a skipped row.
            continue;
        }
        // Built after the spoiling, so a cleared or changed runtime folder is part of it.
        const TSessionEnvironment session = places.Session();
        // The first start settles wherever the checks allow.
        TRunningFirst first(session);
        // No row may leave the instance without a place.
        ASSERT_TRUE(first.Running()) << c.Name;
        // The expected place's folder, picked by the row's Used.
        const QByteArray used = c.Used == EPlace::Temporary ? places.TemporaryPlace() : places.CachePlace();
        // The socket must be in that folder.
        EXPECT_TRUE(ListensIn(used, session)) << c.Name;
        // Reused for the later lstat of the temporary place.
        struct stat status {};
        // The folder itself must exist at the expected path.
        ASSERT_EQ(::lstat(used.constData(), &status), 0) << c.Name;
        // Exactly 0700, whatever the umask or the row.
        EXPECT_EQ(status.st_mode & 07777, 0700u) << c.Name;
        // Every start of the session finds the same place.
        EXPECT_EQ(StartBeside(session, QStringLiteral("a.mtd"), GenerousWaits).Outcome, EInstanceStart::HandedOver) << c.Name;
        // Exactly one command line arrived, equal to the one sent.
        EXPECT_EQ(first.Received, QStringList{QStringLiteral("a.mtd")}) << c.Name;
        // Nothing was made behind a link or in a folder others may change, nothing said to a squatter.
        EXPECT_TRUE(places.OursIsEmpty()) << c.Name;
        // For rows where the temporary folder itself is refused.
        if (c.NothingInTemporary) {
            // A failing lstat shows no per-user folder was made there.
            EXPECT_NE(::lstat(places.TemporaryPlace().constData(), &status), 0) << c.Name;
        }
        // Only the squatter row has one.
        if (squatter) {
            // Only the squatter's own connections waited in the queue: neither start connected to
            // it.
            EXPECT_EQ(squatter->Waiting(), int(squatter->Queued.size())) << c.Name;
        }
        // Closes the squatter's sockets before the next row.
        squatter.reset();
    }
}

// With every place refused the start fails and names each place and what is wrong with it: the
// runtime folder's mode, the per-user folder taken by another user's folder or a file, and the
// cache folder open to all without the sticky bit, then the variables that would help.
TEST(SingleInstancePlaces, WithoutASafePlaceTheStartIsRefusedAndSaysWhatIsWrongWithEach)
{
    // Decides below how the temporary place is taken.
    const bool root = ::geteuid() == 0;
    // One set of places, every one spoiled below.
    TPlaces places;
    // The runtime folder becomes open to others, the 755 the message must show.
    ASSERT_EQ(::chmod(places.Runtime.constData(), 0755), 0);
    // Another user made the temporary place first (without root: a file stands there).
    if (root) {
        // As root, another user's folder stands at the per-user folder's path.
        ASSERT_EQ(::mkdir(places.TemporaryPlace().constData(), 0700), 0);
        // Given to the other user; ASSERT since the branch runs only as root.
        ASSERT_TRUE(GiveAway(places.TemporaryPlace()));
    } else {
        // Without root a plain file takes the per-user folder's name instead.
        QFile file(QFile::decodeName(places.TemporaryPlace()));
        // Opening for writing creates the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Open to all without the sticky bit, so the cache folder is refused as well.
    ASSERT_EQ(::chmod(places.Cache.constData(), 0777), 0);

    // ShortWaits keeps the start brief.
    const TInstanceStart start = StartSingleInstance(places.Session(), QStringLiteral("a.mtd"), ShortWaits);
    // No place was usable.
    EXPECT_EQ(start.Outcome, EInstanceStart::FolderRefused);
    // A refused start holds no instance.
    EXPECT_EQ(start.Instance, nullptr);
    // A refusal has an exit code of its own, apart from a failed hand-over.
    EXPECT_EQ(ExitCodeWithoutRunning(start.Outcome), RefusedExitCode);
    // Referred to many times below.
    const QString& message = start.Message;
    // Each of the three paths must appear in the message.
    for (const QByteArray& path : {places.Runtime, places.TemporaryPlace(), places.Cache})
        EXPECT_TRUE(message.contains(QFile::decodeName(path))) << qPrintable(message) << path.constData();
    // The runtime folder's mode appears as written in octal.
    EXPECT_TRUE(message.contains(QStringLiteral("755"))) << qPrintable(message);
    // The cache folder's missing sticky bit is named.
    EXPECT_TRUE(message.contains(QStringLiteral("スティッキービット"))) << qPrintable(message);
    // What names the fault at the temporary place depends on how it was made.
    if (root) {
        // The other user may have no account entry on this system.
        const std::optional<TUserEntry> other = LookUpUser(OtherUser);
        // The other user is named in corner brackets when an account entry exists, by number
        // otherwise.
        const QString named = other ? QStringLiteral("「%1」").arg(other->Name) : QStringLiteral("UID %1").arg(OtherUser);
        // Named twice: once for the fault and once as the one to ask.
        EXPECT_EQ(message.count(named), 2) << qPrintable(message); // the fault, and whom to ask
    } else {
        // Without root, the message says the entry is not a folder.
        EXPECT_TRUE(message.contains(QStringLiteral("フォルダではありません"))) << qPrintable(message);
    }
    // TMPDIR is named as a way out.
    EXPECT_TRUE(message.contains(QStringLiteral("TMPDIR"))) << qPrintable(message);
    // XDG_RUNTIME_DIR is named as a way out.
    EXPECT_TRUE(message.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << qPrintable(message);
    // Reused for the lstat below.
    struct stat status {};
    // A refused start made nothing in the cache folder.
    EXPECT_NE(::lstat(places.CachePlace().constData(), &status), 0);

    // Places named by no variable, or by a relative path, say so.
    const TInstanceStart unnamed = StartSingleInstance({QByteArray(), QByteArray(), ":7", "tmp", QByteArray()},
                                                       QStringLiteral("a.mtd"), ShortWaits);
    // Nothing named is usable, so the start is refused.
    EXPECT_EQ(unnamed.Outcome, EInstanceStart::FolderRefused);
    // The two empty variables are each reported as not set.
    EXPECT_EQ(unnamed.Message.count(QStringLiteral("設定されていません")), 2) << qPrintable(unnamed.Message);
    // The relative path is quoted in the message as not absolute.
    EXPECT_TRUE(unnamed.Message.contains(QStringLiteral("「tmp」は絶対パスではありません"))) << qPrintable(unnamed.Message);
}

// A cache folder writable by its group holds the place only when the fake accounts make that group
// the user's private one; with a shared group the start is refused and the message names the
// group.
TEST(SingleInstancePlaces, CacheFolderItsPrivateGroupMayWriteHoldsThePlaceAndASharedGroupsDoesNot)
{
    // The same steps run once for each kind of group.
    for (const bool privateGroup : {true, false}) {
        // The trace tells a failure in one run from one in the other.
        SCOPED_TRACE(privateGroup ? "private group" : "shared group");
        // The private and shared group entries used by the fake accounts.
        const TGroupEntry group = privateGroup ? PrivateGroup() : SharedGroup();
        // The lookup ignores the gid: whatever group the cache folder has, it is reported as this
        // group.
        const TAccountsOverride accounts(FakeAccounts([group](gid_t) { return QList{group}; }));
        // Fresh places for each run.
        TPlaces places;
        // The runtime folder is left unset.
        places.Runtime.clear();
        // The temporary folder is refused whatever the groups: only the cache folder is left.
        ASSERT_EQ(::chmod(places.Temporary.constData(), 0777), 0);
        // As a umask of 002 leaves it.
        ASSERT_EQ(::chmod(places.Cache.constData(), 0775), 0);
        // The first start is judged by its outcome below.
        TRunningFirst first(places.Session());
        // The private group's write bit is accepted.
        if (privateGroup) {
            // The cache place serves.
            ASSERT_TRUE(first.Running());
            // The socket is in the cache place.
            EXPECT_TRUE(ListensIn(places.CachePlace(), places.Session()));
            // A later start finds the cache place.
            EXPECT_EQ(StartBeside(places.Session(), QStringLiteral("a.mtd"), GenerousWaits).Outcome, EInstanceStart::HandedOver);
            // Exactly one command line arrived, equal to the one sent.
            EXPECT_EQ(first.Received, QStringList{QStringLiteral("a.mtd")});
        } else {
            // The shared group is not accepted, and no other place is left.
            EXPECT_EQ(first.Start.Outcome, EInstanceStart::FolderRefused);
            // The message names the group and says other users may write in the folder.
            EXPECT_TRUE(first.Start.Message.contains(QStringLiteral("グループ「mt-staff」のほかのユーザーも書き込めて")))
                << qPrintable(first.Start.Message);
            // Reused for the lstat below.
            struct stat status {};
            // Nothing was made in the refused cache folder.
            EXPECT_NE(::lstat(places.CachePlace().constData(), &status), 0);
        }
    }
}

/** Runs an instance of the session and ends it, leaving its lock files behind as every run does. */
bool RanBefore(const TSessionEnvironment& session)
{
    // Ends when this function returns; the running state is read before that, and the lock files
    // stay behind.
    const TRunningFirst earlier(session);
    // True only if the run got as far as listening.
    return earlier.Running();
}

// However the first instance settled, a later start in the same session must reach it and hand
// over, even when its own view of the places differs; the tests expect the instance to hold its
// lock in each usable place, so a start that finds the lock held somewhere never becomes a second
// first.
TEST(SingleInstancePlaces, ALaterStartReachesTheInstanceWhereverItSettledAndNeverBecomesASecondFirst)
{
    // Rows that mount a read-only file system run where the test may mount (a child of its own).
    const bool ownMounts = InTestChild();
    // Unlike the tests above, when no child with its own mounts can be made the rows that need
    // none still run here.
    if (!ownMounts && RunTestInChildWithOwnMounts()) return;
    // One row per way the places can look different to the later start.
    struct TCase {
        const char* Name;
        /** Spoils the places for the first start and sets them as the later start finds them. */
        std::function<bool(TPlaces&)> BeforeFirst;
        // Changes the places, or the later start's copy of the session, before the later start;
        // false when it cannot be done.
        std::function<bool(TPlaces&, TSessionEnvironment&)> BeforeLater;
        // Where the first instance must be listening.
        EPlace FirstIn;
        // Rows that mount a read-only file system run only in the child.
        bool NeedsOwnMounts = false;
    };
    // An empty runtime folder stands for the variable not being set.
    const auto noRuntime = [](TPlaces& p) { p.Runtime.clear(); };
    // For rows where the later start sees the places just as the first left them.
    const auto asFound = [](TPlaces&, TSessionEnvironment&) { return true; };
    // The later start sees another machine identity than the first did.
    const auto onANewHost = [](TPlaces&, TSessionEnvironment& later) {
        // Differs from both "old-host" and an empty machine.
        later.Machine = "new-host";
        return true;
    };
    // The rows below.
    const TCase cases[] = {
        {"the temporary place is taken at the first start, freed after",
         [&](TPlaces& p) {
             // Without the runtime folder, the temporary place is the next one tried.
             noRuntime(p);
             // A plain file takes the per-user folder's name.
             QFile file(QFile::decodeName(p.TemporaryPlace()));
             // A short write would leave the row not made, so its length is checked.
             return file.open(QIODevice::WriteOnly) && file.write("theirs") == 6;
         },
         [](TPlaces& p, TSessionEnvironment&) { return QFile::remove(QFile::decodeName(p.TemporaryPlace())); },
         EPlace::Cache},
        {"the temporary folder cannot hold a place at the first start, can after",
         [&](TPlaces& p) {
             // Without the runtime folder, the temporary folder is the next one tried.
             noRuntime(p);
             // Open to all without the sticky bit, so the first start refuses it.
             return ::chmod(p.Temporary.constData(), 0777) == 0;
         },
         [](TPlaces& p, TSessionEnvironment&) { return ::chmod(p.Temporary.constData(), 01777) == 0; }, EPlace::Cache},
        {"the later start has another temporary folder",
         [&](TPlaces& p) { noRuntime(p); return true; },
         [](TPlaces& p, TSessionEnvironment& later) {
             // The later start is given a temporary folder the first never used.
             later.TempDir = Encoded(p.Root) + "/tmp2";
             // Made 0700, a private folder the checks accept.
             return ::mkdir(later.TempDir.constData(), 0700) == 0;
         },
         EPlace::Temporary},
        {"the later start has no runtime folder", [](TPlaces&) { return true; },
         [](TPlaces&, TSessionEnvironment& later) {
             // The later start loses the runtime folder the first settled in.
             later.RuntimeDir.clear();
             // Nothing else changes.
             return true;
         },
         EPlace::Runtime},
        {"only the later start has a runtime folder", [&](TPlaces& p) { noRuntime(p); return true; },
         [](TPlaces& p, TSessionEnvironment& later) {
             // The later start gets the fixture's runtime folder, which the first start never saw.
             later.RuntimeDir = Encoded(p.Root) + "/run";
             // The first still listens in its temporary place.
             return true;
         },
         EPlace::Temporary},
        // The machine's identity changed within the session (a new host name where no machine id
        // file is), or the first start named no machine: the machine's own folders join the two.
        {"the host name changed since the first start",
         [](TPlaces& p) {
             // The first start runs with this machine name.
             p.Machine = "old-host";
             // Nothing else is spoiled.
             return true;
         },
         onANewHost,
         EPlace::Runtime},
        {"the host name changed, no runtime folder",
         [&](TPlaces& p) {
             // Without the runtime folder, the temporary place serves.
             noRuntime(p);
             // The first start runs with this machine name.
             p.Machine = "old-host";
             // Nothing else is spoiled.
             return true;
         },
         onANewHost,
         EPlace::Temporary},
        {"the first start named no machine", [](TPlaces&) { return true; }, onANewHost, EPlace::Runtime},
        // The instance holds a place where nobody listens: the later start goes on to the next it holds.
        {"a read-only runtime place with an earlier run's lock file",
         [](TPlaces& p) { return RanBefore(p.Session()) && MountReadOnly(p.Runtime.constData()); }, asFound,
         EPlace::Temporary, true},
        {"no runtime folder, a read-only temporary place with an earlier run's lock file",
         [&](TPlaces& p) {
             // Without the runtime folder, the temporary place is the first tried.
             noRuntime(p);
             // The earlier run leaves its lock file in the temporary place, and the folder is then
             // mounted read-only.
             return RanBefore(p.Session()) && MountReadOnly(p.Temporary.constData());
         },
         asFound, EPlace::Cache, true},
        {"the socket taken away from the first place the instance holds", [](TPlaces&) { return true; },
         [](TPlaces& p, TSessionEnvironment& later) {
             // Takes the socket out of the runtime folder while the first instance keeps running.
             return ::unlink((p.Runtime + '/' + QFile::encodeName(SingleInstanceName(later))).constData()) == 0;
         },
         EPlace::Runtime},
    };
    // Each row runs on fresh places.
    for (const TCase& c : cases) {
        // The row's name is attached to every failure inside it.
        SCOPED_TRACE(c.Name);
        // Rows that mount are skipped outside the child.
        if (c.NeedsOwnMounts && !ownMounts) continue;
        // Fresh folders for the row.
        TPlaces places;
        // A row that cannot be made fails the test here.
        ASSERT_TRUE(c.BeforeFirst(places));
        // The session as the first start sees it.
        const TSessionEnvironment session = places.Session();
        // The first start settles wherever the spoiled places allow.
        TRunningFirst first(session);
        // The first instance must be running before the later start.
        ASSERT_TRUE(first.Running());
        // The folder the socket is expected in: the runtime folder itself, or the per-user folder
        // in the temporary or cache folder.
        const QByteArray settled = c.FirstIn == EPlace::Runtime     ? places.Runtime
                                   : c.FirstIn == EPlace::Temporary ? places.TemporaryPlace()
                                                                    : places.CachePlace();
        // The socket must be in that folder.
        EXPECT_TRUE(ListensIn(settled, session));

        // A copy, so BeforeLater changes only the later start's view.
        TSessionEnvironment later = session;
        // The changes must succeed for the row to mean anything.
        ASSERT_TRUE(c.BeforeLater(places, later));
        // The later start runs beside the first.
        const TInstanceStart start = StartBeside(later, QStringLiteral("a.mtd"), GenerousWaits);
        // It must reach the first instance, not become a first of its own.
        EXPECT_EQ(start.Outcome, EInstanceStart::HandedOver);
        // A start that handed over keeps no instance.
        EXPECT_EQ(start.Instance, nullptr);
        // Exactly one command line arrived, equal to the one sent.
        EXPECT_EQ(first.Received, QStringList{QStringLiteral("a.mtd")});
    }
}

TEST(SingleInstancePlaces, AnotherMachineSharingTheHomeFolderRunsAnInstanceOfItsOwn)
{
    // Two machines, one home folder: the cache folder is the same folder on both; the runtime and
    // the temporary folders are each machine's own. The other machine's instance cannot be reached
    // through a socket in the shared folder, and is none of this machine's displays.
    TPlaces here;
    // A second set of folders standing for the other machine.
    TPlaces there;
    // This machine's session.
    TSessionEnvironment hereSession = here.Session();
    // The other machine's session, built from its own folders.
    TSessionEnvironment thereSession = there.Session();
    hereSession.Machine = "here";
    thereSession.Machine = "there";
    // The only folder the two share is here's cache folder.
    thereSession.CacheDir = here.Cache;
    // This machine's instance starts first.
    TRunningFirst first(hereSession);
    // It must be listening before the other start.
    ASSERT_TRUE(first.Running());
    // ShortWaits: if it tried to hand over to here's instance, the start would end quickly with
    // another outcome.
    const TInstanceStart other = StartSingleInstance(thereSession, QString(), ShortWaits);
    // The cache name carries the machine, so the other machine's start finds no lock held and
    // becomes first; the message is printed if it does not.
    EXPECT_EQ(other.Outcome, EInstanceStart::First) << qPrintable(other.Message);
    // A first start keeps an instance.
    ASSERT_NE(other.Instance, nullptr);
    // And that instance is listening.
    EXPECT_TRUE(other.Instance->IsListening());
}

/** Mounts an empty file system at path whose every inode is used once the place is made in it. */
bool MountFullFileSystem(const QByteArray& path, const QByteArray& place)
{
    // A tmpfs allowing two inodes; the mount or the place folder failing means the file system
    // cannot be made full.
    if (::mount("none", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "nr_inodes=2,mode=0700") != 0 ||
        ::mkdir(place.constData(), 0700) != 0)
        return false;
    // A probe file shows whether any inode is left after the place was made.
    const int probe = ::open((place + "/probe").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // Closed if the probe was created, in which case the function returns false below.
    if (probe >= 0) ::close(probe);
    // Full only when creation failed and errno says ENOSPC.
    return probe < 0 && errno == ENOSPC;
}

// A cache folder that is full or read-only is passed over while the runtime folder serves; a start
// left with only that place becomes first when an earlier run's lock file lets it lock there, and
// otherwise is refused with the reason.
TEST(SingleInstancePlaces, AFullOrReadOnlyPlaceIsPassedOverWhileAnotherServes)
{
    // In the parent the test's work is done by the child run, and the parent only skips when no
    // such child can be made.
    if (!InTestChild()) {
        if (!RunTestInChildWithOwnMounts()) GTEST_SKIP() << "this system does not let the test mount file systems (uid " << ::geteuid() << ")";
        // The parent has nothing left to check itself.
        return;
    }
    // What a start finds when the cache place is the only one left.
    enum class EAlone { Refused, HoldsTheLock };
    // One row per way the cache folder's file system fails.
    struct TCase {
        // Attached to every failure inside the row.
        const char* Name;
        std::function<bool(TPlaces&)> Spoil; // the cache folder's file system
        EAlone Alone;                        // the cache place as the only one
        // Left at 0 for the row that holds the lock, which never reads it.
        int Error = 0;                       // the refusal's reason
    };
    // Two refusal rows, for ENOSPC and EROFS, and one row that holds the lock.
    const TCase cases[] = {
        {"full", [](TPlaces& p) { return MountFullFileSystem(p.Cache, p.CachePlace()); }, EAlone::Refused, ENOSPC},
        {"read-only, with the lock file of an earlier run",
         [](TPlaces& p) {
             {
                 // An earlier run of the session that leaves its lock file in the cache place.
                 const TRunningFirst earlier(p.Session());
                 // The row cannot be made without it.
                 if (!earlier.Running()) return false;
             }
             // The earlier run has ended, so the folder is mounted read-only with its lock file
             // inside.
             return MountReadOnly(p.Cache.constData());
         },
         EAlone::HoldsTheLock},
        {"read-only, never used", [](TPlaces& p) { return ::mkdir(p.CachePlace().constData(), 0700) == 0 && MountReadOnly(p.Cache.constData()); },
         EAlone::Refused, EROFS},
    };
    // Each row runs on fresh places.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Fresh folders for the row.
        TPlaces places;
        // The row's spoiling must succeed.
        ASSERT_TRUE(c.Spoil(places));
        // The session with all three places.
        const TSessionEnvironment session = places.Session();
        {
            // Ends at the block's close, freeing the lock before the start below that has only the
            // cache place.
            TRunningFirst first(session);
            // The message is printed if the first start fails.
            ASSERT_TRUE(first.Running()) << qPrintable(first.Start.Message);
            // With all three places, the socket is in the runtime folder.
            EXPECT_TRUE(ListensIn(places.Runtime, session));
            // A later start with all three places reaches the first.
            EXPECT_EQ(StartBeside(session, QStringLiteral("a.mtd"), GenerousWaits).Outcome, EInstanceStart::HandedOver);
            // Exactly one command line arrived, equal to the one sent.
            EXPECT_EQ(first.Received, QStringList{QStringLiteral("a.mtd")});
            // Only the row whose lock file exists.
            if (c.Alone == EAlone::HoldsTheLock) {
                // It holds the lock there too: a start that finds only that place never becomes a second first.
                TSessionEnvironment cacheOnly = session;
                // Seeing only the cache place.
                cacheOnly.RuntimeDir.clear();
                cacheOnly.TempDir.clear();
                // The lock there is held but no socket answers, so the start gives up within
                // ShortWaits rather than becoming a second first.
                EXPECT_EQ(StartSingleInstance(cacheOnly, QStringLiteral("b.mtd"), ShortWaits).Outcome, EInstanceStart::NotResponding);
            }
        }
        // A start that sees only the cache place, after the first instance has ended.
        TSessionEnvironment alone = session;
        alone.RuntimeDir.clear();
        alone.TempDir.clear();
        // ShortWaits keeps a start that cannot succeed brief.
        const TInstanceStart start = StartSingleInstance(alone, QStringLiteral("a.mtd"), ShortWaits);
        // With an existing lock file a read-only folder is enough to become first.
        if (c.Alone == EAlone::HoldsTheLock) {
            // The message is printed if it is not.
            EXPECT_EQ(start.Outcome, EInstanceStart::First) << qPrintable(start.Message);
            // The refusal checks below are not for this row.
            continue;
        }
        // The only place left: refused, saying why and only what helps.
        EXPECT_EQ(start.Outcome, EInstanceStart::FolderRefused);
        // The cache place's path is named.
        EXPECT_TRUE(start.Message.contains(QFile::decodeName(places.CachePlace()))) << qPrintable(start.Message);
        // qt_error_string gives the system's text for the row's errno, ENOSPC or EROFS.
        EXPECT_TRUE(start.Message.contains(qt_error_string(c.Error))) << qPrintable(start.Message);
        // Removing a file would not help here, so the message does not advise it.
        EXPECT_FALSE(start.Message.contains(QStringLiteral("このファイルを消して"))) << qPrintable(start.Message);
        // Free disk space is mentioned for the full file system alone.
        EXPECT_EQ(start.Message.contains(QStringLiteral("ディスクの空き")), c.Error == ENOSPC) << qPrintable(start.Message);
        // The runtime folder variable is named as a way out.
        EXPECT_TRUE(start.Message.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << qPrintable(start.Message);
    }
}

// Hides /proc in a child run, so sockets are reached by their paths; a path too long for a local
// socket address pushes the instance to the next place, and when every path is too long the start
// is refused.
TEST(SingleInstancePlaces, WithoutProcAStartHandsOverThroughThePathsOfItsPlaces)
{
    // In the parent the test's work is done by the child run, and the parent only skips when no
    // such child can be made.
    if (!InTestChild()) {
        if (!RunTestInChildWithoutProc()) GTEST_SKIP() << "this system does not let the test hide /proc (uid " << ::geteuid() << ")";
        // The parent has nothing left to check itself.
        return;
    }
    // Reused for the check below.
    struct stat status {};
    // The test means nothing if /proc can still be read.
    ASSERT_NE(::stat("/proc/self", &status), 0) << "/proc is still there";

    // Past the length a local socket's path can have, once joined to the temporary root.
    const QByteArray longName(150, 'd');
    // One row per place the socket must settle in.
    struct TCase {
        const char* Name;
        // Changes the places before the first start.
        std::function<void(TPlaces&)> Set;
        // The expected place's path as a member of TPlaces; null stands for the runtime folder
        // itself.
        QByteArray (TPlaces::*Used)() const;
    };
    // Three rows: the runtime folder, no runtime folder, and a runtime folder with a long path.
    const TCase cases[] = {
        {"in the runtime folder", [](TPlaces&) {}, nullptr},
        {"without a runtime folder", [](TPlaces& p) { p.Runtime.clear(); }, &TPlaces::TemporaryPlace},
        {"past a runtime folder whose path is too long", [&](TPlaces& p) {
             // A runtime folder whose path is too long for a socket address.
             p.Runtime = Encoded(p.Root) + '/' + longName;
             ::mkdir(p.Runtime.constData(), 0700);
         }, &TPlaces::TemporaryPlace},
    };
    // Each row runs on fresh places.
    for (const TCase& c : cases) {
        // Attached to every failure inside the row.
        SCOPED_TRACE(c.Name);
        // Fresh folders for the row.
        TPlaces places;
        // Applies the row's change.
        c.Set(places);
        // Built after the change.
        const TSessionEnvironment session = places.Session();
        // The first start settles where a path fits.
        TRunningFirst first(session);
        // Some place must fit.
        ASSERT_TRUE(first.Running());
        // Calls the member for the row's place, or takes the runtime folder when it is null.
        EXPECT_TRUE(ListensIn(c.Used ? (places.*c.Used)() : places.Runtime, session));
        // A later start reaches the first through the same path.
        EXPECT_EQ(StartBeside(session, QStringLiteral("a.mtd"), GenerousWaits).Outcome, EInstanceStart::HandedOver);
        // Exactly one command line arrived, equal to the one sent.
        EXPECT_EQ(first.Received, QStringList{QStringLiteral("a.mtd")});
    }

    // Where every path is too long, the start is refused and told what helps without /proc.
    TPlaces places;
    // Each folder is lengthened by the long name, so no place has a path short enough.
    for (QByteArray* folder : {&places.Runtime, &places.Temporary, &places.Cache}) {
        *folder += '/' + longName;
        // Made 0700: accepted as a private folder, so length is the only fault.
        ASSERT_EQ(::mkdir(folder->constData(), 0700), 0);
    }
    // ShortWaits keeps the start brief.
    const TInstanceStart refused = StartSingleInstance(places.Session(), QStringLiteral("a.mtd"), ShortWaits);
    // No place was usable.
    EXPECT_EQ(refused.Outcome, EInstanceStart::FolderRefused);
    // Each of the three places is reported with the same wording about the missing /proc and the
    // overlong path.
    EXPECT_EQ(refused.Message.count(QStringLiteral("/proc が使えず、パスが長すぎて")), 3) << qPrintable(refused.Message);
    // Mounting /proc is offered as a bullet point.
    EXPECT_TRUE(refused.Message.contains(QStringLiteral("・/proc をマウントする"))) << qPrintable(refused.Message);
    // The advice to pick a shorter path appears twice.
    EXPECT_EQ(refused.Message.count(QStringLiteral("パスの短い、")), 2) << qPrintable(refused.Message);
}

// Unlike the test above, /proc is not hidden: a 200-character folder in each place alone still
// starts and hands over.
TEST(SingleInstancePlaces, LongFoldersStartAndHandOver)
{
    // Each place is tested on its own.
    for (const EPlace place : {EPlace::Runtime, EPlace::Temporary, EPlace::Cache}) {
        // Fresh places for each one.
        TPlaces places;
        // One long folder of the user's own.
        const QByteArray longFolder = Encoded(places.Root) + '/' + QByteArray(200, 'd');
        // Must exist before it is named in a session.
        ASSERT_EQ(::mkdir(longFolder.constData(), 0700), 0);
        // The folder the socket must be in; for the temporary and cache places it is replaced by
        // the per-user folder inside.
        QByteArray used = longFolder;
        // The other places are emptied so the one under test is the only choice.
        switch (place) {
        // The runtime folder is used as it is.
        case EPlace::Runtime: places.Runtime = longFolder; break;
        // The temporary folder takes the long path.
        case EPlace::Temporary:
            // The runtime folder is left unset.
            places.Runtime.clear();
            // The long folder becomes the temporary folder.
            places.Temporary = longFolder;
            // The socket goes into the per-user folder inside it.
            used = places.TemporaryPlace();
            // No other setting changes.
            break;
        // The cache folder takes the long path.
        case EPlace::Cache:
            // The runtime folder is left unset.
            places.Runtime.clear();
            // And the temporary folder too.
            places.Temporary.clear();
            // The long folder becomes the cache folder.
            places.Cache = longFolder;
            // The socket goes into the per-user folder inside it.
            used = places.CachePlace();
            // No other setting changes.
            break;
        }
        // Built after the changes.
        const TSessionEnvironment session = places.Session();
        // The first start settles in the place under test.
        TRunningFirst first(session);
        // The place is printed as a number with the message.
        ASSERT_TRUE(first.Running()) << int(place) << qPrintable(first.Start.Message);
        // The socket is in the expected folder.
        EXPECT_TRUE(ListensIn(used, session)) << int(place);
        // A later start reaches the first through the same path.
        EXPECT_EQ(StartBeside(session, QStringLiteral("a.mtd"), GenerousWaits).Outcome, EInstanceStart::HandedOver)
            << int(place);
        // Exactly one command line arrived, equal to the one sent.
        EXPECT_EQ(first.Received, QStringList{QStringLiteral("a.mtd")}) << int(place);
    }
}

// A lock file that cannot be used (a folder, a link, another user's file) makes the runtime place
// be passed over while the others serve; when it is the only place, the start is refused and names
// the file.
TEST_F(SingleInstanceStart, LockFileThatCannotBeUsedPassesItsPlaceOverUnlessItIsTheLast)
{
    // The session with all three places.
    const TSessionEnvironment session = Session();
    // The same session with the runtime folder as its only place.
    TSessionEnvironment alone = session;
    // The temporary folder is left unset.
    alone.TempDir.clear();
    // And the cache folder too.
    alone.CacheDir.clear();
    // The lock file in the runtime folder, spoiled in each row.
    const QByteArray lock = SocketPath(session) + ".lock";
    // A file of the user's own that the link row points at; it must stay empty.
    const QByteArray ours = QFile::encodeName(Cache.filePath(QStringLiteral("ours")));
    // One row per kind of unusable lock file.
    struct TCase {
        const char* Name;
        // Makes the spoiled lock file; false when it cannot be made here.
        std::function<bool()> Make;
    };
    // Three rows, the last needing root.
    const TCase cases[] = {
        {"a folder", [&] { return ::mkdir(lock.constData(), 0700) == 0; }},
        {"a link to a file of ours", [&] {
             // Creates the file the link will point at.
             QFile file(QFile::decodeName(ours));
             // A link standing where the lock file goes.
             return file.open(QIODevice::WriteOnly) && ::symlink(ours.constData(), lock.constData()) == 0;
         }},
        {"another user's file", [&] {
             // Creates the lock file itself.
             QFile file(QFile::decodeName(lock));
             // The root check comes first, so without root nothing is created and the row is
             // skipped.
             return ::geteuid() == 0 && file.open(QIODevice::WriteOnly) && GiveAway(lock);
         }},
    };
    // Each row leaves the lock path cleaned up for the next.
    for (const TCase& c : cases) {
        // Attached to every failure inside the row.
        SCOPED_TRACE(c.Name);
        // A row that cannot be made is skipped.
        if (!c.Make()) continue; // another user's file needs root
        {
            // The other places serve: the program starts there, and a later start finds it.
            TRunningFirst first(session);
            // The message is printed if the first start fails.
            ASSERT_TRUE(first.Running()) << qPrintable(first.Start.Message);
            // No socket was put in the runtime folder, whose lock could not be used.
            EXPECT_FALSE(ListensIn(QFile::encodeName(Runtime.path()), session));
            // A later start still reaches the first through another place.
            EXPECT_EQ(StartBeside(session, QStringLiteral("a.mtd"), GenerousWaits).Outcome, EInstanceStart::HandedOver);
            // Exactly one command line arrived, equal to the one sent.
            EXPECT_EQ(first.Received, QStringList{QStringLiteral("a.mtd")});
        }
        // The only place left: the start is refused, naming the file and what helps.
        const TInstanceStart start = StartSingleInstance(alone, QStringLiteral("a.mtd"), ShortWaits);
        // The runtime folder was the only place.
        EXPECT_EQ(start.Outcome, EInstanceStart::FolderRefused);
        // A refused start holds no instance.
        EXPECT_EQ(start.Instance, nullptr);
        // It ends with the refusal code.
        EXPECT_EQ(ExitCodeWithoutRunning(start.Outcome), RefusedExitCode);
        // The lock file is named in corner brackets.
        EXPECT_TRUE(start.Message.contains(QStringLiteral("ロックファイル「%1」").arg(QFile::decodeName(lock))))
            << qPrintable(start.Message);
        // Deleting the file first is advised.
        EXPECT_TRUE(start.Message.contains(QStringLiteral("このファイルを消してから"))) << qPrintable(start.Message);
        // Nothing was written through the link.
        EXPECT_EQ(QFileInfo(QFile::decodeName(ours)).size(), 0);
        ::unlink(lock.constData());
        ::rmdir(lock.constData());
    }
}

// A lock that fails as on a file system without locks makes its place be passed over; when every
// place fails that way the start is refused with the lock's error and no advice to delete the
// file.
TEST_F(SingleInstanceStart, PlaceWhoseFileSystemTakesNoLocksIsPassedOverUnlessItIsTheLast)
{
    // Locks fail in the folders named here, as on a file system without locks.
    QList<QByteArray> lockless;
    // Replaces each lock attempt; lockless is captured by reference, so changing it between starts
    // changes which places fail.
    const TLockAttemptOverride override([&](int fd) {
        // The lock file is known only by its descriptor here.
        struct stat status {};
        ::fstat(fd, &status);
        // The descriptor has no path, so it is matched to a lock file by device and inode.
        for (const QByteArray& folder : std::as_const(lockless)) {
            // A folder that does not exist is skipped.
            struct stat place {};
            // Only an existing folder is compared.
            if (::stat(folder.constData(), &place) == 0) {
                // The lock file's path in that folder, named with the session's default name.
                const QByteArray lock = folder + '/' + QFile::encodeName(SingleInstanceName(Session())) + ".lock";
                struct stat file {};
                // Device and inode must both match, since an inode number alone can repeat across
                // file systems.
                if (::stat(lock.constData(), &file) == 0 && file.st_ino == status.st_ino && file.st_dev == status.st_dev) {
                    // ENOLCK, as a file system without locks reports it.
                    errno = ENOLCK;
                    // This place's lock fails.
                    return ELock::Failed;
                }
            }
        }
        // Everything else locks for real: taken, held by another, or failed.
        return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? ELock::Taken : errno == EWOULDBLOCK ? ELock::Held : ELock::Failed;
    });
    // The fixture's runtime folder as bytes.
    const QByteArray runtime = QFile::encodeName(Runtime.path());
    // The per-user folder in the cache folder, as TPlaces::CachePlace builds it.
    const QByteArray cache = QFile::encodeName(Cache.path()) + "/mindtessel2";
    // The per-user folder in the temporary folder, named with the effective uid.
    const QByteArray temporary = QFile::encodeName(Temporary.path()) + "/mindtessel2-" + QByteArray::number(::geteuid());
    {
        // Only the temporary place can lock.
        lockless = {cache, runtime};
        // The first start settles there.
        TRunningFirst first(Session());
        // A working place remains, so the start must not be refused.
        ASSERT_TRUE(first.Running());
        // A later start reaches it there.
        EXPECT_EQ(StartBeside(Session(), QStringLiteral("a.mtd"), GenerousWaits).Outcome, EInstanceStart::HandedOver);
        // Exactly one command line arrived, equal to the one sent.
        EXPECT_EQ(first.Received, QStringList{QStringLiteral("a.mtd")});
    }
    // No place can lock now; the first instance has ended with the block above.
    lockless = {runtime, temporary, cache};
    // ShortWaits keeps the start brief.
    const TInstanceStart refused = StartSingleInstance(Session(), QStringLiteral("a.mtd"), ShortWaits);
    // No lockable place is left.
    EXPECT_EQ(refused.Outcome, EInstanceStart::FolderRefused);
    // The cache place's lock file is named in the message.
    EXPECT_TRUE(refused.Message.contains(QFile::decodeName(cache + '/' + QFile::encodeName(SingleInstanceName(Session())) + ".lock")))
        << qPrintable(refused.Message);
    // And the system's text for ENOLCK.
    EXPECT_TRUE(refused.Message.contains(qt_error_string(ENOLCK))) << qPrintable(refused.Message);
    // Taking the file away would not help there.
    EXPECT_FALSE(refused.Message.contains(QStringLiteral("このファイルを消して"))) << qPrintable(refused.Message);
}

// Starts on several spellings of one X display reach one instance, and so does a Wayland display
// given as its full path in the runtime folder.
TEST_F(SingleInstanceStart, EverySpellingOfOneDisplayReachesOneInstance)
{
    // The first instance for display ":93".
    TRunningFirst x11(Session(":93"));
    // It must be running before the later starts.
    ASSERT_TRUE(x11.Running());
    // Each spelling sends itself as its command line, so what arrived shows which start got
    // through.
    for (const char* display : {"unix:93", "unix/:93", ":93.0"})
        EXPECT_EQ(StartBeside(Session(display), QString::fromLatin1(display), GenerousWaits).Outcome, EInstanceStart::HandedOver)
            << display;
    // All three arrived at the ":93" instance, in the order sent.
    EXPECT_EQ(x11.Received, (QStringList{QStringLiteral("unix:93"), QStringLiteral("unix/:93"), QStringLiteral(":93.0")}));

    // No X display: the Wayland name alone names the session.
    TSessionEnvironment plain = Session(QByteArray());
    // The plain name is resolved in the runtime folder.
    plain.WaylandDisplay = "wayland-0";
    // A copy of plain, differing only in the Wayland display below.
    TSessionEnvironment absolute = plain;
    // The same socket given by its full path.
    absolute.WaylandDisplay = QFile::encodeName(Runtime.path()) + "/wayland-0";
    // The first instance for the plain name.
    TRunningFirst wayland(plain);
    // It must be running before the start below.
    ASSERT_TRUE(wayland.Running());
    // The full path reaches it.
    EXPECT_EQ(StartBeside(absolute, QStringLiteral("absolute"), GenerousWaits).Outcome, EInstanceStart::HandedOver);
    // Exactly one command line arrived, equal to the one sent.
    EXPECT_EQ(wayland.Received, QStringList{QStringLiteral("absolute")});
}

// A start that gives up on a busy first instance ends with its own code, and its command line is
// never delivered later, even once the first instance serves again.
TEST_F(SingleInstanceStart, StartThatGivesUpEndsWithItsOwnCodeAndItsDocumentsNeverOpen)
{
    // The first instance, serving only while this thread's event loop runs.
    TRunningFirst first(Session());
    // It must be running before the starts below.
    ASSERT_TRUE(first.Running());
    // Child objects of the instance when idle; each connection raises the count until it is done
    // with.
    const qsizetype listening = first.Start.Instance->children().size(); // a notifier for each place
    // The first instance is busy, serving nobody, for longer than the second start waits.
    TInstanceStart gaveUp;
    // Joined at once, so this thread runs no event loop while the start waits and the first
    // instance cannot answer.
    std::thread([&] { gaveUp = StartSingleInstance(Session(), QStringLiteral("given up.mtd"), ShortWaits); }).join();
    // Gave up within ShortWaits.
    EXPECT_EQ(gaveUp.Outcome, EInstanceStart::NotResponding);
    // Gives the fixed message for an instance that does not respond.
    EXPECT_EQ(gaveUp.Message, NotRespondingMessage());
    // Ends with the code for a failed hand-over.
    EXPECT_EQ(ExitCodeWithoutRunning(gaveUp.Outcome), HandOverFailedExitCode);
    // That code differs from the hand-over's code.
    EXPECT_NE(ExitCodeWithoutRunning(gaveUp.Outcome), ExitCodeWithoutRunning(EInstanceStart::HandedOver));

    // Serving again, it takes the next start's documents, never those of the start that told its
    // user they did not arrive.
    EXPECT_EQ(StartBeside(Session(), QStringLiteral("next.mtd"), GenerousWaits).Outcome, EInstanceStart::HandedOver);
    // Serves until every connection, the given-up one included, is gone, so a late delivery of it
    // would have reached the receiver first.
    ServeUntil([&] { return first.Start.Instance->children().size() == listening; }); // every connection done with
    // Only the next start's command line arrived.
    EXPECT_EQ(first.Received, QStringList{QStringLiteral("next.mtd")});
}

/** A listening socket at path that takes connections and reads, and never confirms a message. */
struct TDeafListener {
    // A blocking socket listening with a backlog of 8.
    explicit TDeafListener(const QByteArray& path) : Fd(BindSocketFile(path, SOCK_CLOEXEC)) { ::listen(Fd, 8); }
    // Closing it also wakes a ReadOne blocked in accept.
    ~TDeafListener() { ::close(Fd); }
    /** Takes one connection and reads what comes until it ends; the number of bytes read. */
    qsizetype ReadOne() const
    {
        // Blocks until a connection or until the socket is shut down.
        const int peer = ::accept(Fd, nullptr, nullptr);
        // Bytes read from the connection.
        qsizetype total = 0;
        // A fixed buffer read in a loop.
        char bytes[256];
        // Reads until the peer closes or an error; nothing is ever written back, so no
        // confirmation is sent.
        for (ssize_t got; (got = ::recv(peer, bytes, sizeof(bytes), 0)) > 0;) total += got;
        ::close(peer);
        // The bytes read.
        return total;
    }
    // The listening socket, closed in the destructor.
    int Fd;
};

// With the lock held, whatever stands at the socket path (nothing, a file, a link, a full queue, a
// peer that never confirms) makes the start give up within the bound, and it deletes nothing.
TEST_F(SingleInstanceStart, HolderThatDoesNotTakeTheMessageEndsTheStartWithinTheBound)
{
    // The fixture's session.
    const TSessionEnvironment session = Session();
    // The socket path the cases spoil.
    const QByteArray path = SocketPath(session);
    // Held by the test, so every start sees an instance and must not become first.
    const int lock = HoldLock(session);
    // A real instance on another display, whose socket the link case points at; it must receive
    // nothing.
    TRunningFirst elsewhere(Session(":elsewhere")); // reachable only through a link

    // One row per thing at the socket path.
    struct TCase {
        const char* Name;
        // Puts the row's thing at the path.
        std::function<void()> Make;
    };
    // Declared outside the rows so their sockets live through the start and are closed after the
    // checks.
    std::unique_ptr<TSquatter> squatter;
    // Declared outside the rows for the same reason.
    std::unique_ptr<TDeafListener> deaf;
    // Joined after each row that started it.
    std::thread reader;
    // Five rows.
    const TCase cases[] = {
        {"nothing listening yet", [] {}},
        {"a file", [&] { QFile file(QFile::decodeName(path)); file.open(QIODevice::WriteOnly); }},
        {"a link to another socket", [&] { ::symlink(SocketPath(Session(":elsewhere")).constData(), path.constData()); }},
        {"a full listen queue", [&] { squatter = std::make_unique<TSquatter>(path); }},
        {"a peer that reads and never confirms", [&] {
             // Listens at the socket path itself.
             deaf = std::make_unique<TDeafListener>(path);
             // Reads on its own thread while the start runs beside this thread's loop.
             reader = std::thread([&] { deaf->ReadOne(); });
         }},
    };
    // Each row is followed by cleanup of the path.
    for (const TCase& c : cases) {
        // Spoils the socket path.
        c.Make();
        // ShortWaits keeps the start brief.
        const TInstanceStart start = StartBeside(session, QStringLiteral("a.mtd"), ShortWaits);
        // Ends without reaching an instance.
        EXPECT_EQ(start.Outcome, EInstanceStart::NotResponding) << c.Name;
        // Gives the fixed not-responding message.
        EXPECT_EQ(start.Message, NotRespondingMessage()) << c.Name;
        // No instance is kept.
        EXPECT_EQ(start.Instance, nullptr) << c.Name;
        // Ends with the code for a failed hand-over.
        EXPECT_EQ(ExitCodeWithoutRunning(start.Outcome), HandOverFailedExitCode) << c.Name;
        // Whatever answered or stood there stays: a second start never deletes it.
        struct stat status {};
        // The path exists afterward for every row but the first, where nothing was there to
        // delete.
        EXPECT_EQ(::lstat(path.constData(), &status) == 0, std::string(c.Name) != "nothing listening yet") << c.Name;
        // Shutting the listening socket down wakes the reader if it is still waiting in accept or
        // recv.
        if (deaf) ::shutdown(deaf->Fd, SHUT_RDWR);
        // Safe only after that wake, or the join would wait.
        if (reader.joinable()) reader.join();
        // Closes the squatter's sockets.
        squatter.reset();
        // Closes the deaf listener.
        deaf.reset();
        ::unlink(path.constData());
    }
    // The link was not followed to the other display's instance.
    EXPECT_TRUE(elsewhere.Received.isEmpty());
    ::close(lock);
}

// A stopped first instance that holds the lock and a listening socket never answers, so the start
// gives up within the bound and leaves the socket; once that process ends, the next start becomes
// first over the old socket.
TEST_F(SingleInstanceStart, StoppedFirstInstanceEndsTheStartWithinTheBound)
{
    // The fixture's session.
    const TSessionEnvironment session = Session();
    // The socket path the child listens on.
    const QByteArray path = SocketPath(session);
    // The lock file's path.
    const QByteArray lockPath = path + ".lock";
    // The child writes one byte here once it is ready.
    int ready[2];
    // Without the pipe the parent could not wait for the child.
    ASSERT_EQ(::pipe(ready), 0);
    // A separate process, as a real first instance would be.
    const pid_t child = ::fork();
    // The child's branch never returns.
    if (child == 0) {
        // A first instance reduced to its lock and its listening socket.
        const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0600);
        // Blocks until the lock is taken, then keeps it for the rest of the child's life.
        if (::flock(lock, LOCK_EX) != 0) ::_exit(1);
        // Binds the socket path.
        const int fd = BindSocketFile(path);
        // A failed bind or listen ends the child with code 1.
        if (fd < 0 || ::listen(fd, 8) != 0) ::_exit(1);
        (void)!::write(ready[1], "r", 1);
        // Waits forever, never accepting, until it is killed.
        for (;;) ::pause();
    }
    // The fork must have succeeded.
    ASSERT_GT(child, 0);
    ::close(ready[1]);
    // The byte from the child.
    char byte = 0;
    // Blocks until the child is ready, so it is stopped only after it listens.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    // A stopped process keeps its lock and socket but cannot answer.
    ASSERT_EQ(::kill(child, SIGSTOP), 0);

    // ShortWaits keeps the start brief.
    const TInstanceStart start = StartSingleInstance(session, QStringLiteral("a.mtd"), ShortWaits);
    // Ends without reaching an instance.
    EXPECT_EQ(start.Outcome, EInstanceStart::NotResponding);
    // Gives the fixed not-responding message.
    EXPECT_EQ(start.Message, NotRespondingMessage());
    // The socket file stays.
    EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(path)));

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Its end frees the lock: the next start is the first, over the socket it left.
    TRunningFirst next(session);
    // The killed child's lock is free, so the new start becomes first over the left socket.
    EXPECT_TRUE(next.Running());
}

// A lock holder that ends before listening leaves the waiting start to take the lock and become
// first.
TEST_F(SingleInstanceStart, HolderEndingBeforeListeningLeavesTheStartToBecomeFirst)
{
    // The fixture's session.
    const TSessionEnvironment session = Session();
    // The lock is held first.
    const int lock = HoldLock(session);
    // Closes the lock after 50 ms, freeing it while the start waits.
    std::thread holder([lock] {
        // Long enough for the start to find the lock held.
        QThread::msleep(50);
        ::close(lock);
    });
    // GenerousWaits lets the start outlast the holder.
    const TInstanceStart start = StartSingleInstance(session, QStringLiteral("a.mtd"), GenerousWaits);
    // Joined once the start has returned.
    holder.join();
    // The freed lock made it first.
    EXPECT_EQ(start.Outcome, EInstanceStart::First);
    // A first start keeps an instance.
    ASSERT_NE(start.Instance, nullptr);
    // And that instance is listening.
    EXPECT_TRUE(start.Instance->IsListening());
}

// A socket file with no listener and an unlocked lock file, as a crash leaves them, do not block a
// new first instance.
TEST_F(SingleInstanceStart, LeftoversOfACrashedInstanceAreTakenOver)
{
    // The fixture's session.
    const TSessionEnvironment session = Session();
    // The socket path the crash leftovers use.
    const QByteArray path = SocketPath(session);
    {
        // A socket file nobody listens on, and the lock file, as a crash leaves them.
        ASSERT_TRUE(MakeSocketFile(QFile::decodeName(path)));
        ::close(HoldLock(session));
    }
    // The first start takes over the leftovers.
    TRunningFirst first(session);
    // It must be running.
    ASSERT_TRUE(first.Running());
    // A later start reaches it.
    EXPECT_EQ(StartBeside(session, QStringLiteral("a.mtd"), GenerousWaits).Outcome, EInstanceStart::HandedOver);
    // Exactly one command line arrived, equal to the one sent.
    EXPECT_EQ(first.Received, QStringList{QStringLiteral("a.mtd")});
}

// A command line too long for one hand-over is refused by the second start, which sends nothing;
// the first instance still takes the next line, and with no instance running the long line is no
// obstacle.
TEST_F(SingleInstanceStart, OverLongCommandLineIsRefusedByTheSecondStartAndTheFirstStaysReachable)
{
    // The fixture's session.
    const TSessionEnvironment session = Session();
    // The two lengths differ by one character and straddle the limit, as the ASSERTs below
    // confirm.
    const QString tooLong(MaxHandOverBytes / 2, QLatin1Char('a')); // with its NUL, two bytes too many
    // One character fewer, which still fits.
    const QString longest(MaxHandOverBytes / 2 - 1, QLatin1Char('b'));
    // Too long.
    ASSERT_FALSE(FitsOneHandOver(tooLong));
    // Just fits.
    ASSERT_TRUE(FitsOneHandOver(longest));
    {
        // Ends at the block's close, so the start after it finds no instance.
        TRunningFirst first(session);
        // It must be running.
        ASSERT_TRUE(first.Running());
        // The overlong line is offered.
        const TInstanceStart refused = StartBeside(session, tooLong, GenerousWaits);
        // Refused as too long.
        EXPECT_EQ(refused.Outcome, EInstanceStart::CommandLineTooLong);
        // Comes with a message.
        EXPECT_FALSE(refused.Message.isEmpty());
        // Ends with the code for a failed hand-over.
        EXPECT_EQ(ExitCodeWithoutRunning(refused.Outcome), HandOverFailedExitCode);
        // Nothing at all was sent.
        EXPECT_TRUE(first.Received.isEmpty());
        // The longest that fits still hands over.
        EXPECT_EQ(StartBeside(session, longest, GenerousWaits).Outcome, EInstanceStart::HandedOver);
        // Exactly one command line arrived.
        ASSERT_EQ(first.Received.size(), 1);
        // Compared with EXPECT_TRUE so a failure does not print the whole long string.
        EXPECT_TRUE(first.Received.first() == longest);
    }
    // Without a running instance, the start opens its documents itself.
    EXPECT_EQ(StartSingleInstance(session, tooLong).Outcome, EInstanceStart::First);
}

// Instances on different displays stay apart: each start reaches only the instance of its own
// display.
TEST_F(SingleInstanceStart, StartsOnOtherDisplaysStayApart)
{
    // The instance for display ":1".
    TRunningFirst one(Session(":1"));
    // The instance for display ":2".
    TRunningFirst two(Session(":2"));
    // It must be running.
    ASSERT_TRUE(one.Running());
    // It must be running.
    ASSERT_TRUE(two.Running());
    // ":1.0" reaches the ":1" instance.
    EXPECT_EQ(StartBeside(Session(":1.0"), QStringLiteral("for one"), GenerousWaits).Outcome, EInstanceStart::HandedOver);
    // ":2" reaches the ":2" instance.
    EXPECT_EQ(StartBeside(Session(":2"), QStringLiteral("for two"), GenerousWaits).Outcome, EInstanceStart::HandedOver);
    // Only the start meant for one arrived at one.
    EXPECT_EQ(one.Received, QStringList{QStringLiteral("for one")});
    // Only the start meant for two arrived at two.
    EXPECT_EQ(two.Received, QStringList{QStringLiteral("for two")});
}

// Time the first instance spends in its receiver comes after the confirmation and does not count
// against the second start's wait.
TEST_F(SingleInstanceStart, WaitAfterTheConfirmationIsTheFirstInstancesOwn)
{
    // The fixture's session.
    TRunningFirst first(Session());
    // It must be running.
    ASSERT_TRUE(first.Running());
    // The first instance asks the user a question for longer than the confirmation may take.
    first.Start.Instance->SetReceiver([&](const QString& commandLine) {
        // A nested loop stands for a question put to the user.
        QEventLoop question;
        // Held 6000 ms by QTimer.
        QTimer::singleShot(6000, &question, &QEventLoop::quit);
        // Blocks the receiver until the timer fires.
        question.exec();
        // Records only after the question.
        first.Received.append(commandLine);
    });
    // The third bound, 5000, is below the receiver's 6000 ms, yet the start counts as handed over.
    EXPECT_EQ(StartBeside(Session(), QStringLiteral("a.mtd"), {30000, 30000, 5000}).Outcome, EInstanceStart::HandedOver);
    // Exactly one command line arrived, equal to the one sent.
    EXPECT_EQ(first.Received, QStringList{QStringLiteral("a.mtd")});
}

// In 100 pairs of starts released together, one always becomes first and receives the other's
// command line, and the other always hands over.
TEST_F(SingleInstanceStart, SimultaneousStartsAlwaysGiveOneFirstThatServesTheOther)
{
    // The fixture's session.
    const TSessionEnvironment session = Session();
    // Many pairs, to meet the race in its different orders.
    for (int pair = 0; pair < 100; ++pair) {
        // Releases both threads at once.
        std::latch together(2);
        // Written by each thread, read after both are waited for.
        EInstanceStart outcomes[2];
        // What each winner received.
        QStringList received[2];
        // Each thread sends its own index as its command line.
        auto racer = [&](int which) {
            // A QThread runs its own event loop in the nested loop below.
            return QThread::create([&, which] {
                // Both threads start the race together.
                together.arrive_and_wait();
                // The race itself.
                TInstanceStart start = StartSingleInstance(session, QString::number(which), GenerousWaits);
                // Recorded before deciding what to do next.
                outcomes[which] = start.Outcome;
                // A start that handed over is done.
                if (start.Outcome != EInstanceStart::First) return;
                // Serves until the other start has been dealt with (or a generous time passed).
                QEventLoop loop;
                // Records the command line and ends the loop.
                start.Instance->SetReceiver([&](const QString& commandLine) {
                    // Recorded for the check below.
                    received[which].append(commandLine);
                    // Ends the loop once the other start is served.
                    loop.quit();
                });
                // Ends the loop even if nothing arrives, so a failure cannot hang the test.
                QTimer::singleShot(30000, &loop, &QEventLoop::quit);
                // Serves the loser's connection.
                loop.exec();
                // Destroyed on the thread it was made and served on, before the thread ends.
                start.Instance.reset();
            });
        };
        // The threads are owned so they are deleted after the waits.
        std::unique_ptr<QThread> threads[2] = {std::unique_ptr<QThread>(racer(0)), std::unique_ptr<QThread>(racer(1))};
        // Both threads start; the latch releases them together.
        for (auto& thread : threads) thread->start();
        // Both must end before the outcomes are read.
        for (auto& thread : threads) thread->wait();
        // Index 0 if it won, otherwise index 1, which the next ASSERT then checks.
        const int first = outcomes[0] == EInstanceStart::First ? 0 : 1;
        // One must be first.
        ASSERT_EQ(outcomes[first], EInstanceStart::First) << pair;
        // The other must have handed over.
        ASSERT_EQ(outcomes[1 - first], EInstanceStart::HandedOver) << pair;
        // The winner received the loser's index.
        ASSERT_EQ(received[first], QStringList{QString::number(1 - first)}) << pair;
    }
}

} // namespace
