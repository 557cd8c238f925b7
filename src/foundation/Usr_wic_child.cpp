#include "Usr_wic_p.h"

#include "Usr_wic.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unwind.h>

// Decoders whose libraries abort or fault on some damaged files run in a child process made with
// fork(). The child calls the library and plain C functions only (no Qt, whose other threads do
// not exist there), writes what it decoded down a pipe and ends with _exit(); the parent checks
// every size it is told before it allocates, and ends a child that takes too long. The child holds
// nothing of the program (fork copies every descriptor, the single-instance lock among them, and
// no exec closes them) and ends with the program, so a hung decoder never outlives it.
//
// Under a sanitizer (tests, fuzzing) the child's reports go to the program's standard error. A
// report about the program's own code (the decoders' conversions, say) is a fault to mend, not a
// damaged picture: the child then ends with a code of its own and the program ends loudly, so
// that the test or fuzzing run that met it fails. A report about a fault inside a library the
// child calls (LibRaw overflows on some damaged files) is what the child is there to contain:
// the picture is refused, as without a sanitizer.

// Present when the program runs under a sanitizer: the hook that a report calls before the
// process ends.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

/**
 * How a decoder child ends after a sanitizer's report about the program's own code; a decoding
 * itself ends with 0 or 1.
 */
constexpr int SanitizerReportExit = 86;

using TDeathHook = void (*)(void (*callback)());

/** The start of the loaded object that holds address; null when none does. */
const void* ObjectOf(const void* address)
{
    Dl_info info{};
    return ::dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

/** What a child needs to judge a sanitizer's report; found by the program, before it forks. */
struct TReportJudge {
    /** The sanitizer runtime's object (the program's own where the runtime is linked in). */
    const void* Runtime = nullptr;
    /** The object of this code and of the decoders. */
    const void* Own = nullptr;
    /** The C and C++ libraries, whose functions act for their callers (memcpy, a stream's read). */
    const void* CLibrary = nullptr;
    const void* CxxLibrary = nullptr;
    /** The death hooks of every sanitizer runtime loaded: GCC's UBSan runtime has one of its own. */
    std::vector<TDeathHook> Hooks;
};

/** The death hooks of the sanitizer runtimes loaded. */
std::vector<TDeathHook> FindDeathHooks()
{
    std::vector<std::string> names;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* list) {
            static_cast<std::vector<std::string>*>(list)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    std::vector<TDeathHook> hooks{__sanitizer_set_death_callback};
    for (const std::string& name : names) {
        void* object = name.empty() ? nullptr : ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (!object) continue;
        // The object's own definition comes first, before those of the objects it needs.
        const auto hook = reinterpret_cast<TDeathHook>(::dlsym(object, "__sanitizer_set_death_callback"));
        ::dlclose(object);
        if (hook && std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
    }
    return hooks;
}

/** Made once under a sanitizer, by the program before its first child. */
const TReportJudge& ReportJudge()
{
    // The C and C++ libraries by a function of each (getpid, std::terminate), looked up by name:
    // an address taken here may be a stub in the program's own object.
    static const TReportJudge judge{ObjectOf(reinterpret_cast<const void*>(__sanitizer_set_death_callback)),
                                    ObjectOf(reinterpret_cast<const void*>(&ObjectOf)),
                                    ObjectOf(::dlsym(RTLD_DEFAULT, "getpid")),
                                    ObjectOf(::dlsym(RTLD_DEFAULT, "_ZSt9terminatev")), FindDeathHooks()};
    return judge;
}

/** Return addresses of the calls on the stack, innermost first. */
struct TCallStack {
    const void* At[128];
    int Count = 0;
};

_Unwind_Reason_Code AddCall(_Unwind_Context* context, void* stack)
{
    auto& calls = *static_cast<TCallStack*>(stack);
    if (calls.Count == int(std::size(calls.At))) return _URC_END_OF_STACK;
    // One byte back: the call, not what follows it (which may be another function's start).
    calls.At[calls.Count++] = reinterpret_cast<const void*>(_Unwind_GetIP(context) - 1);
    return _URC_NO_REASON;
}

/**
 * True when the sanitizer report under way is about the program's own code: past the frames of
 * this callback, of the report in the runtime and of C or C++ library functions that acted for
 * their caller, the first frame is this code's, not a library's. A report that cannot be placed
 * (one of a runtime whose frames are not where they were looked for) counts as the program's.
 */
bool ReportIsAboutOwnCode()
{
    const TReportJudge& judge = ReportJudge();
    TCallStack stack;
    _Unwind_Backtrace(AddCall, &stack);
    int i = 0;
    while (i < stack.Count && ObjectOf(stack.At[i]) != judge.Runtime) ++i;
    while (i < stack.Count && ObjectOf(stack.At[i]) == judge.Runtime) ++i;
    while (i < stack.Count && (ObjectOf(stack.At[i]) == judge.CLibrary || ObjectOf(stack.At[i]) == judge.CxxLibrary)) ++i;
    return i == stack.Count || ObjectOf(stack.At[i]) == judge.Own;
}

/** The child's death callback under a sanitizer, called once the report is written. */
void EndAfterSanitizerReport()
{
    if (ReportIsAboutOwnCode()) ::_exit(SanitizerReportExit);
    constexpr char note[] = "The report above is about a library the picture decoder's child calls: the picture is refused.\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, note, sizeof note - 1);
    ::_exit(1);
}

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
[[noreturn]] void RunChild(const std::function<bool(WicPrivate::TChildResult&)>& decode, pid_t program, int fd)
{
    // The program may end while the child decodes (a force quit of a frozen window); the child
    // goes with it. It may have ended already, before the request was made.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != program) ::_exit(1);
    // Library messages stay off the terminal; a sanitizer's reports reach it.
    const bool sanitizer = WicPrivate::RunsUnderSanitizer();
    fd = KeepOnlyPipe(fd, sanitizer);
    // An assertion or a fault ends the child quietly: no core file, no crash report of the
    // parent's handlers (a fuzzing engine's among them).
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(sig, SIG_DFL);
    if (sanitizer)
        for (const TDeathHook hook : ReportJudge().Hooks) hook(EndAfterSanitizerReport);
    WicPrivate::TChildResult result;
    bool ok = decode(result);
    const TChildHeader head{result.Encoded ? 1 : 0, result.Width, result.Height, qint64(result.Data.size())};
    ok = ok && WriteAll(fd, &head, sizeof(head)) && WriteAll(fd, result.Data.data(), result.Data.size());
    ::_exit(ok ? 0 : 1);
}

} // namespace

namespace WicPrivate {

bool RunsUnderSanitizer()
{
    return __sanitizer_set_death_callback != nullptr;
}

bool RunDecoderInChild(const std::function<bool(TChildResult&)>& decode, TChildResult& result)
{
    if (RunsUnderSanitizer()) ReportJudge();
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
        if (RunsUnderSanitizer() && WIFEXITED(status) && WEXITSTATUS(status) == SanitizerReportExit)
            qFatal("A picture decoder's child process ended with a sanitizer report (on standard error above): "
                   "a fault of the decoding code, not a damaged picture");
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ::close(fds[0]);
    if (!ok) result = TChildResult();
    return ok;
}

} // namespace WicPrivate
