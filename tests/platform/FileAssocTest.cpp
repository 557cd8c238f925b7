#include "FileAssoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/** A data folder that already holds another program's registration of .mtd. */
class FileAssocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Target.DataHome = Dir.filePath(QStringLiteral("share"));
        Target.Executable = QStringLiteral("/opt/My Programs/mind$tessel\"2");
        Target.UpdateDatabases = false;
        WriteAll(Path("mime/packages/other.xml"), ForeignMime);
        WriteAll(Path("applications/other.desktop"), ForeignDesktop);
        WriteAll(Path("applications/mimeapps.list"), ForeignMimeApps);
    }
    QString Path(const char* relative) const { return Target.DataHome + QLatin1Char('/') + QLatin1String(relative); }

    QTemporaryDir Dir;
    TFileAssocTarget Target;
    const QByteArray ForeignMime = "<mime-info><mime-type type=\"application/x-other\"><glob pattern=\"*.mtd\"/></mime-type></mime-info>\n";
    const QByteArray ForeignDesktop = "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\nMimeType=application/x-other;\n";
    const QByteArray ForeignMimeApps = "[Default Applications]\napplication/x-other=other.desktop;\ntext/plain=editor.desktop;\n";
};

} // namespace

TEST_F(FileAssocTest, RegisterWritesEachFileAndLeavesTheForeignRegistration)
{
    QString error;
    ASSERT_TRUE(RegisterFileType(Target, &error)) << error.toStdString();

    const QString mime = QString::fromUtf8(ReadAll(Path("mime/packages/mindtessel2.xml")));
    EXPECT_TRUE(mime.contains(QStringLiteral("type=\"application/x-mindtessel2\"")));
    EXPECT_TRUE(mime.contains(QStringLiteral("<glob pattern=\"*.mtd\"/>")));
    EXPECT_TRUE(mime.contains(QStringLiteral("<glob pattern=\"*.MTD\"/>")));
    EXPECT_TRUE(mime.contains(QStringLiteral("断片データファイル")));

    const QString desktop = QString::fromUtf8(ReadAll(Path("applications/mindtessel2.desktop")));
    // The blank keeps the path one argument; ", $ and \ are escaped as the desktop-entry rules ask.
    EXPECT_TRUE(desktop.contains(QStringLiteral("Exec=\"/opt/My Programs/mind\\\\$tessel\\\\\"2\" %f\n")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("MimeType=application/x-mindtessel2;\n")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("Icon=mindtessel2\n")));

    EXPECT_FALSE(ReadAll(Path("icons/hicolor/scalable/apps/mindtessel2.svg")).isEmpty());
    EXPECT_FALSE(ReadAll(Path("icons/hicolor/scalable/mimetypes/application-x-mindtessel2.svg")).isEmpty());
    EXPECT_EQ(ReadAll(Path("applications/mimeapps.list")),
              QByteArray("[Default Applications]\napplication/x-mindtessel2=mindtessel2.desktop;\n"
                         "application/x-other=other.desktop;\ntext/plain=editor.desktop;\n"));

    EXPECT_EQ(ReadAll(Path("mime/packages/other.xml")), ForeignMime);
    EXPECT_EQ(ReadAll(Path("applications/other.desktop")), ForeignDesktop);
}

TEST_F(FileAssocTest, RegisterTwiceGivesTheSameFiles)
{
    ASSERT_TRUE(RegisterFileType(Target, nullptr));
    const QByteArray list = ReadAll(Path("applications/mimeapps.list"));
    const QByteArray desktop = ReadAll(Path("applications/mindtessel2.desktop"));
    ASSERT_TRUE(RegisterFileType(Target, nullptr));
    EXPECT_EQ(ReadAll(Path("applications/mimeapps.list")), list);
    EXPECT_EQ(ReadAll(Path("applications/mindtessel2.desktop")), desktop);
}

TEST_F(FileAssocTest, RemoveTakesAwayExactlyWhatRegisterWrote)
{
    ASSERT_TRUE(RegisterFileType(Target, nullptr));
    QString error;
    ASSERT_TRUE(UnregisterFileType(Target, &error)) << error.toStdString();
    for (const QString& file : FileAssocOwnFiles(Target.DataHome)) EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_EQ(ReadAll(Path("applications/mimeapps.list")), ForeignMimeApps);
    EXPECT_EQ(ReadAll(Path("mime/packages/other.xml")), ForeignMime);
    EXPECT_EQ(ReadAll(Path("applications/other.desktop")), ForeignDesktop);
}

