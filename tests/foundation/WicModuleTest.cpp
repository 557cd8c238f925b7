// The codec module is looked for only beside the running program (or in ../lib/mindtessel2/ from
// there), taken only when it is of the program's own build and safe from other users, and a
// program without it says so once. Each case copies a small program that uses the codec into a
// folder of its own and runs it there. The same program runs the decoder children the module's
// codecs run, to show what such a child holds.
#include "CodecProbe.h"
#include "TBitmap.h"
#include "Usr_wic.h"
#include "WicTestPictures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <gnu/libc-version.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString ModuleName = QStringLiteral("mindtessel2-codecs.so");

/** An HD Photo picture of 40 x 24 pixels (decoded only through the module) at path. */
void WriteHdPhoto(const QString& path)
{
    TBitmap picture = RampPicture(40, 24);
    ASSERT_TRUE(SaveWicFile(path, picture, 80, 0, 0));
}

/** Sets the mode of path; false when it could not. */
bool SetMode(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

/**
 * The process id a probe's decoder child writes into the file at path, waited for up to two
 * minutes (a slow sanitizer start) while the probe runs.
 */
std::optional<pid_t> WaitForChildId(const QString& path, QProcess& probe)
{
    const QDeadlineTimer deadline(120000);
    for (;;) {
        bool read = false;
        const int id = ReadAll(path).toInt(&read);
        if (read && id > 0) return pid_t(id);
        if (deadline.hasExpired() || probe.state() == QProcess::NotRunning) return std::nullopt;
        probe.waitForFinished(20);
    }
}

/** A uid that is neither this user's nor the system's: "nobody". */
constexpr uid_t OtherUser = 65534;

/**
 * Puts an empty folder in the place of /proc for the calling process, in a mount namespace of its
 * own; false when the system refuses. Runs between fork and exec: system calls only.
 */
bool HideProc()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
}

/** Why a probe cannot be run without /proc here; empty when it can (tried in a child of the test's). */
QString WhyProcCannotBeHidden()
{
    if (::geteuid() != 0) return QStringLiteral("hiding /proc needs root; this test runs as uid %1").arg(::geteuid());
    const pid_t child = ::fork();
    if (child == 0) ::_exit(HideProc() ? 0 : 1);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return QStringLiteral("cannot start a child process");
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? QString()
                                                         : QStringLiteral("the system refuses a mount namespace of the test's own");
}

/** The path of the system's C library, as this process loaded it. */
QString SystemLibrary()
{
    Dl_info info{};
    const bool found = ::dladdr(reinterpret_cast<void*>(&::gnu_get_libc_version), &info) != 0 && info.dli_fname;
    return found ? QFile::decodeName(info.dli_fname) : QString();
}

/** A link a case makes, at a path in the case's folder. */
struct TCaseLink {
    const char* at;
    /** What the link holds, as is: relative to its own folder, or absolute. */
    QString to;
    /** Given to another user. */
    bool theirs = false;
};

/**
 * Where a case puts the module and what it changes, relative to the case's folder, which holds the
 * program in bin/. Every folder made has mode 0755 unless the case says otherwise.
 */
struct TModuleCase {
    const char* name;
    QString module;
    /** Where the module file is. */
    const char* file;
    mode_t fileMode = 0755;
    /** When set, the program finds the module through a link here that points to file. */
    const char* link = nullptr;
    /** A folder of the case (or "." for the case's own folder) given mode folderMode. */
    const char* folder = nullptr;
    mode_t folderMode = 0755;
    /** A file or folder of the case given to another user. */
    const char* otherOwner = nullptr;
    bool loads = false;
    /**
     * What the groups of the files are, as the probe's "groups" step names them: the user's private
     * group ("private"), one shared with another user ("shared"), or one of the user's name whose
     * GID has a second entry naming another user ("second").
     */
    const char* groups = "shared";
    /** What the box about a refused module says, besides the module's name. */
    const char* refusal = nullptr;
    /** Further links the case makes. */
    std::vector<TCaseLink> links = {};
    /** A file or folder of the case that the box names. */
    const char* named = nullptr;
    /** The program runs with an empty folder in the place of /proc. */
    bool withoutProc = false;
};

