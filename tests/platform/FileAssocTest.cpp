#include "FileAssoc.h"

#include "InterruptedWrite.h"
#include "ScratchFiles.h"
#include "SocketFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

/** Writes the file, making its folders first. */
void PutFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(WriteAll(path, bytes)) << path.toStdString();
}

/** The copies of earlier content a write journal keeps beside files, whole or in the making, under root. */
QStringList KeptCopies(const QString& root)
{
    QStringList found;
    for (QDirIterator it(root, {QStringLiteral("*.mindtessel2-*")}, QDir::AllEntries | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
         it.hasNext();)
        found << it.next();
    return found;
}

/** A small program to register: a script, executable, at a path with blanks, "$" and a quote. */
QString MakeProgram(const QString& folder)
{
    const QString path = folder + QStringLiteral("/My Programs/mind$tessel\"2");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\nexit 0\n") <= 0) return QString();
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

/** User folders that already hold another program's registration of .mtd and the user's choices. */
class FileAssocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Target.DataHome = Dir.filePath(QStringLiteral("share"));
        Target.ConfigHome = Dir.filePath(QStringLiteral("config"));
        Target.Executable = MakeProgram(Dir.path());
        ASSERT_FALSE(Target.Executable.isEmpty());
        Target.UpdateDatabases = false;
        PutFile(Path("mime/packages/other.xml"), ForeignMime);
        PutFile(Path("applications/other.desktop"), ForeignDesktop);
        PutFile(UserList(), ForeignMimeApps);
    }
    QString Path(const char* relative) const { return Target.DataHome + QLatin1Char('/') + QLatin1String(relative); }
    QString UserList() const { return Target.ConfigHome + QStringLiteral("/mimeapps.list"); }
    /** The target with its folders in the copy of the scratch folder at root. */
    TFileAssocTarget In(const QString& root) const
    {
        TFileAssocTarget target = Target;
        target.DataHome = root + QStringLiteral("/share");
        target.ConfigHome = root + QStringLiteral("/config");
        return target;
    }
    /** The files a registration writes, in the order it writes them. */
    static QStringList Written(const TFileAssocTarget& target)
    {
        return FileAssocOwnFiles(target.DataHome) << UserMimeAppsPath(target.ConfigHome);
    }
    /**
     * An earlier registration of the program, its entry edited by hand since, the user's own
     * name.bak beside each file the registration writes; then a program elsewhere to register.
     */
    void RegisterEarlier()
    {
        ASSERT_TRUE(RegisterFileType(Target, nullptr));
        const QString desktop = Path("applications/mindtessel2.desktop");
        PutFile(desktop, ReadAll(desktop) + "Keywords=notes;\n");
        for (const QString& file : Written(Target)) PutFile(file + QStringLiteral(".bak"), "the user's own " + QFile::encodeName(file));
        Target.Executable = MakeProgram(Dir.filePath(QStringLiteral("moved")));
        ASSERT_FALSE(Target.Executable.isEmpty());
    }
    /** The tree a registration that is let finish makes from the scratch folder, in a copy under scratch. */
    std::map<std::string, std::string> Registered(const QString& scratch) const
    {
        const QString reference = scratch + QStringLiteral("/reference");
        QString error, notice;
        EXPECT_TRUE(CopyTree(Dir.path(), reference) && RegisterFileType(In(reference), &error, &notice)) << error.toStdString();
        EXPECT_EQ(notice, QString()); // nothing to clear up
        return TreeContent(reference);
    }
    /**
     * Registers in the copy of the scratch folder at root, killed at the step of the file (by its
     * place in Written): crashed then holds what the kill left. False when the attempt never
     * came to that step; crashed then holds what it left when it finished.
     */
    bool RegisterKilled(const QString& root, qsizetype file, TWriteStep step, const QString& crashed) const
    {
        TFileAssocTarget killed = In(root);
        killed.AfterWriteStep = CrashAt(step, Written(killed)[file], root, crashed);
        RegisterFileType(killed, nullptr);
        if (QFileInfo::exists(crashed)) return true;
        EXPECT_TRUE(CopyTree(root, crashed));
        return false;
    }
    /**
     * Registers in the copy at root, which a kill left, and expects the tree a registration that
     * is let finish makes, the user's own name.bak files untouched, and the one line that says
     * what was left is cleared up.
     */
    void ExpectPutRight(const QString& root, const std::map<std::string, std::string>& expected) const
    {
        QString error, notice;
        EXPECT_TRUE(RegisterFileType(In(root), &error, &notice)) << error.toStdString();
        EXPECT_EQ(notice, ClearedUp);
        EXPECT_EQ(TreeContent(root), expected);
        const QStringList inDir = Written(Target), inRoot = Written(In(root));
        for (qsizetype i = 0; i < inDir.size(); ++i)
            EXPECT_EQ(ReadAll(inRoot[i] + QStringLiteral(".bak")), "the user's own " + QFile::encodeName(inDir[i])) << inRoot[i].toStdString();
    }

    QTemporaryDir Dir;
    TFileAssocTarget Target;
    /** The line of the result that tells of what an interrupted registration left. */
    const QString ClearedUp = QStringLiteral("前回中断された関連付けの控えを片付けました");
    const QByteArray ForeignMime = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">"
                                   "<mime-type type=\"application/x-other\"><glob pattern=\"*.mtd\" weight=\"60\"/></mime-type></mime-info>\n";
    const QByteArray ForeignDesktop = "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/sh %f\nMimeType=application/x-other;application/x-mindtessel2;\n";
    const QByteArray ForeignMimeApps = "[Default Applications]\napplication/x-other=other.desktop;\ntext/plain=editor.desktop;\n";
};

} // namespace

