#include "Usr_wic_p.h"

#include "Usr_wic.h"
#include "Usr_wic_childfault.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Decoders whose libraries abort or fault on some damaged files run in a child process made with
// fork(). The child calls the library and plain C functions only (no Qt, whose other threads do
// not exist there), writes what it decoded down a pipe and ends with _exit(); the parent checks
// every size it is told before it allocates, and ends a child that takes too long. The child holds
// nothing of the program (fork copies every descriptor, the single-instance lock among them, and
// no exec closes them) and ends with the program, so a hung decoder never outlives it. How the
// child meets faults, in the program's own code or in a library: Usr_wic_childfault.cpp.

namespace {

using WicPrivate::OwnFaultExit;
using WicPrivate::WriteAll;

/** What the child sends first; then Size bytes follow. */
struct TChildHeader {
    qint32 Encoded;
    qint32 Width;
    qint32 Height;
    qint64 Size;
};

/** Longest time a picture may take to decode, in milliseconds. */
constexpr int ChildTimeoutMs = 30000;

/** Reads exactly size bytes before the deadline; false on end of data, error or time-out. */
bool ReadAllBefore(int fd, void* data, size_t size, const QDeadlineTimer& deadline)
{
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(std::clamp<qint64>(deadline.remainingTime(), 0, INT_MAX)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

/** True when fd reaches its end (the child closed it, ending) before the deadline, with no more data. */
bool EndsBefore(int fd, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(std::clamp<qint64>(deadline.remainingTime(), 0, INT_MAX)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char extra;
        const ssize_t n = ::read(fd, &extra, 1);
        if (n < 0 && errno == EINTR) continue;
        return n == 0;
    }
}

/**
 * The child's pipe as descriptor 3, /dev/null as its standard input, output and, unless keepErrors,
 * error, and nothing else; the new number of fd.
 */
int KeepOnlyPipe(int fd, bool keepErrors)
{
    constexpr int Pipe = STDERR_FILENO + 1;
    if (fd != Pipe) {
        if (::dup2(fd, Pipe) != Pipe) ::_exit(1);
        ::close(fd);
    }
    // Ends the child where it cannot close them all.
    ::closefrom(Pipe + 1);
    // A program started with its standard descriptors closed has other files there (its display
    // connection, say): a library that reads or prints must not reach them, nor find 0 or 1
    // free for the next file it opens.
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) ::_exit(1);
    for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (standard == null || (standard == STDERR_FILENO && keepErrors)) continue;
        if (::dup2(null, standard) != standard) ::_exit(1);
    }
    if (null > STDERR_FILENO) ::close(null);
    return Pipe;
}

/** Runs in the child: decodes and sends the result down the pipe's end fd; never returns. */
[[noreturn]] void RunChild(const std::function<bool(WicPrivate::TChildResult&)>& decode, pid_t program, int fd) noexcept
{
    // The program may end while the child decodes (a force quit of a frozen window); the child
    // goes with it. It may have ended already, before the request was made.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != program) ::_exit(1);
    // Library messages stay off the terminal; a sanitizer's reports reach it.
    const bool sanitizer = WicPrivate::RunsUnderSanitizer();
    fd = KeepOnlyPipe(fd, sanitizer);
    // A fault leaves no core file.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    WicPrivate::MeetFaultsInChild(sanitizer);
    WicPrivate::TChildResult result;
    bool ok = WicPrivate::DecodeInChild(decode, result);
    const TChildHeader head{result.Encoded ? 1 : 0, result.Width, result.Height, qint64(result.Data.size())};
    ok = ok && WriteAll(fd, &head, sizeof(head)) && WriteAll(fd, result.Data.data(), result.Data.size());
    ::_exit(ok ? 0 : 1);
}

} // namespace

namespace WicPrivate {

bool RunDecoderInChild(const std::function<bool(TChildResult&)>& decode, TChildResult& result)
{
    if (RunsUnderSanitizer()) PrepareFaultJudge();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const pid_t program = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // The program's end: with the program's standard descriptors closed, it may sit on one of them.
        ::close(fds[0]);
        RunChild(decode, program, fds[1]);
    }
    ::close(fds[1]);
    bool ok = child > 0;
    if (ok) {
        const QDeadlineTimer deadline(ChildTimeoutMs);
        TChildHeader head{};
        ok = ReadAllBefore(fds[0], &head, sizeof(head), deadline) && head.Size >= 0
             && head.Size <= qint64(WicAllocationLimitMB) * 1024 * 1024;
        // Rows must be exactly what the size says and within the limit.
        if (ok && !head.Encoded)
            ok = FitsWicLimit(head.Width, head.Height) && head.Size == qint64(head.Width) * head.Height * 3;
        if (ok) {
            result.Encoded = head.Encoded != 0;
            result.Width = head.Width;
            result.Height = head.Height;
            result.Data.resize(size_t(head.Size));
            ok = ReadAllBefore(fds[0], result.Data.data(), result.Data.size(), deadline) && EndsBefore(fds[0], deadline);
        }
        // A child that failed or still runs after the deadline is ended; every child is reaped.
        int status = 0;
        if (!ok) ::kill(child, SIGKILL);
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (RunsUnderSanitizer() && WIFEXITED(status) && WEXITSTATUS(status) == OwnFaultExit)
            qFatal("A picture decoder's child process ended with a sanitizer report or on a fatal fault (on standard "
                   "error above): a fault of the decoding code, not a damaged picture");
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ::close(fds[0]);
    if (!ok) result = TChildResult();
    return ok;
}

} // namespace WicPrivate