/** Lays out the case in root, runs the program there on the HD Photo picture hdp and checks whether it decoded it. */
void RunModuleCase(const TModuleCase& c, const QString& root, const QString& hdp)
{
    SCOPED_TRACE(c.name);
    const auto at = [&root](const char* relative) { return QDir::cleanPath(root + u'/' + QLatin1String(relative)); };
    ASSERT_TRUE(CopyInto(c.module, at(c.file)));
    ASSERT_TRUE(QDir().mkpath(at("bin")));
    if (c.link) {
        ASSERT_TRUE(QFile::link(at(c.file), at(c.link)));
    }
    for (const TCaseLink& link : c.links) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(at(link.at)).absolutePath()));
        ASSERT_EQ(::symlink(QFile::encodeName(link.to).constData(), QFile::encodeName(at(link.at)).constData()), 0);
        if (link.theirs) {
            ASSERT_EQ(::lchown(QFile::encodeName(at(link.at)).constData(), OtherUser, OtherUser), 0);
        }
    }
    // Modes as the case gives them, whatever the umask made.
    ASSERT_TRUE(SetMode(at(c.file), c.fileMode));
    QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (QFileInfo(at("lib/mindtessel2")).isDir()) folders << QStringLiteral("lib/mindtessel2");
    for (const QString& folder : folders) {
        ASSERT_TRUE(SetMode(root + u'/' + folder, 0755));
    }
    ASSERT_TRUE(SetMode(root, 0755));
    if (c.folder) {
        ASSERT_TRUE(SetMode(at(c.folder), c.folderMode));
    }
    if (c.otherOwner) {
        ASSERT_EQ(::chown(QFile::encodeName(at(c.otherOwner)).constData(), OtherUser, OtherUser), 0);
    }

    const auto hideProc = [] {
        if (!HideProc()) ::_exit(127);
    };
    const QStringList lines =
        RunCodecProbe(at("bin/codecprobe"),
                      {QStringLiteral("groups"), QLatin1String(c.groups), QStringLiteral("load"), hdp},
                      c.withoutProc ? std::function<void()>(hideProc) : std::function<void()>());
    const std::string output = lines.join(u'\n').toStdString();
    EXPECT_EQ(ProbeLines(lines, QStringLiteral("load")),
              QStringList(c.loads ? QStringLiteral("load ok 40x24") : QStringLiteral("load failed")))
        << output;
    const QStringList boxes = ProbeLines(lines, QStringLiteral("box "));
    EXPECT_EQ(boxes.size(), c.loads ? 0 : 1) << output;
    if (c.refusal) {
        EXPECT_TRUE(boxes.value(0).contains(QString::fromUtf8(c.refusal))) << output;
    }
    if (c.named) {
        // As the program walked to it: the case's folder without links on its way.
        const QFileInfo named(at(c.named));
        const QString shown = QFileInfo(named.absolutePath()).canonicalFilePath() + u'/' + named.fileName();
        EXPECT_TRUE(boxes.value(0).contains(shown + u' ')) << output;
    }
}

/** Whether this build, and so the probe, runs under the sanitizers. */
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizerBuild = true;
#else
constexpr bool SanitizerBuild = false;
#endif

/**
 * A fault the probe's "fault" step commits in a decoder child, with the sanitizer's options for the
 * probe besides the test's own, and what standard error then shows under a sanitizer.
 */
struct TChildFault {
    const char* kind;
    const char* options;
    const char* shown;
};

/** How a probe that ran one "fault" step ended, and all it printed (its standard error too). */
struct TFaultRun {
    bool crashed = false;
    int exitCode = -1;
    QString output;
};

/** Runs the probe, copied to program, on the fault step of fault. */
TFaultRun RunFaultStep(const QString& program, const TChildFault& fault)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), options + u':' + QLatin1String(fault.options));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    const QStringList step{QStringLiteral("fault"), QLatin1String(fault.kind)};
    if (!StartCodecProbe(probe, program, step, QProcess::MergedChannels)) return {};
    // Generous: a sanitizer build on a busy machine starts slowly, and its report takes a while.
    if (!probe.waitForFinished(120000)) {
        probe.kill();
        probe.waitForFinished(10000);
        ADD_FAILURE() << "the probe did not end";
    }
    return {probe.exitStatus() == QProcess::CrashExit, probe.exitCode(), QString::fromUtf8(probe.readAll())};
}