TEST_F(FileAssocTest, RegisterWritesEachFileAndLeavesTheForeignRegistration)
{
    QString error;
    ASSERT_TRUE(RegisterFileType(Target, &error)) << error.toStdString();

    const QString mime = QString::fromUtf8(ReadAll(Path("mime/packages/mindtessel2.xml")));
    EXPECT_TRUE(mime.contains(QStringLiteral("type=\"application/x-mindtessel2\"")));
    // Heavier than another package's glob for *.mtd; lower case matches any case of the name.
    EXPECT_TRUE(mime.contains(QStringLiteral("<glob pattern=\"*.mtd\" weight=\"90\"/>")));
    EXPECT_FALSE(mime.contains(QStringLiteral("*.MTD")));
    EXPECT_TRUE(mime.contains(QStringLiteral("断片データファイル")));

    const QString desktop = QString::fromUtf8(ReadAll(Path("applications/mindtessel2.desktop")));
    // The blank keeps the path one argument; ", $ and \ are escaped as the desktop-entry rules ask.
    const QString folder = Dir.path() + QStringLiteral("/My Programs/mind");
    EXPECT_TRUE(desktop.contains(QStringLiteral("Exec=\"") + folder + QStringLiteral("\\\\$tessel\\\\\"2\" %f\n")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("MimeType=application/x-mindtessel2;\n")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("Icon=mindtessel2\n")));

    EXPECT_FALSE(ReadAll(Path("icons/hicolor/scalable/apps/mindtessel2.svg")).isEmpty());
    EXPECT_FALSE(ReadAll(Path("icons/hicolor/scalable/mimetypes/application-x-mindtessel2.svg")).isEmpty());
    // The default goes where the user's own choices are: the configuration folder's list.
    EXPECT_EQ(ReadAll(UserList()), QByteArray("[Default Applications]\napplication/x-mindtessel2=mindtessel2.desktop;\n"
                                              "application/x-other=other.desktop;\ntext/plain=editor.desktop;\n"));
    EXPECT_FALSE(QFileInfo::exists(Path("applications/mimeapps.list")));

    EXPECT_EQ(ReadAll(Path("mime/packages/other.xml")), ForeignMime);
    EXPECT_EQ(ReadAll(Path("applications/other.desktop")), ForeignDesktop);
}

