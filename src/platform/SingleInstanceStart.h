#pragma once
// The start's one decision: become the program's first instance for this session, or hand the
// command line to the instance that is. Becoming first is taking the lock file of every place that
// passes, in their fixed order, and the first instance listens in each of them, so that a start
// finds it wherever it settled; every wait for the running instance is bounded except its dealing
// with the documents.

#include "SingleInstance.h"
#include "SingleInstancePlace.h"

#include <QString>
#include <functional>
#include <memory>

enum class EInstanceStart {
    First,              // this process holds the lock; Instance listens (unless listening failed)
    HandedOver,         // the running instance has dealt with the command line
    NotResponding,      // an instance holds the lock but did not take the command line in time
    CommandLineTooLong, // an instance runs, and the command line is more than one hand-over holds
    FolderRefused,      // no safe place for the lock, or no safe place's lock file can be used:
                        // the program does not run, so that two unconnected instances never write
                        // the same settings and documents
};

/** The exit code of a second start that handed its command line over. */
inline constexpr int HandedOverExitCode = -1;
/** The exit code of a second start whose command line did not reach the running instance. */
inline constexpr int HandOverFailedExitCode = 2;
/** The exit code of a start refused for want of a safe place. */
inline constexpr int RefusedExitCode = 1;

struct TInstanceStart {
    EInstanceStart Outcome = EInstanceStart::First;
    /** What to tell the user; empty for First and HandedOver. */
    QString Message;
    /** First only: the listening end, which holds the lock until it goes. */
    std::unique_ptr<TSingleInstance> Instance;
};

/** How trying a lock file's lock without waiting ended. */
enum class ELock { Taken, Held, Failed };

/**
 * Puts attempt in the place of the system's lock (flock) for the starts made while it lives (tests
 * only: a file system whose locks fail).
 */
class TLockAttemptOverride {
public:
    explicit TLockAttemptOverride(std::function<ELock(int fd)> attempt);
    ~TLockAttemptOverride();
    TLockAttemptOverride(const TLockAttemptOverride&) = delete;
    TLockAttemptOverride& operator=(const TLockAttemptOverride&) = delete;

private:
    std::function<ELock(int fd)> mAttempt;
};

/** The message when the running instance does not take a command line in time. */
QString NotRespondingMessage();

/** The message when the lock file at path cannot be used, for the system's error number error. */
QString LockFileMessage(const QByteArray& path, int error);

/**
 * Takes the locks of the session in every place that passes (a place whose lock file cannot be
 * used is passed over while another is left), or hands commandLine over to the holder of one of
 * them. Blocking, for at most the waits before the holder confirms the message;
 * needs no event loop.
 */
TInstanceStart StartSingleInstance(const TSessionEnvironment& session, const QString& commandLine,
                                   const TInstanceWaits& waits = {});

/** The process's exit code when the start ends without running the program (not First). */
int ExitCodeWithoutRunning(EInstanceStart outcome);