/** Expects the fault run to have ended as a refused picture, the probe going on normally. */
void ExpectRefusedPicture(const TFaultRun& run)
{
    const std::string output = run.output.toStdString();
    EXPECT_FALSE(run.crashed) << output;
    EXPECT_EQ(run.exitCode, 0) << output;
    EXPECT_TRUE(run.output.contains(QLatin1String("fault refused"))) << output;
}

} // namespace

TEST(WicModule, ProgramCopiedWithoutItsModuleLoadsNoneAndTellsOnce)
{
    QTemporaryDir dir;
    const QString hdp = dir.filePath(QStringLiteral("picture.hdp"));
    WriteHdPhoto(hdp);
    const QString gif = dir.filePath(QStringLiteral("picture.gif"));
    TBitmap small = BlockPicture(4, 3);
    ASSERT_TRUE(SaveWicFile(gif, small, 100, 0, 0));

    const QStringList lines = RunCodecProbe(dir.filePath(QStringLiteral("alone/codecprobe")),
                                            {QStringLiteral("load"), hdp, QStringLiteral("load"), hdp,
                                             QStringLiteral("save"), dir.filePath(QStringLiteral("out.jpg")),
                                             QStringLiteral("load"), gif});
    EXPECT_EQ(ProbeLines(lines, QStringLiteral("load")),
              QStringList({QStringLiteral("load failed"), QStringLiteral("load failed"), QStringLiteral("load ok 4x3")}));
    EXPECT_EQ(ProbeLines(lines, QStringLiteral("save")), QStringList(QStringLiteral("save failed")));
    const QStringList boxes = ProbeLines(lines, QStringLiteral("box "));
    ASSERT_EQ(boxes.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(boxes[0].contains(ModuleName));
    // The box comes with the first picture that needed the module.
    EXPECT_EQ(lines.indexOf(boxes[0]), 1);
}

TEST(WicModule, ModuleIsTakenOnlyFromItsPlacesOfThisBuildAndSafeFromOthers)
{
    QTemporaryDir dir;
    const QString hdp = dir.filePath(QStringLiteral("picture.hdp"));
    WriteHdPhoto(hdp);
    const QString module = QStringLiteral(MT_CODEC_MODULE);
    const TModuleCase cases[] = {
        {.name = "beside the program", .module = module, .file = "bin/mindtessel2-codecs.so", .loads = true},
        {.name = "installed", .module = module, .file = "lib/mindtessel2/mindtessel2-codecs.so", .loads = true},
        {.name = "through a link into a folder of the user's own", .module = module, .file = "own/mindtessel2-codecs.so",
         .link = "bin/mindtessel2-codecs.so", .loads = true},
        {.name = "in a sticky folder everyone may write", .module = module, .file = "bin/mindtessel2-codecs.so",
         .folder = "bin", .folderMode = 01777, .loads = true},
        {.name = "one folder up", .module = module, .file = "mindtessel2-codecs.so"},
        {.name = "another build", .module = QStringLiteral(MT_OTHER_BUILD_CODEC_MODULE), .file = "bin/mindtessel2-codecs.so"},
        {.name = "the same sources built with another flag", .module = QStringLiteral(MT_OTHER_FLAGS_CODEC_MODULE),
         .file = "bin/mindtessel2-codecs.so"},
        {.name = "everyone may write it", .module = module, .file = "bin/mindtessel2-codecs.so", .fileMode = 0757},
        {.name = "its shared group may write it", .module = module, .file = "bin/mindtessel2-codecs.so", .fileMode = 0775,
         .refusal = "グループ mt-staff の他のユーザーも書き換えられます"},
        {.name = "the user's private group may write it", .module = module, .file = "bin/mindtessel2-codecs.so",
         .fileMode = 0775, .loads = true, .groups = "private"},
        {.name = "everyone may replace it", .module = module, .file = "bin/mindtessel2-codecs.so", .folder = "bin",
         .folderMode = 0777},
        {.name = "its shared group may replace it", .module = module, .file = "bin/mindtessel2-codecs.so", .folder = "bin",
         .folderMode = 0775, .refusal = "にはグループ mt-staff の他のユーザーも書き込めます"},
        {.name = "the user's private group may write its folders", .module = module, .file = "bin/mindtessel2-codecs.so",
         .fileMode = 0775, .folder = "bin", .folderMode = 0775, .loads = true, .groups = "private"},
        {.name = "a group of the user's name whose GID has a second entry naming another may replace it", .module = module,
         .file = "bin/mindtessel2-codecs.so", .folder = "bin", .folderMode = 0775, .groups = "second",
         .refusal = "にはグループ mt-me の他のユーザーも書き込めます"},
        {.name = "everyone may write a folder its private group may", .module = module,
         .file = "bin/mindtessel2-codecs.so", .folder = "bin", .folderMode = 0777, .groups = "private"},
        {.name = "others may replace a folder above it", .module = module, .file = "bin/mindtessel2-codecs.so",
         .folder = ".", .folderMode = 0757},
        {.name = "through a link into a folder everyone may write", .module = module, .file = "open/mindtessel2-codecs.so",
         .link = "bin/mindtessel2-codecs.so", .folder = "open", .folderMode = 0777},
        {.name = "through a link into a folder its shared group may write", .module = module,
         .file = "lib/mindtessel2/mindtessel2-codecs.so", .link = "bin/mindtessel2-codecs.so", .folder = "lib",
         .folderMode = 0775},
        {.name = "through a chain of two links of the user's own", .module = module, .file = "own/mindtessel2-codecs.so",
         .loads = true,
         .links = {{"bin/mindtessel2-codecs.so", QStringLiteral("../hop/first")},
                   {"hop/first", QStringLiteral("../own/mindtessel2-codecs.so")}}},
        {.name = "through a folder that is a link of the user's own", .module = module, .file = "real/mindtessel2-codecs.so",
         .loads = true,
         .links = {{"bin/mindtessel2-codecs.so", QStringLiteral("../via/mindtessel2-codecs.so")},
                   {"via", QStringLiteral("real")}}},
        {.name = "through a second link in a folder everyone may write", .module = module, .file = "own/mindtessel2-codecs.so",
         .folder = "hop", .folderMode = 0777, .refusal = "には他のユーザーも書き込めます",
         .links = {{"bin/mindtessel2-codecs.so", QStringLiteral("../hop/first")},
                   {"hop/first", QStringLiteral("../own/mindtessel2-codecs.so")}},
         .named = "hop"},
        {.name = "through a loop of links", .module = module, .file = "own/mindtessel2-codecs.so",
         .refusal = "輪になっています",
         .links = {{"bin/mindtessel2-codecs.so", QStringLiteral("../hop/first")},
                   {"hop/first", QStringLiteral("second")},
                   {"hop/second", QStringLiteral("./first")}}},
    };
    int index = 0;
    for (const TModuleCase& c : cases) RunModuleCase(c, dir.filePath(QString::number(index++)), hdp);
}

TEST(WicModule, ModuleOrFolderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root; this test runs as uid " << ::geteuid();
    QTemporaryDir dir;
    const QString hdp = dir.filePath(QStringLiteral("picture.hdp"));
    WriteHdPhoto(hdp);
    const QString module = QStringLiteral(MT_CODEC_MODULE);
    const TModuleCase cases[] = {
        {.name = "the module", .module = module, .file = "bin/mindtessel2-codecs.so", .otherOwner = "bin/mindtessel2-codecs.so"},
        {.name = "its folder", .module = module, .file = "bin/mindtessel2-codecs.so", .otherOwner = "bin"},
        {.name = "a folder above it", .module = module, .file = "bin/mindtessel2-codecs.so", .otherOwner = "."},
        {.name = "the folder a link leads to", .module = module, .file = "theirs/mindtessel2-codecs.so",
         .link = "bin/mindtessel2-codecs.so", .otherOwner = "theirs"},
        {.name = "the second link of a chain, to a system library", .module = module, .file = "own/mindtessel2-codecs.so",
         .refusal = "は他のユーザーのものです",
         .links = {{"bin/mindtessel2-codecs.so", QStringLiteral("../hop/first")},
                   {"hop/first", SystemLibrary(), true}},
         .named = "hop/first"},
        {.name = "the second link of a chain, to this build's module", .module = module, .file = "own/mindtessel2-codecs.so",
         .refusal = "は他のユーザーのものです",
         .links = {{"bin/mindtessel2-codecs.so", QStringLiteral("../hop/first")},
                   {"hop/first", QStringLiteral("../own/mindtessel2-codecs.so"), true}},
         .named = "hop/first"},
        {.name = "a folder on the way that is their link", .module = module, .file = "real/mindtessel2-codecs.so",
         .refusal = "は他のユーザーのものです",
         .links = {{"bin/mindtessel2-codecs.so", QStringLiteral("../via/mindtessel2-codecs.so")},
                   {"via", QStringLiteral("real"), true}},
         .named = "via"},
    };
    int index = 0;
    for (const TModuleCase& c : cases) RunModuleCase(c, dir.filePath(QString::number(index++)), hdp);
}

TEST(WicModule, ModuleLoadsWithoutProc)
{
    if (const QString why = WhyProcCannotBeHidden(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    QTemporaryDir dir;
    const QString hdp = dir.filePath(QStringLiteral("picture.hdp"));
    WriteHdPhoto(hdp);
    const QString module = QStringLiteral(MT_CODEC_MODULE);
    // The program is started by its absolute path: without /proc that is how it finds its folder.
    const TModuleCase cases[] = {
        {.name = "beside the program", .module = module, .file = "bin/mindtessel2-codecs.so", .loads = true,
         .withoutProc = true},
        {.name = "installed", .module = module, .file = "lib/mindtessel2/mindtessel2-codecs.so", .loads = true,
         .withoutProc = true},
        {.name = "through links of the user's own", .module = module, .file = "real/mindtessel2-codecs.so", .loads = true,
         .links = {{"bin/mindtessel2-codecs.so", QStringLiteral("../via/mindtessel2-codecs.so")},
                   {"via", QStringLiteral("real")}},
         .withoutProc = true},
        {.name = "another build", .module = QStringLiteral(MT_OTHER_BUILD_CODEC_MODULE), .file = "bin/mindtessel2-codecs.so",
         .refusal = "別のビルド", .withoutProc = true},
    };
    int index = 0;
    for (const TModuleCase& c : cases) RunModuleCase(c, dir.filePath(QString::number(index++)), hdp);
}

TEST(WicDecoderChild, HoldsNoneOfTheProgramsDescriptors)
{
    // The probe's steps: started as usual; started with descriptors 0 and 1 closed, which its
    // lock and socket then take; with 0 and 1 closed and free when the child is made, so that
    // the child's pipe takes them.
    const QString steps[] = {QStringLiteral("child"), QStringLiteral("child-std-taken"), QStringLiteral("child-std-free")};
    QTemporaryDir dir;
    for (const QString& step : steps) {
        SCOPED_TRACE(step.toStdString());
        const QStringList lines =
            RunCodecProbe(dir.filePath(step + QStringLiteral("/codecprobe")), {step, dir.filePath(step + QStringLiteral(".lock"))});
        EXPECT_EQ(ProbeLines(lines, QStringLiteral("child")), QStringList(QStringLiteral("child keeps none")))
            << lines.join(u'\n').toStdString();
    }
}

TEST(WicDecoderChild, SanitizerReportAboutItsOwnCodeEndsTheProgram)
{
    // Faults of the decoding code itself, each noticed by a sanitizer: a read past a heap
    // buffer, the same through memcpy (which reports on its caller's behalf), a signed overflow.
    const struct {
        const char* fault;
        const char* report;
    } cases[] = {{"read", "heap-buffer-overflow"}, {"copy", "heap-buffer-overflow"}, {"signed", "signed integer overflow"}};
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        QProcess probe;
        ASSERT_TRUE(StartCodecProbe(probe, dir.filePath(QStringLiteral("bin/codecprobe")),
                                    {QStringLiteral("overflow"), QLatin1String(c.fault)}, QProcess::MergedChannels));
        // Generous: a sanitizer build on a busy machine starts slowly, and its report takes a while.
        ASSERT_TRUE(probe.waitForFinished(120000));
        const QString output = QString::fromUtf8(probe.readAll());
        if (output.contains(QLatin1String("overflow unnoticed: no sanitizer")))
            GTEST_SKIP() << "built without sanitizers: nothing notices these faults, and a child's end is a refused picture";
        // The child's report is on the program's standard error, and the program ended with a message.
        EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String(c.report))) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String("ended with a sanitizer report"))) << output.toStdString();
        EXPECT_FALSE(output.contains(QLatin1String("overflow refused"))) << output.toStdString();
    }
}

