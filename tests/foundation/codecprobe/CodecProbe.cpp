// A small program that uses the imaging codec as Mindtessel2 does, run by the codec tests from
// folders of their choosing: where the codec module is looked for depends only on where the
// running program is. It runs its steps in order and prints one line for each, one line for each
// message box the steps showed, and how far the process's peak memory grew during the step.
//
//   codecprobe load <picture> | save <picture> ...
//   → "load ok <width>x<height>" or "load failed", "save ok" or "save failed",
//     "box <text of the box>" lines, then "grew <kilobytes>"
//
// More steps run a decoder child as the codec does, while the probe holds what the program holds
// (the single-instance lock taken on <lock file>, a socket):
//   child <lock file> → "child keeps none", or "child keeps" and the child's descriptors that are
//                       the probe's (its standard ones included) or not /dev/null where they
//                       should be
//   child-std-taken <lock file> → the same, the probe's descriptors 0 and 1 closed first, so that
//                       the lock and the socket sit there (a program started with them closed)
//   child-std-free <lock file> → the same, 0 and 1 closed once the lock and socket are taken, so
//                       that they are free when the child is made
//   hang <lock file>  → a child that writes its process id into "<lock file>.child", then decodes
//                       for minutes
// and one runs a decoder child whose own code commits a fault only a sanitizer notices: "read"
// reads past the end of a heap buffer, "copy" copies from past its end with memcpy, "signed"
// overflows a signed integer:
//   overflow <fault>  → nothing when a sanitizer noticed it, which ends the probe; "overflow
//                       unnoticed: no sanitizer" in a build without one
// and one runs a decoder child that commits a fault that ends a process, in the probe's own code
// ("wild-read" reads from a small address nothing is mapped at, "stack-overflow" calls itself
// until its stack of 1 MiB runs out, "abort", "assert" fails a Q_ASSERT, "out-of-range" lets out an
// exception, "terminate" throws through a function that promised not to) or in a library of the
// tests' own it calls ("library-abort", "library-wild-read"):
//   fault <kind>      → "fault refused" when the child's end was a refused picture; nothing when
//                       the fault ended the probe; "fault unnoticed: assertions compiled out" for
//                       "assert" in a build without them; and first "caught in child" when an
//                       exception the child let out reached the probe's code there
//
// And one step puts an account database of its own in the system's place for the steps after it:
//   groups private | shared | second → every group is the user's private group ("mt-me", no other
//                             member), one the user shares with another ("mt-staff"), or one of the
//                             user's name whose GID has a second entry naming another user

#include "FaultLibrary.h"
#include "MessageBoxes.h"
#include "TBitmap.h"
#include "Usr_wic.h"
#include "Usr_wic_p.h"
#include "TestAccounts.h"

#include <QCoreApplication>
#include <QFile>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// A test runs the probe without /proc. The sanitizer runtime reads ASAN_OPTIONS from
// /proc/self/environ, so there the tests' options are lost and leak checking comes back on; and
// without /proc it cannot look at the threads and ends the process with a fatal error at exit.
// Compiled in, leak checking stays off wherever the probe runs (unused without the sanitizer).
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

/**
 * The peak resident memory of this program's own image, in kilobytes. Not getrusage's, which
 * keeps the peak of the process that started this program.
 */
long PeakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

/** Where the probe prints: its standard output, or a copy of it once a step closed that. */
int Output = STDOUT_FILENO;

void Print(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(Output, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) std::abort();
        done += n;
    }
}

/** Closes the probe's standard input and output, as a program started without them has; prints go on. */
void CloseStandardInAndOut()
{
    if (Output == STDOUT_FILENO) Output = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(STDIN_FILENO);
    ::close(STDOUT_FILENO);
}

/** What an open descriptor refers to: its file's device and inode. */
using TFileIdentity = std::pair<dev_t, ino_t>;

/** What the open descriptor fd refers to; nothing when it is not open. */
std::optional<TFileIdentity> IdentityOf(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::nullopt;
    return TFileIdentity{info.st_dev, info.st_ino};
}

/**
 * The descriptors this process holds, with what each refers to (the numbers alone would not do:
 * a child may give a number of the program's to a file of its own). Plain C and C++: runs in a
 * child too.
 */
std::map<int, TFileIdentity> OpenDescriptors()
{
    std::map<int, TFileIdentity> fds;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return fds;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = std::atoi(entry->d_name);
        if (fd == ::dirfd(dir)) continue;
        if (const std::optional<TFileIdentity> file = IdentityOf(fd)) fds[fd] = *file;
    }
    ::closedir(dir);
    return fds;
}

/** Takes what a running program holds, as it does: the lock on lockPath, and a socket. Kept to the end. */
void HoldProgramDescriptors(const QString& lockPath)
{
    const int lock = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) Print(QStringLiteral("lock failed"));
    if (::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) < 0) Print(QStringLiteral("socket failed"));
}

