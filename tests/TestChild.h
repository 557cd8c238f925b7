#pragma once
// Runs the current test again in a child process of the test program: started as a shell starts
// the program under a file-size limit (ulimit -f): the limit set, the signal a write beyond it
// raises at its default action; the child then takes the program's first step of its own. Or
// started where /proc is missing, or with mounts of its own.

#include "FileSizeLimit.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

inline constexpr char TestChildVariable[] = "MT_TEST_CHILD";

/** True in the child that RunTestInChild started. */
inline bool InTestChild() { return qEnvironmentVariableIsSet(TestChildVariable); }

/** The exit code of a child that could not be prepared as asked: the test cannot be made here. */
inline constexpr int ChildNotPreparedExitCode = 77;

/**
 * Runs the current test in a child, prepared by prepare between fork and exec (async-signal-safe
 * calls only; ending with ChildNotPreparedExitCode when it cannot), and expects it to end
 * normally, with that one test passed; its output goes into the failure message otherwise.
 * False when the child could not be prepared.
 */
inline bool RunTestInChild(const std::function<void()>& prepare)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QStringLiteral("%1.%2").arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()));
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(TestChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setChildProcessModifier(prepare);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
    // Generous: a sanitizer build on a busy machine starts slowly.
    if (!child.waitForFinished(600000)) {
        child.kill();
        child.waitForFinished(10000);
        ADD_FAILURE() << "the child did not end";
        return true;
    }
    const std::string output = child.readAll().toStdString();
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == ChildNotPreparedExitCode) return false;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the child was ended by a signal\n" << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[       OK ] " + name.toStdString()), std::string::npos) << output;
    return true;
}

/** Runs the current test in a child under the file-size limit (bytes), as RunTestInChild does. */
inline void RunTestInChild(rlim_t fileSizeLimit)
{
    RunTestInChild([fileSizeLimit] {
        // This test program may have changed the signal's action; a shell leaves the default.
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigaction(SIGXFSZ, &action, nullptr);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = std::min(fileSizeLimit, limit.rlim_max);
        setrlimit(RLIMIT_FSIZE, &limit);
    });
}

/** Puts the calling process in a mount namespace of its own whose mounts never reach the system's. */
inline bool TakeOwnMounts()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

/** Mounts the folder at path over itself, read-only, in the calling process's mount namespace. */
inline bool MountReadOnly(const char* path)
{
    return ::mount(path, path, nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, path, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

/**
 * Runs the current test in a child that sees no /proc, as in a chroot or a small container: in
 * a mount namespace of its own, an empty file system over /proc. False when this system does not
 * let the test program make one (it is not root, say).
 */
inline bool RunTestInChildWithoutProc()
{
    return RunTestInChild([] {
        if (!TakeOwnMounts() || ::mount("none", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=16k") != 0)
            ::_exit(ChildNotPreparedExitCode);
    });
}

/**
 * Runs the current test in a child with a mount namespace of its own, where it may mount what it
 * needs (a full or a read-only file system, files of its own over the system's) without the rest
 * of the machine seeing it. False when this system does not let the test program make one.
 */
inline bool RunTestInChildWithOwnMounts()
{
    return RunTestInChild([] {
        if (!TakeOwnMounts()) ::_exit(ChildNotPreparedExitCode);
    });
}

/**
 * Splits a test in two: in the test program it runs the test in a child under the file-size
 * limit and returns false, the test then ending; in the child it takes the step the program's
 * main takes first and returns true, the test then going on as the child.
 */
inline bool InChildUnderFileSizeLimit(rlim_t fileSizeLimit)
{
    if (!InTestChild()) {
        RunTestInChild(fileSizeLimit);
        return false;
    }
    TurnFileSizeLimitIntoWriteError();
    return true;
}