TEST(WicDecoderChild, FatalFaultOfItsOwnCodeEndsTheProgramUnderASanitizer)
{
    // Faults of the decoding code itself that end a process: some no sanitizer takes (a wild read
    // too where its options say so, and a stack overflow with no stack of the sanitizer's for
    // handlers either), and an exception, which must not get out of the child into the copy of the
    // program's frames. Without a sanitizer each is a refused picture.
    const TChildFault faults[] = {
        {"wild-read", "", "SEGV on unknown address"},
        {"wild-read", "handle_segv=0", "SIGSEGV in the program's own code"},
        {"stack-overflow", "", "AddressSanitizer: stack-overflow"},
        {"stack-overflow", "handle_segv=0:use_sigaltstack=0", "SIGSEGV in the program's own code"},
        {"abort", "", "SIGABRT in the program's own code"},
        {"assert", "", "SIGABRT in the program's own code"},
        {"out-of-range", "", "an exception the program's own code let out"},
        {"terminate", "", "SIGABRT in the program's own code"},
    };
    QTemporaryDir dir;
    for (const TChildFault& fault : faults) {
        SCOPED_TRACE(std::string(fault.kind) + ' ' + fault.options);
        const TFaultRun run = RunFaultStep(dir.filePath(QStringLiteral("bin/codecprobe")), fault);
        const std::string output = run.output.toStdString();
        EXPECT_FALSE(run.output.contains(QLatin1String("caught in child"))) << output;
        if (run.output.contains(QLatin1String("fault unnoticed"))) continue;
        if (!SanitizerBuild) {
            ExpectRefusedPicture(run);
            continue;
        }
        EXPECT_TRUE(run.crashed) << output;
        EXPECT_TRUE(run.output.contains(QLatin1String(fault.shown))) << output;
        EXPECT_TRUE(run.output.contains(QLatin1String("ended with a sanitizer report"))) << output;
        EXPECT_FALSE(run.output.contains(QLatin1String("fault refused"))) << output;
    }
}