/**
 * Which descriptors of a decoder child are not as they should be: its standard input and output
 * not /dev/null, its standard error neither that nor the probe's own standard error (which a
 * sanitizer build keeps for its reports), and any other descriptor of the probe's.
 */
void ReportChildDescriptors()
{
    std::set<TFileIdentity> program;
    for (const auto& [fd, file] : OpenDescriptors())
        if (fd > STDERR_FILENO) program.insert(file);
    const std::optional<TFileIdentity> errors = IdentityOf(STDERR_FILENO);
    const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const std::optional<TFileIdentity> null = IdentityOf(nullFd);
    ::close(nullFd);
    WicPrivate::TChildResult result;
    const bool ok = WicPrivate::RunDecoderInChild(
        [&program, &errors, &null](WicPrivate::TChildResult& out) {
            std::string kept;
            const std::map<int, TFileIdentity> fds = OpenDescriptors();
            for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
                const auto file = fds.find(fd);
                const bool isNull = file != fds.end() && file->second == null;
                const bool isErrors = fd == STDERR_FILENO && file != fds.end() && file->second == errors;
                if (!isNull && !isErrors) kept += ' ' + std::to_string(fd);
            }
            for (const auto& [fd, file] : fds)
                if (fd > STDERR_FILENO && program.count(file)) kept += ' ' + std::to_string(fd);
            out.Encoded = true;
            out.Data.assign(kept.begin(), kept.end());
            return true;
        },
        result);
    const QByteArray kept(reinterpret_cast<const char*>(result.Data.data()), qsizetype(result.Data.size()));
    Print(!ok ? QStringLiteral("child failed")
              : QStringLiteral("child keeps") + (kept.isEmpty() ? QStringLiteral(" none") : QString::fromLatin1(kept)));
}

/**
 * A decoder child that writes its process id into the file at path (whole, once it is there),
 * then decodes for minutes: it outlives a probe ended meanwhile.
 */
void HangInChild(const QString& path)
{
    const std::string file = QFile::encodeName(path).toStdString();
    const std::string written = file + ".new";
    WicPrivate::TChildResult result;
    WicPrivate::RunDecoderInChild(
        [&file, &written](WicPrivate::TChildResult&) {
            const std::string pid = std::to_string(::getpid());
            const int fd = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            const bool done = fd >= 0 && ::write(fd, pid.data(), pid.size()) == ssize_t(pid.size());
            if (fd >= 0) ::close(fd);
            if (!done || ::rename(written.c_str(), file.c_str()) != 0) return false;
            // Bounded, so that a child left behind by a failing test ends by itself.
            for (int second = 0; second < 300; ++second) ::sleep(1);
            return false;
        },
        result);
    Print(QStringLiteral("hang ended"));
}

/** A decoder child whose own code commits the fault named, which only a sanitizer notices. */
void OverflowInChild(const QString& fault)
{
    if (!WicPrivate::RunsUnderSanitizer()) {
        Print(QStringLiteral("overflow unnoticed: no sanitizer"));
        return;
    }
    const int kind = fault == QLatin1String("read") ? 0 : fault == QLatin1String("copy") ? 1 : 2;
    WicPrivate::TChildResult result;
    const bool ok = WicPrivate::RunDecoderInChild(
        [kind](WicPrivate::TChildResult& out) {
            const std::unique_ptr<uchar[]> bytes(new uchar[16]());
            // Values the compiler cannot see through, so that the fault happens.
            volatile size_t size = 16;
            volatile int largest = INT_MAX;
            out.Encoded = true;
            out.Data.resize(32);
            if (kind == 0) out.Data[0] = bytes[size];
            if (kind == 1) std::memcpy(out.Data.data(), bytes.get(), size + 1);
            volatile int sum = 0;
            if (kind == 2) sum = largest + 1;
            out.Data[1] = uchar(sum);
            return true;
        },
        result);
    Print(ok ? QStringLiteral("overflow decoded") : QStringLiteral("overflow refused"));
}

/** Hidden from the compiler, so that the read happens: a small address nothing is mapped at. */
volatile uintptr_t WildAddress = 16;

/** The element past the end of values, read by a function that promised not to throw. */
uchar PastTheEndPromisingNoThrow(const std::vector<uchar>& values) noexcept
{
    return values.at(values.size());
}

/**
 * Calls itself depth times, each call with a frame of its own: caller's frame is passed on, so
 * that no call can take the place of its caller's.
 */
uchar CallDeeper(size_t depth, const volatile uchar* caller)
{
    volatile uchar frame[256] = {caller[0]};
    return depth == 0 ? frame[0] : CallDeeper(depth - 1, frame);
}

