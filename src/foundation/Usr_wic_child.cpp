#include "Usr_wic_p.h"

#include "Usr_wic.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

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
// no exec closes them) and ends with the program, so a hung decoder never outlives it.

// Present when the program runs under a sanitizer (tests, fuzzing): the hook that a report calls
// before the process ends.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

/** What the child sends first; then Size bytes follow. */
struct TChildHeader {
    qint32 Encoded;
    qint32 Width;
    qint32 Height;
    qint64 Size;
};

/** Longest time a picture may take to decode, in milliseconds. */
constexpr int ChildTimeoutMs = 30000;

bool WriteAll(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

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

/** The child's pipe as descriptor 3 and nothing else besides the standard ones; the new number of fd. */
int KeepOnlyPipe(int fd)
{
    constexpr int Pipe = STDERR_FILENO + 1;
    if (fd != Pipe) {
        if (::dup2(fd, Pipe) != Pipe) ::_exit(1);
        ::close(fd);
    }
    // Ends the child where it cannot close them all.
    ::closefrom(Pipe + 1);
    return Pipe;
}

[[noreturn]] void RunChild(const std::function<bool(WicPrivate::TChildResult&)>& decode, pid_t program, int fd)
{
    // The program may end while the child decodes (a force quit of a frozen window); the child
    // goes with it. It may have ended already, before the request was made.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != program) ::_exit(1);
    fd = KeepOnlyPipe(fd);
    // An assertion or a fault ends the child quietly: no core file, no crash report of the
    // parent's handlers (a fuzzing engine's among them), no library messages on the terminal.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(sig, SIG_DFL);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
    if (const int null = ::open("/dev/null", O_WRONLY); null >= 0 && null != STDERR_FILENO) {
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    WicPrivate::TChildResult result;
    bool ok = decode(result);
    const TChildHeader head{result.Encoded ? 1 : 0, result.Width, result.Height, qint64(result.Data.size())};
    ok = ok && WriteAll(fd, &head, sizeof(head)) && WriteAll(fd, result.Data.data(), result.Data.size());
    ::_exit(ok ? 0 : 1);
}

} // namespace

namespace WicPrivate {

bool RunDecoderInChild(const std::function<bool(TChildResult&)>& decode, TChildResult& result)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const pid_t program = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) RunChild(decode, program, fds[1]);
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
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ::close(fds[0]);
    if (!ok) result = TChildResult();
    return ok;
}

} // namespace WicPrivate