TEST_F(FileAssocTest, TheUsersOwnChoiceForTheTypeIsWhereTheProgramGoesFirst)
{
    // The user chose another program in the configuration folder; an older registration of this
    // program sits in the data folder's list, which ranks below.
    const QByteArray choice = "[Default Applications]\napplication/x-mindtessel2=other.desktop;\n";
    PutFile(UserList(), choice);
    PutFile(Path("applications/mimeapps.list"), "[Default Applications]\napplication/x-mindtessel2=mindtessel2.desktop;\n");
    QString error;
    ASSERT_TRUE(RegisterFileType(Target, &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(UserList()), QByteArray("[Default Applications]\napplication/x-mindtessel2=mindtessel2.desktop;other.desktop;\n"));
    const TMimeAppsDefault read = ReadMimeAppsDefault(ReadAll(UserList()));
    ASSERT_FALSE(read.Ids.isEmpty());
    EXPECT_EQ(read.Ids.first(), QByteArray("mindtessel2.desktop"));

    // Removing gives the choice back and clears the older registration too.
    ASSERT_TRUE(UnregisterFileType(Target, &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(UserList()), choice);
    EXPECT_FALSE(QFileInfo::exists(Path("applications/mimeapps.list")));
}

TEST_F(FileAssocTest, ADesktopsOwnListThatOutranksTheChoiceIsReportedNotSuccess)
{
    Target.Desktops = {QStringLiteral("testde")};
    PutFile(Target.ConfigHome + QStringLiteral("/testde-mimeapps.list"),
             "[Default Applications]\napplication/x-mindtessel2=other.desktop;\n");
    QString error;
    EXPECT_FALSE(RegisterFileType(Target, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("testde-mimeapps.list"))) << error.toStdString();
    // A program that is not there is passed over, as the desktop does.
    PutFile(Path("applications/other.desktop"), "[Desktop Entry]\nType=Application\nName=Other\nExec=/nowhere/other %f\n");
    EXPECT_TRUE(RegisterFileType(Target, &error)) << error.toStdString();
}

TEST_F(FileAssocTest, AListThatCannotBeReadIsNeverRewritten)
{
    // A folder where the list should be cannot be read as a file.
    ASSERT_TRUE(QFile::remove(UserList()));
    ASSERT_TRUE(QDir().mkpath(UserList()));
    QString error;
    EXPECT_FALSE(RegisterFileType(Target, &error));
    EXPECT_TRUE(error.contains(UserList())) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("applications/mindtessel2.desktop"))); // nothing written
    EXPECT_FALSE(UnregisterFileType(Target, &error));
    EXPECT_TRUE(QFileInfo(UserList()).isDir());

    // Nor can a pipe, which is never waited on.
    ASSERT_TRUE(QDir(UserList()).removeRecursively());
    ASSERT_EQ(::mkfifo(QFile::encodeName(UserList()).constData(), 0600), 0);
    EXPECT_FALSE(RegisterFileType(Target, &error));
    EXPECT_TRUE(error.contains(UserList())) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("applications/mindtessel2.desktop")));
    EXPECT_FALSE(UnregisterFileType(Target, &error));
    EXPECT_FALSE(QFileInfo(UserList()).isFile());
}