/** Runs out of stack, a small one: the system's limit may be none. */
uchar OverflowStack()
{
    const rlimit small{1024 * 1024, 1024 * 1024};
    ::setrlimit(RLIMIT_STACK, &small);
    const volatile uchar first = 0;
    return CallDeeper(SIZE_MAX, &first);
}

/** Commits the fault kind names (see the "fault" step); returns when it names none. */
void CommitFault(const std::string& kind)
{
    std::vector<uchar> values(4);
    volatile size_t end = values.size();
    volatile bool holds = false;
    if (kind == "wild-read") values[0] = *reinterpret_cast<const volatile uchar*>(WildAddress);
    if (kind == "stack-overflow") values[0] = OverflowStack();
    if (kind == "abort") std::abort();
    if (kind == "assert") Q_ASSERT(holds);
    if (kind == "out-of-range") values[0] = values.at(end);
    if (kind == "terminate") values[0] = PastTheEndPromisingNoThrow(values);
    if (kind == "library-abort") FaultLibraryAbort();
    if (kind == "library-wild-read") values[0] = FaultLibraryWildRead();
}

/**
 * A decoder child that commits the fault kind names. An exception that gets out of the child
 * reaches the probe's code in the child, which would run on as a copy of the probe: that copy
 * ends at once and leaves a mark beside the probe for the probe to tell.
 */
void FaultInChild(const QString& kind)
{
#ifdef QT_NO_DEBUG
    if (kind == QLatin1String("assert")) {
        Print(QStringLiteral("fault unnoticed: assertions compiled out"));
        return;
    }
#endif
    const std::string fault = kind.toStdString();
    const QString markPath = QCoreApplication::applicationFilePath() + QStringLiteral(".caught");
    const std::string mark = QFile::encodeName(markPath).toStdString();
    ::unlink(mark.c_str());
    const pid_t probe = ::getpid();
    WicPrivate::TChildResult result;
    bool ok = false;
    try {
        ok = WicPrivate::RunDecoderInChild(
            [&fault](WicPrivate::TChildResult& out) {
                CommitFault(fault);
                out.Encoded = true;
                out.Data.assign(1, 0);
                return true;
            },
            result);
    } catch (...) {
        if (::getpid() == probe) throw;
        const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
        ::_exit(1);
    }
    if (::access(mark.c_str(), F_OK) == 0) Print(QStringLiteral("caught in child"));
    Print(ok ? QStringLiteral("fault decoded") : QStringLiteral("fault refused"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetBoxResponder([](TBoxKind, const QString& text, const QString&) {
        Print(QStringLiteral("box ") + QString(text).replace(u'\n', u' '));
        return mrOk;
    });
    const QStringList args = app.arguments();
    std::unique_ptr<TAccountsOverride> accounts;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& step = args[i];
        const QString& path = args[i + 1];
        if (args[i] == QLatin1String("groups")) {
            accounts.reset(); // one override at a time
            // Every GID the same: the user's private group, one shared with another user, or one of
            // the user's name whose GID has a second entry naming another user.
            const QList<TGroupEntry> every = path == QLatin1String("private")  ? QList{PrivateGroup()}
                                             : path == QLatin1String("second") ? QList{PrivateGroup(), SecondEntryWithAnotherMember()}
                                                                               : QList{SharedGroup()};
            accounts = std::make_unique<TAccountsOverride>(FakeAccounts([every](gid_t) { return every; }));
            continue;
        }
        const long before = PeakKilobytes();
        if (step == QLatin1String("child-std-taken")) CloseStandardInAndOut();
        if (step.startsWith(QLatin1String("child")) || step == QLatin1String("hang")) {
            HoldProgramDescriptors(path);
            if (step == QLatin1String("child-std-free")) CloseStandardInAndOut();
            if (step == QLatin1String("hang"))
                HangInChild(path + QStringLiteral(".child"));
            else
                ReportChildDescriptors();
            continue;
        }
        if (step == QLatin1String("overflow")) {
            OverflowInChild(path);
            continue;
        }
        if (step == QLatin1String("fault")) {
            FaultInChild(path);
            continue;
        }
        if (step == QLatin1String("load")) {
            TBitmap picture;
            Print(LoadWicFile(path, picture, wpkFrame)
                      ? QStringLiteral("load ok %1x%2").arg(picture.Width()).arg(picture.Height())
                      : QStringLiteral("load failed"));
        } else {
            TBitmap picture;
            picture.SetSize(4, 3);
            picture.Image.fill(Qt::white);
            Print(SaveWicFile(path, picture, 90, 0, 0) ? QStringLiteral("save ok") : QStringLiteral("save failed"));
        }
        // Boxes wait for the operation to end, as they do in the program.
        QCoreApplication::processEvents();
        Print(QStringLiteral("grew %1").arg(PeakKilobytes() - before));
    }
    return 0;
}