TEST(WicDecoderChild, FatalFaultInALibraryItCallsIsARefusedPicture)
{
    // What the child is there to contain: a library's abort and wild read, whether a sanitizer
    // takes the signal and reports or leaves it to the child.
    const TChildFault faults[] = {
        {"library-abort", "", "SIGABRT in a library it calls"},
        {"library-abort", "handle_abort=1", "ABRT on unknown address"},
        {"library-wild-read", "", "SEGV on unknown address"},
        {"library-wild-read", "handle_segv=0", "SIGSEGV in a library it calls"},
    };
    QTemporaryDir dir;
    for (const TChildFault& fault : faults) {
        SCOPED_TRACE(std::string(fault.kind) + ' ' + fault.options);
        const TFaultRun run = RunFaultStep(dir.filePath(QStringLiteral("bin/codecprobe")), fault);
        const std::string output = run.output.toStdString();
        ExpectRefusedPicture(run);
        EXPECT_FALSE(run.output.contains(QLatin1String("caught in child"))) << output;
        if (SanitizerBuild) {
            EXPECT_TRUE(run.output.contains(QLatin1String(fault.shown))) << output;
            EXPECT_TRUE(run.output.contains(QLatin1String("in a library it calls: the picture is refused"))) << output;
        }
    }
}

