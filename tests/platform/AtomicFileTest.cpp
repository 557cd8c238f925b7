#include "AtomicFile.h"

#include "ScratchFiles.h"
#include "TestChild.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

// A write that fails says which file and why, and leaves the old file and its folder as they were.
TEST(AtomicFile, AFailedWriteNamesTheFileAndTheReason)
{
    struct Case {
        const char* what;
        const char* name; // in the scratch folder
        std::function<bool(const QString& path)> prepare;
        TFileContent content;
    } cases[] = {
        {"a folder in the file's place", "file", [](const QString& p) { return QDir().mkpath(p); },
         [](TAtomicFileOut& out) { return out.Write("new"); }},
        {"a folder that is not there", "missing/file", nullptr, [](TAtomicFileOut& out) { return out.Write("new"); }},
        {"content that stops part-way", "file", [](const QString& p) { return WriteAll(p, "old"); },
         [](TAtomicFileOut& out) {
             out.Write("part");
             return false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QLatin1String(c.name));
        if (c.prepare) {
            ASSERT_TRUE(c.prepare(path));
        }
        const QStringList before = Entries(dir.path());
        const QByteArray old = ReadAll(path);
        QString error;
        EXPECT_FALSE(WriteFileAtomically(path, c.content, &error));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1Char('('))) << "no reason: " << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("Unknown error"))) << error.toStdString();
        EXPECT_EQ(ReadAll(path), old);
        EXPECT_EQ(Entries(dir.path()), before);
    }
}

// Under a file-size limit a write beyond it fails as on a full disk, with its reason: the program
// lives on, the old file stays whole, and a smaller write still succeeds.
TEST(AtomicFile, AWriteBeyondTheFileSizeLimitFailsAndTheProgramGoesOn)
{
    constexpr qsizetype Limit = 1024 * 1024;
    if (!InChildUnderFileSizeLimit(Limit)) return;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("file"));
    ASSERT_TRUE(WriteAll(path, "old"));
    QString error;
    EXPECT_FALSE(WriteFileAtomically(path, QByteArray(3 * Limit, 'x'), &error));
    EXPECT_EQ(error, QStringLiteral("書き込めません: %1 (%2)").arg(path, QString::fromLocal8Bit(std::strerror(EFBIG))));
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("file")});
    EXPECT_TRUE(WriteFileAtomically(path, QByteArray(Limit / 2, 'y'), &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(path).size(), Limit / 2);
}