TEST_F(FileAssocTest, AnUnreadableListFileKeepsItsBytes)
{
    PutFile(UserList(), ForeignMimeApps);
    ASSERT_TRUE(QFile::setPermissions(UserList(), QFileDevice::WriteOwner));
    if (QFile file(UserList()); file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "the file stays readable (running as root)";
    QString error;
    EXPECT_FALSE(RegisterFileType(Target, &error));
    EXPECT_FALSE(UnregisterFileType(Target, &error));
    ASSERT_TRUE(QFile::setPermissions(UserList(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(ReadAll(UserList()), ForeignMimeApps);
}

TEST_F(FileAssocTest, AListTheDesktopIgnoresIsLeftAsItIs)
{
    for (const QByteArray& list : {QByteArray("\xEF\xBB\xBF[Default Applications]\ntext/plain=editor.desktop;\n"),
                                   QByteArray("[Default Applications]\nno key here\n")}) {
        PutFile(UserList(), list);
        QString error;
        EXPECT_FALSE(RegisterFileType(Target, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ReadAll(UserList()), list);
    }
}

TEST_F(FileAssocTest, RegisterTwiceGivesTheSameFiles)
{
    ASSERT_TRUE(RegisterFileType(Target, nullptr));
    const QByteArray list = ReadAll(UserList());
    const QByteArray desktop = ReadAll(Path("applications/mindtessel2.desktop"));
    QString notice = QStringLiteral("stale");
    ASSERT_TRUE(RegisterFileType(Target, nullptr, &notice));
    EXPECT_EQ(notice, QString()); // nothing was left to clear up
    EXPECT_EQ(ReadAll(UserList()), list);
    EXPECT_EQ(ReadAll(Path("applications/mindtessel2.desktop")), desktop);
    EXPECT_EQ(KeptCopies(Dir.path()), QStringList()); // the earlier content is kept only until the writes stand
}

TEST_F(FileAssocTest, RemoveTakesAwayExactlyWhatRegisterWrote)
{
    ASSERT_TRUE(RegisterFileType(Target, nullptr));
    QString error;
    ASSERT_TRUE(UnregisterFileType(Target, &error)) << error.toStdString();
    for (const QString& file : FileAssocOwnFiles(Target.DataHome)) EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_EQ(ReadAll(UserList()), ForeignMimeApps);
    EXPECT_EQ(ReadAll(Path("mime/packages/other.xml")), ForeignMime);
    EXPECT_EQ(ReadAll(Path("applications/other.desktop")), ForeignDesktop);
}

TEST_F(FileAssocTest, ARemovalThatFailsNamesTheFileAndTheReason)
{
    const QString desktop = Path("applications/mindtessel2.desktop");
    ASSERT_TRUE(QDir().mkpath(desktop + QStringLiteral("/inside")));
    QString error;
    EXPECT_FALSE(UnregisterFileType(Target, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("ファイルを削除できません: ") + desktop + QStringLiteral(" ("))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("Unknown error"))) << error.toStdString();
}

TEST_F(FileAssocTest, RemoveWithNothingRegisteredSucceeds)
{
    EXPECT_TRUE(UnregisterFileType(Target, nullptr));
    EXPECT_EQ(ReadAll(UserList()), ForeignMimeApps);
}

TEST_F(FileAssocTest, RegisterIntoEmptyFoldersAndRemoveLeavesNoList)
{
    QTemporaryDir empty;
    TFileAssocTarget target = Target;
    target.DataHome = empty.filePath(QStringLiteral("data"));
    target.ConfigHome = empty.filePath(QStringLiteral("config"));
    ASSERT_TRUE(RegisterFileType(target, nullptr));
    EXPECT_EQ(ReadAll(target.ConfigHome + QStringLiteral("/mimeapps.list")),
              QByteArray("[Default Applications]\napplication/x-mindtessel2=mindtessel2.desktop;\n"));
    ASSERT_TRUE(UnregisterFileType(target, nullptr));
    EXPECT_FALSE(QFileInfo::exists(target.ConfigHome + QStringLiteral("/mimeapps.list")));
}

TEST_F(FileAssocTest, PartialFailureTakesBackWhatTheAttemptWrote)
{
    // A folder where the mime icon should go makes the fourth file fail.
    ASSERT_TRUE(QDir().mkpath(Path("icons/hicolor/scalable/mimetypes/application-x-mindtessel2.svg")));
    QString error;
    EXPECT_FALSE(RegisterFileType(Target, &error));
    // The file that failed, with the reason.
    const QString failed = Path("icons/hicolor/scalable/mimetypes/application-x-mindtessel2.svg");
    EXPECT_TRUE(error.contains(QStringLiteral("書き込めません: ") + failed + QStringLiteral(" ("))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("Unknown error"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("mime/packages/mindtessel2.xml")));
    EXPECT_FALSE(QFileInfo::exists(Path("applications/mindtessel2.desktop")));
    EXPECT_FALSE(QFileInfo::exists(Path("icons/hicolor/scalable/apps/mindtessel2.svg")));
    EXPECT_FALSE(QFileInfo::exists(Path("icons/hicolor/scalable/apps"))); // the folder it made goes too
    EXPECT_EQ(ReadAll(UserList()), ForeignMimeApps);
}

TEST_F(FileAssocTest, PartialFailureRestoresAnEarlierRegistration)
{
    ASSERT_TRUE(RegisterFileType(Target, nullptr));
    // The user has edited the entry by hand since.
    const QByteArray edited = ReadAll(Path("applications/mindtessel2.desktop")) + "Keywords=notes;\n";
    PutFile(Path("applications/mindtessel2.desktop"), edited);
    ASSERT_TRUE(QFile::remove(Path("icons/hicolor/scalable/mimetypes/application-x-mindtessel2.svg")));
    ASSERT_TRUE(QDir().mkpath(Path("icons/hicolor/scalable/mimetypes/application-x-mindtessel2.svg")));
    Target.Executable = QStringLiteral("/usr/bin/elsewhere");
    EXPECT_FALSE(RegisterFileType(Target, nullptr));
    EXPECT_EQ(ReadAll(Path("applications/mindtessel2.desktop")), edited);
    EXPECT_EQ(KeptCopies(Dir.path()), QStringList());
}

namespace {

using Tree = std::map<std::string, std::string>;

/** The steps of a file's write, for tables of where a registration is killed. */
const struct {
    TWriteStep Step;
    const char* Name;
} kSteps[] = {
    {TWriteStep::Copying, "in the middle of copying"},
    {TWriteStep::Kept, "copied, not yet written"},
    {TWriteStep::Written, "written"},
};

} // namespace

// A registration killed at any step of any file's write leaves what the next one puts right: the
// files hold the registration, no copy of ours stays, the user's own name.bak files beside are
// untouched, and the result says once that it cleared up.
TEST_F(FileAssocTest, ARegistrationKilledHalfWayIsPutRightByTheNext)
{
    RegisterEarlier();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const Tree expected = Registered(scratch.path());
    for (qsizetype file = 0; file < Written(Target).size(); ++file) {
        for (const auto& step : kSteps) {
            const QString name = QStringLiteral("%1-%2").arg(file).arg(int(step.Step));
            SCOPED_TRACE(QFileInfo(Written(Target)[file]).fileName().toStdString() + ": " + step.Name);
            const QString killedRoot = scratch.filePath(name), crashed = scratch.filePath(name + QStringLiteral("-left"));
            ASSERT_TRUE(CopyTree(Dir.path(), killedRoot));
            ASSERT_TRUE(RegisterKilled(killedRoot, file, step.Step, crashed));

            ExpectPutRight(crashed, expected);
        }
    }
}

// Registrations killed one after another, each at another step, each on what the last one left:
// no copies pile up, and the next registration that is let finish puts all right.
TEST_F(FileAssocTest, RegistrationsKilledOneAfterAnotherNeverPileUpCopies)
{
    RegisterEarlier();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const Tree expected = Registered(scratch.path());
    QString root = scratch.filePath(QStringLiteral("0"));
    ASSERT_TRUE(CopyTree(Dir.path(), root));
    int attempt = 0;
    for (qsizetype file = 0; file < Written(Target).size(); ++file) {
        for (const auto& step : kSteps) {
            const QString crashed = scratch.filePath(QString::number(++attempt));
            // Copying is needless where the last kill left a copy: that attempt then finishes.
            RegisterKilled(root, file, step.Step, crashed);
            EXPECT_LE(KeptCopies(crashed).size(), Written(Target).size()) << "attempt " << attempt;
            root = crashed;
        }
    }
    ExpectPutRight(root, expected);
}

// A registration that fails after a killed one takes back to what the files held before the
// killed one: the earlier registration with the user's own edit.
TEST_F(FileAssocTest, AFailureAfterAKilledRegistrationPutsBackTheEarlierOne)
{
    RegisterEarlier();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString killedRoot = scratch.filePath(QStringLiteral("killed")), crashed = scratch.filePath(QStringLiteral("left"));
    ASSERT_TRUE(CopyTree(Dir.path(), killedRoot));
    ASSERT_TRUE(RegisterKilled(killedRoot, 2, TWriteStep::Written, crashed));
    // A folder where the mime icon goes makes the fourth file fail.
    const QString mimeIcon = Written(In(crashed))[3];
    ASSERT_TRUE(QFile::remove(mimeIcon) && QDir().mkpath(mimeIcon));
    Tree expected = TreeContent(Dir.path());
    expected[QDir(Dir.path()).relativeFilePath(Written(Target)[3]).toStdString()] = "(folder)";

    QString error, notice;
    EXPECT_FALSE(RegisterFileType(In(crashed), &error, &notice));
    EXPECT_TRUE(error.contains(mimeIcon)) << error.toStdString();
    EXPECT_EQ(notice, ClearedUp);
    EXPECT_EQ(TreeContent(crashed), expected);
}

// A registration that fails after a killed one says it cleared up only when it removed or put back
// something the killed one left and nothing of that stays beside the files. A copy of its own it
// could not put back is no crash's: its error tells where it is.
TEST_F(FileAssocTest, AFailureAfterAKilledRegistrationSaysItClearedUpOnlyWhenNothingIsLeft)
{
    const struct {
        const char* what;
        qsizetype killedAt; // the file (by its place in Written) the killed registration stopped at
        TWriteStep step;
        qsizetype blocked; // the file the next registration fails on
        bool atKeptName;   // blocked by a folder at its kept name, else by one in its place
        qsizetype folded;  // the file turned into a folder right after the next registration wrote it, or -1
        bool clearedUp;
        std::vector<qsizetype> left; // the files beside which something stands under a name of ours
    } cases[] = {
        {"a temporary copy removed, the write of its file then refused", 0, TWriteStep::Copying, 0, true, -1, true, {0}},
        {"every file kept, a failure at the second", 4, TWriteStep::Written, 1, false, -1, false, {1, 2, 3, 4}},
        {"a kept copy the rollback cannot put back", 2, TWriteStep::Written, 3, false, 0, false, {0}},
        {"a temporary copy removed, a copy of the attempt's own not put back", 0, TWriteStep::Copying, 3, false, 0, true, {0}},
    };
    RegisterEarlier();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    int attempt = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString killedRoot = scratch.filePath(QString::number(++attempt)), crashed = killedRoot + QStringLiteral("-left");
        ASSERT_TRUE(CopyTree(Dir.path(), killedRoot));
        ASSERT_TRUE(RegisterKilled(killedRoot, c.killedAt, c.step, crashed));
        TFileAssocTarget next = In(crashed);
        const QStringList files = Written(next);
        ASSERT_TRUE(PutFolderInPlace(c.atKeptName ? KeptCopyName(files[c.blocked]) : files[c.blocked]));
        if (c.folded >= 0) {
            next.AfterWriteStep = [folded = files[c.folded]](TWriteStep step, const QString& file) {
                if (step == TWriteStep::Written && file == folded) {
                    ASSERT_TRUE(PutFolderInPlace(file));
                }
            };
        }

        QString error, notice;
        EXPECT_FALSE(RegisterFileType(next, &error, &notice));
        EXPECT_EQ(notice, c.clearedUp ? ClearedUp : QString()) << error.toStdString();
        if (c.folded >= 0) {
            EXPECT_TRUE(error.contains(KeptCopyName(files[c.folded]))) << error.toStdString();
        }
        QStringList expected;
        for (const qsizetype file : c.left) expected << KeptCopyName(files[file]);
        QStringList copies = KeptCopies(crashed);
        expected.sort();
        copies.sort();
        EXPECT_EQ(copies, expected);
    }
}

// An own file that is there but cannot be read, so that no copy of it can be kept, is not
// written over: the attempt stops there, named, and what it wrote before goes.
TEST_F(FileAssocTest, AnOwnFileThatCannotBeKeptStopsTheAttempt)
{
    const QString desktop = Path("applications/mindtessel2.desktop");
    QDir().mkpath(QFileInfo(desktop).absolutePath());
    ASSERT_TRUE(MakeSocketFile(desktop));
    QString error;
    EXPECT_FALSE(RegisterFileType(Target, &error));
    EXPECT_TRUE(error.contains(desktop)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(desktop) && !QFileInfo(desktop).isFile()); // the socket's name, as it was
    EXPECT_FALSE(QFileInfo::exists(Path("mime/packages/mindtessel2.xml")));
    EXPECT_EQ(ReadAll(UserList()), ForeignMimeApps);
    EXPECT_EQ(KeptCopies(Dir.path()), QStringList());
}

TEST_F(FileAssocTest, TheDesktopResolvesMtdFilesToTheProgram)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "gio or update-mime-database is not installed";
    // Another package claims *.mtd and the user chose another program: both give way.
    PutFile(UserList(), "[Default Applications]\napplication/x-mindtessel2=other.desktop;\n");
    Target.UpdateDatabases = true;
    QString error;
    ASSERT_TRUE(RegisterFileType(Target, &error)) << error.toStdString();

    // Asked independently, as a file manager would.
    auto ask = [&](const QStringList& args) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), Target.DataHome);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Target.ConfigHome);
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        process.setProcessEnvironment(env);
        process.start(gio, args);
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QString document = Dir.filePath(QStringLiteral("Notes.MTD"));
    PutFile(document, "[Option]\n");
    EXPECT_TRUE(ask({QStringLiteral("info"), QStringLiteral("-a"), QStringLiteral("standard::content-type"), document})
                    .contains(QStringLiteral("standard::content-type: application/x-mindtessel2")));
    EXPECT_TRUE(ask({QStringLiteral("mime"), QStringLiteral("application/x-mindtessel2")}).section(QLatin1Char('\n'), 0, 0)
                    .endsWith(QStringLiteral(": mindtessel2.desktop")));

    // Taken away again, the user's choice is back.
    ASSERT_TRUE(UnregisterFileType(Target, &error)) << error.toStdString();
    EXPECT_TRUE(ask({QStringLiteral("mime"), QStringLiteral("application/x-mindtessel2")}).section(QLatin1Char('\n'), 0, 0)
                    .endsWith(QStringLiteral(": other.desktop")));
}

