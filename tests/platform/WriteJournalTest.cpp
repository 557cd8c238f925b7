#include "WriteJournal.h"

#include "SocketFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/** Puts a folder with a file in it where path is: neither replaced nor removed by a file operation. */
bool PutFolderInPlace(const QString& path)
{
    QFile::remove(path);
    return QDir().mkpath(path) && WriteAll(path + QStringLiteral("/inside"), "x");
}

} // namespace

// What a rollback puts back, and what it reports when it cannot.
TEST(WriteJournal, RollbackPutsBackOrReports)
{
    struct Case {
        const char* what;
        std::function<bool(const QString& path)> before; // the file system before the write
        std::function<bool(const QString& path)> after;  // what happens to it before the rollback
        bool reported;
        std::function<bool(const QString& path)> holds;
    } cases[] = {
        {"an earlier file gets its bytes back", [](const QString& p) { return WriteAll(p, "old"); }, nullptr, false,
         [](const QString& p) { return ReadAll(p) == "old"; }},
        {"a new file goes, and the folders made for it", nullptr, nullptr, false,
         [](const QString& p) { return !QFileInfo::exists(p) && !QFileInfo::exists(QFileInfo(p).absolutePath()); }},
        {"a file that could not be read is not emptied", MakeSocketFile, nullptr, true,
         [](const QString& p) { return ReadAll(p) == "new"; }},
        {"an earlier file that cannot be written back", [](const QString& p) { return WriteAll(p, "old"); },
         PutFolderInPlace, true, [](const QString& p) { return QFileInfo(p).isDir(); }},
        {"a new file that cannot be removed", nullptr, PutFolderInPlace, true,
         [](const QString& p) { return QFileInfo(p).isDir(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(c.before ? QStringLiteral("file") : QStringLiteral("made/deeper/file"));
        if (c.before) {
            ASSERT_TRUE(c.before(path));
        }
        TWriteJournal journal;
        QString error;
        ASSERT_TRUE(journal.Write(path, "new", &error)) << error.toStdString();
        ASSERT_EQ(ReadAll(path), "new");
        if (c.after) {
            ASSERT_TRUE(c.after(path));
        }
        const QStringList notRestored = journal.Rollback();
        EXPECT_EQ(notRestored, c.reported ? QStringList{path} : QStringList());
        EXPECT_TRUE(c.holds(path));
    }
}

// A write that fails changes nothing, so there is nothing of it to take back.
TEST(WriteJournal, AFailedWriteIsNotTakenBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString written = dir.filePath(QStringLiteral("written")), blocked = dir.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(PutFolderInPlace(blocked));
    TWriteJournal journal;
    QString error;
    ASSERT_TRUE(journal.Write(written, "new", &error));
    EXPECT_FALSE(journal.Write(blocked, "new", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(journal.Rollback().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(written));
    EXPECT_EQ(ReadAll(blocked + QStringLiteral("/inside")), "x");
}
