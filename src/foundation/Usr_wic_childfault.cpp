#include "Usr_wic_childfault.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#include <unwind.h>

// How a picture decoder's child meets faults. Under a sanitizer (tests, fuzzing) the child's
// reports go to the program's standard error. A fault of the program's own code (the decoders'
// conversions, say) is a fault to mend, not a damaged picture: the child then ends with a code of
// its own and the program ends loudly, so that the test or fuzzing run that met it fails. A fault
// inside a library the child calls (LibRaw overflows on some damaged files) is what the child is
// there to contain: the picture is refused, as without a sanitizer. Faults the sanitizer reports
// are judged after its report; the fatal signals no sanitizer takes (an abort, a failed
// assertion) by a handler of the child's own; an exception the decoding lets out ends the child
// before it can unwind into the program's frames.

// Present when the program runs under a sanitizer: the hook that a report calls before the
// process ends.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace WicPrivate {

bool RunsUnderSanitizer()
{
    return __sanitizer_set_death_callback != nullptr;
}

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

} // namespace WicPrivate

namespace {

using WicPrivate::OwnFaultExit;

using TDeathHook = void (*)(void (*callback)());

/** The signals a fault raises, with their names for the child's notes. */
constexpr struct {
    int Number;
    const char* Name;
} FaultSignals[] = {
    {SIGABRT, "SIGABRT"}, {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"},
};

/** The start of the loaded object that holds address; null when none does. */
const void* ObjectOf(const void* address)
{
    Dl_info info{};
    return ::dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

/** What a child needs to judge where a fault lies; found by the program, before it forks. */
struct TFaultJudge {
    /** The object of this code and of the decoders. */
    const void* Own = nullptr;
    /** The program's main object, which a runtime linked in shares with a fuzzing engine's handlers. */
    const void* Program = nullptr;
    /**
     * The sanitizer runtimes loaded (the program's own object where the runtime is linked in), and
     * the death hook of each: GCC's UBSan runtime has one of its own.
     */
    std::vector<const void*> Runtimes;
    std::vector<TDeathHook> Hooks;
    /**
     * Libraries whose functions act for their callers: the C library (memcpy, abort), the C++
     * library and its unwinder (std::terminate, __cxa_throw, a vector's range check) and QtCore
     * (a failed Q_ASSERT: qt_assert, qFatal, abort). The child calls Qt only from the program's
     * own code.
     */
    std::vector<const void*> ActingForCallers;

    /** True when object is one of the sanitizer runtimes'. */
    bool IsRuntime(const void* object) const
    {
        return object && std::find(Runtimes.begin(), Runtimes.end(), object) != Runtimes.end();
    }
    /** True when the functions of object act for their callers (a sanitizer's interceptors among them). */
    bool ActsForCaller(const void* object) const
    {
        return IsRuntime(object)
               || std::find(ActingForCallers.begin(), ActingForCallers.end(), object) != ActingForCallers.end();
    }
};

/** The program's main object: the first the dynamic linker lists. */
const void* ProgramObject()
{
    const void* program = nullptr;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            *static_cast<const void**>(found) = ObjectOf(info->dlpi_phdr);
            return 1;
        },
        &program);
    return program;
}

/** Adds the runtime that defines hook, unless it is null or listed. */
void AddRuntime(TFaultJudge& judge, void* hook)
{
    const void* object = ObjectOf(hook);
    if (!object || judge.IsRuntime(object)) return;
    judge.Runtimes.push_back(object);
    judge.Hooks.push_back(reinterpret_cast<TDeathHook>(hook));
}

/** Adds the sanitizer runtimes loaded, with their death hooks. */
void FindSanitizerRuntimes(TFaultJudge& judge)
{
    std::vector<std::string> names;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* list) {
            static_cast<std::vector<std::string>*>(list)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    // The program's own object has no name to open: the runtime linked into it is found first.
    AddRuntime(judge, ::dlsym(RTLD_DEFAULT, "__sanitizer_set_death_callback"));
    for (const std::string& name : names) {
        void* object = name.empty() ? nullptr : ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (!object) continue;
        // The object's own definition comes first, before those of the objects it needs.
        AddRuntime(judge, ::dlsym(object, "__sanitizer_set_death_callback"));
        ::dlclose(object);
    }
}

/** Made once under a sanitizer, by the program before its first child. */
const TFaultJudge& FaultJudge()
{
    static const TFaultJudge judge = [] {
        TFaultJudge made;
        made.Own = ObjectOf(reinterpret_cast<const void*>(&ObjectOf));
        made.Program = ProgramObject();
        FindSanitizerRuntimes(made);
        // Each library by a function of its own that no sanitizer intercepts, looked up by name:
        // an address taken here may be a stub in the program's own object.
        for (const char* symbol : {"getpid", "_ZSt9terminatev", "_Unwind_Backtrace", "qVersion"})
            if (const void* object = ObjectOf(::dlsym(RTLD_DEFAULT, symbol))) made.ActingForCallers.push_back(object);
        return made;
    }();
    return judge;
}

/** The frames on the stack, innermost first. */
struct TCallStack {
    struct TFrame {
        /** The object that holds the frame's code; null when none does. */
        const void* Object;
        /** The frame a signal interrupted: the first past the handler's. */
        bool Interrupted;
    } At[128];
    int Count = 0;
};

_Unwind_Reason_Code AddFrame(_Unwind_Context* context, void* stack)
{
    auto& frames = *static_cast<TCallStack*>(stack);
    if (frames.Count == int(std::size(frames.At))) return _URC_END_OF_STACK;
    int interrupted = 0;
    const _Unwind_Ptr ip = _Unwind_GetIPInfo(context, &interrupted);
    // A return address is one byte back, in its call, not in what follows it (which may be
    // another function's start); the instruction a signal interrupted is where it is.
    const _Unwind_Ptr at = interrupted ? ip : ip - 1;
    frames.At[frames.Count++] = {ObjectOf(reinterpret_cast<const void*>(at)), interrupted != 0};
    return _URC_NO_REASON;
}

/** What reported a fault, and so which frames on the stack are its own. */
enum class TFaultReporter {
    /** A sanitizer's report: the frames down to and through the runtime's. */
    Sanitizer,
    /** The child's signal handler: the frames down to and through the C library's trampoline that called it. */
    SignalHandler,
};

/** The index of the first frame past the reporter's; stack.Count when they are not where they were looked for. */
int PastReporter(const TCallStack& stack, TFaultReporter reporter, const TFaultJudge& judge)
{
    int i = 0;
    if (reporter == TFaultReporter::SignalHandler) {
        while (i < stack.Count && !stack.At[i].Interrupted) ++i;
        return i;
    }
    while (i < stack.Count && !judge.IsRuntime(stack.At[i].Object)) ++i;
    while (i < stack.Count && judge.IsRuntime(stack.At[i].Object)) ++i;
    return i;
}

/**
 * True when the fault under way lies in the program's own code: past the reporter's frames and
 * those of libraries that acted for their caller, the first frame is this code's, not another
 * library's. A fault that cannot be placed (its reporter's frames not found, a fault while
 * judging one) counts as the program's.
 */
bool FaultIsInOwnCode(TFaultReporter reporter)
{
    // The child ends after one judgment: a second is of a fault while judging.
    static volatile sig_atomic_t judging = 0;
    if (judging) return true;
    judging = 1;
    const TFaultJudge& judge = FaultJudge();
    TCallStack stack;
    _Unwind_Backtrace(AddFrame, &stack);
    int i = PastReporter(stack, reporter, judge);
    while (i < stack.Count && judge.ActsForCaller(stack.At[i].Object)) ++i;
    return i == stack.Count || stack.At[i].Object == judge.Own;
}

/** Writes a note of the child's to standard error; allocates nothing (the fault may lie in the allocator). */
void WriteNote(std::initializer_list<const char*> parts)
{
    for (const char* part : parts) WicPrivate::WriteAll(STDERR_FILENO, part, std::strlen(part));
}

/**
 * Ends the child after a fault that reporter met (what names it in the note): with OwnFaultExit
 * when it lies in the program's own code, else as a refused picture.
 */
[[noreturn]] void EndAfterFault(TFaultReporter reporter, const char* what)
{
    if (FaultIsInOwnCode(reporter)) {
        WriteNote({"The picture decoder's child ends on ", what, " in the program's own code.\n"});
        ::_exit(OwnFaultExit);
    }
    WriteNote({"The picture decoder's child ends on ", what, " in a library it calls: the picture is refused.\n"});
    ::_exit(1);
}

/** The child's death callback under a sanitizer, called once the report is written. */
void EndAfterSanitizerReport()
{
    EndAfterFault(TFaultReporter::Sanitizer, "the fault reported above");
}

/** The child's handler of the fault signals no sanitizer takes. */
void EndAfterFaultSignal(int signal)
{
    const char* name = "a fatal signal";
    for (const auto& fault : FaultSignals)
        if (fault.Number == signal) name = fault.Name;
    EndAfterFault(TFaultReporter::SignalHandler, name);
}

/**
 * True when a sanitizer runtime's handler takes signal: it reports the fault, then calls the death
 * hook. Only a runtime of its own object is told apart: in the program's main object a handler
 * may be a fuzzing engine's, which must not run in the child.
 */
bool SanitizerHandles(int signal)
{
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0) return false;
    const void* handler = (current.sa_flags & SA_SIGINFO) != 0 ? reinterpret_cast<const void*>(current.sa_sigaction)
                                                               : reinterpret_cast<const void*>(current.sa_handler);
    const TFaultJudge& judge = FaultJudge();
    const void* object = ObjectOf(handler);
    return object != judge.Program && judge.IsRuntime(object);
}