TEST(DesktopExecLine, QuotesAndEscapesThePath)
{
    EXPECT_EQ(DesktopExecLine(QStringLiteral("/usr/bin/mindtessel2")), QStringLiteral("\"/usr/bin/mindtessel2\" %f"));
    EXPECT_EQ(DesktopExecLine(QStringLiteral("/a b/100%/x`y")), QStringLiteral("\"/a b/100%%/x\\\\`y\" %f"));
    EXPECT_EQ(DesktopExecLine(QStringLiteral("/a\\b")), QStringLiteral("\"/a\\\\\\\\b\" %f"));
}

TEST(MimeAppsList, OtherProgramsForTheTypeStayAsFallbacks)
{
    const QByteArray before = "[Added Associations]\napplication/x-mindtessel2=viewer.desktop;\n\n"
                              "[Default Applications]\napplication/x-mindtessel2=other.desktop;\n";
    const QByteArray registered = MimeAppsWithDefault(before);
    EXPECT_EQ(registered, QByteArray("[Added Associations]\napplication/x-mindtessel2=viewer.desktop;\n\n"
                                     "[Default Applications]\napplication/x-mindtessel2=mindtessel2.desktop;other.desktop;\n"));
    EXPECT_EQ(MimeAppsWithDefault(registered), registered);
    EXPECT_EQ(MimeAppsWithoutDefault(registered), before);
}