TEST_F(FileAssocTest, RemoveWithNothingRegisteredSucceeds)
{
    EXPECT_TRUE(UnregisterFileType(Target, nullptr));
    EXPECT_EQ(ReadAll(Path("applications/mimeapps.list")), ForeignMimeApps);
}

TEST_F(FileAssocTest, RegisterIntoAnEmptyFolderAndRemoveLeavesNoList)
{
    QTemporaryDir empty;
    TFileAssocTarget target = Target;
    target.DataHome = empty.filePath(QStringLiteral("data"));
    ASSERT_TRUE(RegisterFileType(target, nullptr));
    EXPECT_EQ(ReadAll(target.DataHome + QStringLiteral("/applications/mimeapps.list")),
              QByteArray("[Default Applications]\napplication/x-mindtessel2=mindtessel2.desktop;\n"));
    ASSERT_TRUE(UnregisterFileType(target, nullptr));
    EXPECT_FALSE(QFileInfo::exists(target.DataHome + QStringLiteral("/applications/mimeapps.list")));
}

TEST_F(FileAssocTest, PartialFailureTakesBackWhatTheAttemptWrote)
{
    // A folder where the mime icon should go makes the fourth file fail.
    ASSERT_TRUE(QDir().mkpath(Path("icons/hicolor/scalable/mimetypes/application-x-mindtessel2.svg")));
    QString error;
    EXPECT_FALSE(RegisterFileType(Target, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Path("mime/packages/mindtessel2.xml")));
    EXPECT_FALSE(QFileInfo::exists(Path("applications/mindtessel2.desktop")));
    EXPECT_FALSE(QFileInfo::exists(Path("icons/hicolor/scalable/apps/mindtessel2.svg")));
    EXPECT_FALSE(QFileInfo::exists(Path("icons/hicolor/scalable/apps"))); // the folder it made goes too
    EXPECT_EQ(ReadAll(Path("applications/mimeapps.list")), ForeignMimeApps);
}

TEST_F(FileAssocTest, PartialFailureRestoresAnEarlierRegistration)
{
    ASSERT_TRUE(RegisterFileType(Target, nullptr));
    const QByteArray before = ReadAll(Path("applications/mindtessel2.desktop"));
    ASSERT_TRUE(QFile::remove(Path("icons/hicolor/scalable/mimetypes/application-x-mindtessel2.svg")));
    ASSERT_TRUE(QDir().mkpath(Path("icons/hicolor/scalable/mimetypes/application-x-mindtessel2.svg")));
    Target.Executable = QStringLiteral("/usr/bin/elsewhere");
    EXPECT_FALSE(RegisterFileType(Target, nullptr));
    EXPECT_EQ(ReadAll(Path("applications/mindtessel2.desktop")), before);
}

TEST(DesktopExecLine, QuotesAndEscapesThePath)
{
    EXPECT_EQ(DesktopExecLine(QStringLiteral("/usr/bin/mindtessel2")), QStringLiteral("\"/usr/bin/mindtessel2\" %f"));
    EXPECT_EQ(DesktopExecLine(QStringLiteral("/a b/100%/x`y")), QStringLiteral("\"/a b/100%%/x\\\\`y\" %f"));
    EXPECT_EQ(DesktopExecLine(QStringLiteral("/a\\b")), QStringLiteral("\"/a\\\\\\\\b\" %f"));
}

TEST(MimeAppsList, OtherProgramsForTheTypeStayAsFallbacks)
{
    const QString before = QStringLiteral("[Added Associations]\napplication/x-mindtessel2=viewer.desktop;\n\n"
                                          "[Default Applications]\napplication/x-mindtessel2=other.desktop;\n");
    const QString registered = MimeAppsWithDefault(before);
    EXPECT_EQ(registered, QStringLiteral("[Added Associations]\napplication/x-mindtessel2=viewer.desktop;\n\n"
                                         "[Default Applications]\napplication/x-mindtessel2=mindtessel2.desktop;other.desktop;\n"));
    EXPECT_EQ(MimeAppsWithDefault(registered), registered);
    EXPECT_EQ(MimeAppsWithoutDefault(registered), before);
}