TEST(WicDecoderChild, EndsWithTheProgramAndLeavesItsLockFree)
{
    QTemporaryDir dir;
    const QString lock = dir.filePath(QStringLiteral("instance.lock"));
    QProcess probe;
    ASSERT_TRUE(StartCodecProbe(probe, dir.filePath(QStringLiteral("bin/codecprobe")), {QStringLiteral("hang"), lock}));
    const std::optional<pid_t> decoding = WaitForChildId(lock + QStringLiteral(".child"), probe);
    ASSERT_TRUE(decoding.has_value()) << "the probe's child did not start";
    // Followed through a descriptor of its own: the child's process id may be reused once it ends.
    const int child = int(::syscall(SYS_pidfd_open, *decoding, 0));
    ASSERT_GE(child, 0);

    // The program ends as a force quit ends it, while its child decodes.
    probe.kill();
    ASSERT_TRUE(probe.waitForFinished(60000));
    pollfd ended{child, POLLIN, 0};
    const bool childEnded = ::poll(&ended, 1, 60000) == 1;
    const int held = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CLOEXEC);
    const bool lockFree = held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0;
    if (held >= 0) ::close(held);
    if (!childEnded) ::syscall(SYS_pidfd_send_signal, child, SIGKILL, nullptr, 0);
    ::close(child);
    EXPECT_TRUE(childEnded);
    EXPECT_TRUE(lockFree);
}