TEST(MimeAppsList, LinesThatAreNotTheProgramsStayByteForByte)
{
    struct Case {
        const char* Name;
        QByteArray Before, Registered, Removed;
    };
    const QByteArray ours = "application/x-mindtessel2=mindtessel2.desktop;";
    const Case cases[] = {
        {"bytes that are not UTF-8 and a CR LF line end",
         "[Default Applications]\r\ntext/plain=\x82\xa0\xff.desktop;\r\n# \x93\xfa\x96\x7b\r\n",
         "[Default Applications]\r\n" + ours + "\r\ntext/plain=\x82\xa0\xff.desktop;\r\n# \x93\xfa\x96\x7b\r\n",
         "[Default Applications]\r\ntext/plain=\x82\xa0\xff.desktop;\r\n# \x93\xfa\x96\x7b\r\n"},
        {"the type twice: the desktop reads the last one",
         "[Default Applications]\napplication/x-mindtessel2=a.desktop;\napplication/x-mindtessel2=b.desktop;\n",
         "[Default Applications]\napplication/x-mindtessel2=a.desktop;\napplication/x-mindtessel2=mindtessel2.desktop;b.desktop;\n",
         "[Default Applications]\napplication/x-mindtessel2=a.desktop;\napplication/x-mindtessel2=b.desktop;\n"},
        {"the group twice: the last one counts",
         "[Default Applications]\napplication/x-mindtessel2=a.desktop;\n[Other]\nx=1\n[Default Applications]\ntext/plain=e.desktop\n",
         "[Default Applications]\napplication/x-mindtessel2=mindtessel2.desktop;a.desktop;\n[Other]\nx=1\n[Default Applications]\ntext/plain=e.desktop\n",
         "[Default Applications]\napplication/x-mindtessel2=a.desktop;\n[Other]\nx=1\n[Default Applications]\ntext/plain=e.desktop\n"},
        {"empty groups that were empty before stay",
         "[Added Associations]\n\n[Default Applications]\n[Removed Associations]\n",
         "[Added Associations]\n\n[Default Applications]\n" + ours + "\n[Removed Associations]\n",
         "[Added Associations]\n\n[Removed Associations]\n"},
        {"a last line without a line end",
         "[Default Applications]\ntext/plain=e.desktop",
         "[Default Applications]\n" + ours + "\ntext/plain=e.desktop",
         "[Default Applications]\ntext/plain=e.desktop"},
        {"no group yet",
         "# mine\n",
         "# mine\n[Default Applications]\n" + ours + "\n",
         "# mine\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MimeAppsWithDefault(c.Before), c.Registered) << c.Name;
        EXPECT_EQ(MimeAppsWithoutDefault(c.Registered), c.Removed) << c.Name;
        EXPECT_EQ(MimeAppsWithoutDefault(c.Removed), c.Removed) << c.Name;
    }
}

TEST(MimeAppsList, RemovalTouchesOnlyLinesThatNameTheProgram)
{
    // Another program's line for the type stays as it is written, at every removal; a group that
    // held only this program's line goes, one the user left empty stays.
    const QByteArray list = "[Added Associations]\n"
                            "application/x-mindtessel2 = viewer.desktop\n"
                            "[Default Applications]\n"
                            "application/x-mindtessel2=mindtessel2.desktop;\n"
                            "[Added Associations]\n"
                            "application/x-mindtessel2=a.desktop;mindtessel2.desktop;b.desktop\n"
                            "[Default Applications]\n";
    const QByteArray removed = "[Added Associations]\n"
                               "application/x-mindtessel2 = viewer.desktop\n"
                               "[Added Associations]\n"
                               "application/x-mindtessel2=a.desktop;b.desktop;\n"
                               "[Default Applications]\n";
    EXPECT_EQ(MimeAppsWithoutDefault(list), removed);
    EXPECT_EQ(MimeAppsWithoutDefault(removed), removed);
}

TEST(MimeAppsList, ReadsTheDefaultAsTheDesktopDoes)
{
    struct Case {
        const char* Name;
        QByteArray List;
        bool Readable;
        QList<QByteArray> Ids;
    };
    const Case cases[] = {
        {"last of two", "[Default Applications]\napplication/x-mindtessel2=a.desktop\napplication/x-mindtessel2=b.desktop;c.desktop\n", true, {"b.desktop", "c.desktop"}},
        {"blanks around the key", "  [Default Applications]\t\n  application/x-mindtessel2  = a.desktop;\r\n", true, {"a.desktop"}},
        {"another group", "[Added Associations]\napplication/x-mindtessel2=a.desktop\n", true, {}},
        {"a byte-order mark", "\xEF\xBB\xBF[Default Applications]\napplication/x-mindtessel2=a.desktop\n", false, {}},
        {"a key before any group", "application/x-mindtessel2=a.desktop\n[Default Applications]\n", false, {}},
        {"text after a header", "[Default Applications] x\napplication/x-mindtessel2=a.desktop\n", false, {}},
    };
    for (const Case& c : cases) {
        const TMimeAppsDefault read = ReadMimeAppsDefault(c.List);
        EXPECT_EQ(read.Readable, c.Readable) << c.Name;
        EXPECT_EQ(read.Ids, c.Ids) << c.Name;
    }
}
