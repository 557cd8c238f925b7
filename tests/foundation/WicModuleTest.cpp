// The codec module is looked for only beside the running program (or in ../lib/mindtessel2/ from
// there), taken only when it is of the program's own build and safe from other users, and a
// program without it says so once. Each case copies a small program that uses the codec into a
// folder of its own and runs it there. The same program runs the decoder children the module's
// codecs run, to show what such a child holds.
#include "CodecProbe.h"
#include "TBitmap.h"
#include "Usr_wic.h"
#include "WicTestPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const QString ModuleName = QStringLiteral("mindtessel2-codecs.so");

/** An HD Photo picture of 40 x 24 pixels (decoded only through the module) at path. */
void WriteHdPhoto(const QString& path)
{
    TBitmap picture = RampPicture(40, 24);
    ASSERT_TRUE(SaveWicFile(path, picture, 80, 0, 0));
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

TEST(WicModule, ModuleIsTakenOnlyFromItsPlacesAndOfThisBuild)
{
    QTemporaryDir dir;
    const QString hdp = dir.filePath(QStringLiteral("picture.hdp"));
    WriteHdPhoto(hdp);
    const QString module = QStringLiteral(MT_CODEC_MODULE);
    const QString otherBuild = QStringLiteral(MT_OTHER_BUILD_CODEC_MODULE);
    const QString otherFlags = QStringLiteral(MT_OTHER_FLAGS_CODEC_MODULE);
    // The folder a case's program runs in gets mode folderMode; the module is copied to modulePath
    // (relative to the case's folder) with mode moduleMode.
    const struct {
        const char* name;
        QString from;
        const char* modulePath;
        mode_t moduleMode;
        mode_t folderMode;
        bool loads;
    } cases[] = {
        {"beside the program", module, "bin/mindtessel2-codecs.so", 0755, 0755, true},
        {"installed", module, "lib/mindtessel2/mindtessel2-codecs.so", 0755, 0755, true},
        {"group may write", module, "bin/mindtessel2-codecs.so", 0775, 0775, true},
        {"one folder up", module, "mindtessel2-codecs.so", 0755, 0755, false},
        {"another build", otherBuild, "bin/mindtessel2-codecs.so", 0755, 0755, false},
        {"the same sources built with another flag", otherFlags, "bin/mindtessel2-codecs.so", 0755, 0755, false},
        {"everyone may write it", module, "bin/mindtessel2-codecs.so", 0757, 0755, false},
        {"everyone may replace it", module, "bin/mindtessel2-codecs.so", 0755, 0777, false},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = dir.filePath(QString::number(index++));
        ASSERT_TRUE(CopyInto(c.from, root + u'/' + QLatin1String(c.modulePath)));
        const QString program = root + QStringLiteral("/bin/codecprobe");
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/bin")));
        ASSERT_EQ(::chmod(QFile::encodeName(root + u'/' + QLatin1String(c.modulePath)).constData(), c.moduleMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(root + QStringLiteral("/bin")).constData(), c.folderMode), 0);
        const QStringList lines = RunCodecProbe(program, {QStringLiteral("load"), hdp});
        EXPECT_EQ(ProbeLines(lines, QStringLiteral("load")),
                  QStringList(c.loads ? QStringLiteral("load ok 40x24") : QStringLiteral("load failed")));
        EXPECT_EQ(ProbeLines(lines, QStringLiteral("box ")).size(), c.loads ? 0 : 1) << lines.join(u'\n').toStdString();
    }
}

TEST(WicDecoderChild, HoldsNoneOfTheProgramsDescriptors)
{
    QTemporaryDir dir;
    const QStringList lines = RunCodecProbe(dir.filePath(QStringLiteral("bin/codecprobe")),
                                            {QStringLiteral("child"), dir.filePath(QStringLiteral("instance.lock"))});
    EXPECT_EQ(ProbeLines(lines, QStringLiteral("child")), QStringList(QStringLiteral("child keeps none")))
        << lines.join(u'\n').toStdString();
}

TEST(WicDecoderChild, EndsWithTheProgramAndLeavesItsLockFree)
{
    QTemporaryDir dir;
    const QString lock = dir.filePath(QStringLiteral("instance.lock"));
    QProcess probe;
    ASSERT_TRUE(StartCodecProbe(probe, dir.filePath(QStringLiteral("bin/codecprobe")), {QStringLiteral("hang"), lock}));
    const std::optional<QString> decoding = NextProbeLine(probe, QStringLiteral("decoding "));
    ASSERT_TRUE(decoding.has_value()) << "the probe's child did not start";
    // Followed through a descriptor of its own: the child's process id may be reused once it ends.
    const int child = int(::syscall(SYS_pidfd_open, pid_t(decoding->mid(9).toInt()), 0));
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