/**
 * Gives the child's thread a stack for signal handlers unless it has one (a sanitizer runtime
 * gives each thread one): a stack that overflowed leaves a handler no room.
 */
void EnsureSignalStack()
{
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) return;
    // Room for the unwinder, which judges the fault from there.
    const size_t size = size_t(SIGSTKSZ) + 64 * 1024;
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return;
    const stack_t own{memory, 0, size};
    ::sigaltstack(&own, nullptr);
}

/**
 * How the child meets the fault signals. Without a sanitizer each ends it quietly: no core file
 * (see RunChild), no crash report of the parent's handlers (a fuzzing engine's among them), a
 * refused picture. Under one the runtime's handlers stay, and the child judges the rest itself.
 */
void HandleFaultSignals(bool sanitizer)
{
    if (sanitizer) EnsureSignalStack();
    for (const auto& fault : FaultSignals) {
        if (sanitizer && SanitizerHandles(fault.Number)) continue;
        struct sigaction action {};
        action.sa_handler = sanitizer ? EndAfterFaultSignal : SIG_DFL;
        // Not blocked while handled: a fault while judging one comes back to the judge, which
        // counts it as the program's; a blocked one would end the child as a refused picture.
        action.sa_flags = SA_ONSTACK | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(fault.Number, &action, nullptr);
    }
}

/**
 * Ends the child after the decoding let an exception out: under a sanitizer a fault of the
 * program's own code (jxrlib is C, LibRaw catches its own), else a refused picture.
 */
[[noreturn]] void EndAfterEscapedException(const char* what)
{
    if (!WicPrivate::RunsUnderSanitizer()) ::_exit(1);
    WriteNote({"The picture decoder's child ends on an exception the program's own code let out: ", what, "\n"});
    ::_exit(OwnFaultExit);
}

} // namespace

namespace WicPrivate {

void PrepareFaultJudge() { FaultJudge(); }

void MeetFaultsInChild(bool sanitizer)
{
    HandleFaultSignals(sanitizer);
    if (sanitizer)
        for (const TDeathHook hook : FaultJudge().Hooks) hook(EndAfterSanitizerReport);
}

bool DecodeInChild(const std::function<bool(TChildResult&)>& decode, TChildResult& result) noexcept
{
    try {
        return decode(result);
    } catch (const std::bad_alloc&) {
        // A picture larger than the memory left, as a library's refusal.
        return false;
    } catch (const std::exception& error) {
        EndAfterEscapedException(error.what());
    } catch (...) {
        EndAfterEscapedException("one of no standard type");
    }
}

} // namespace WicPrivate
