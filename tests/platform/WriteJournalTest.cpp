#include "WriteJournal.h"

#include "ScratchFiles.h"
#include "SocketFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

/** Puts a folder with a file in it where path is: neither replaced nor removed by a file operation. */
bool PutFolderInPlace(const QString& path)
{
    QFile::remove(path);
    return QDir().mkpath(path) && WriteAll(path + QStringLiteral("/inside"), "x");
}

} // namespace

// What a rollback puts back, and what it reports when it cannot: the file, why, and where the
// earlier content was kept.
TEST(WriteJournal, RollbackPutsBackOrReports)
{
    struct Case {
        const char* what;
        std::function<bool(const QString& path)> before; // the file system before the write
        std::function<bool(const QString& path)> after;  // what happens to it before the rollback
        const char* kept; // not put back (else null), with the earlier content under this name ("" for none)
        std::function<bool(const QString& path)> holds;
        QStringList left; // what the scratch folder holds afterwards (the new file's folders aside)
    } cases[] = {
        {"an earlier file gets its bytes back", [](const QString& p) { return WriteAll(p, "old"); }, nullptr, nullptr,
         [](const QString& p) { return ReadAll(p) == "old"; }, {QStringLiteral("file")}},
        {"a new file goes, and the folders made for it", nullptr, nullptr, nullptr,
         [](const QString& p) { return !QFileInfo::exists(p) && !QFileInfo::exists(QFileInfo(p).absolutePath()); }, {}},
        {"an earlier file that cannot be written back is kept beside it", [](const QString& p) { return WriteAll(p, "old"); },
         PutFolderInPlace, "file.bak", [](const QString& p) { return QFileInfo(p).isDir() && ReadAll(p + QStringLiteral(".bak")) == "old"; },
         {QStringLiteral("file"), QStringLiteral("file.bak")}},
        {"a copy of the user's own goes under a name still free",
         [](const QString& p) { return WriteAll(p, "old") && WriteAll(p + QStringLiteral(".bak"), "mine"); }, PutFolderInPlace,
         "file.bak2", [](const QString& p) { return ReadAll(p + QStringLiteral(".bak")) == "mine" && ReadAll(p + QStringLiteral(".bak2")) == "old"; },
         {QStringLiteral("file"), QStringLiteral("file.bak"), QStringLiteral("file.bak2")}},
        {"a new file that cannot be removed", nullptr, PutFolderInPlace, "", [](const QString& p) { return QFileInfo(p).isDir(); },
         {QStringLiteral("made")}},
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
        const QList<TNotRestored> notRestored = journal.Rollback();
        ASSERT_EQ(notRestored.size(), c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_EQ(notRestored[0].Path, path);
            EXPECT_FALSE(notRestored[0].Reason.isEmpty());
            const QString kept = *c.kept ? dir.filePath(QLatin1String(c.kept)) : QString();
            EXPECT_EQ(notRestored[0].Kept, kept);
            // The message names the file, the reason and the copy.
            const QString text = NotRestoredText(notRestored);
            EXPECT_TRUE(text.contains(path) && text.contains(notRestored[0].Reason)) << text.toStdString();
            if (!kept.isEmpty()) {
                EXPECT_TRUE(text.contains(kept)) << text.toStdString();
            }
        }
        EXPECT_TRUE(c.holds(path));
        EXPECT_EQ(Entries(dir.path()), c.left);
    }
}

// The copy of what a file held is on disk from the write on, so a folder that becomes read-only
// before the rollback cannot take it.
TEST(WriteJournal, AFolderMadeReadOnlyKeepsTheEarlierContentBeside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("applications"));
    const QString path = folder + QStringLiteral("/entry");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(WriteAll(path, "the user's own"));
    TWriteJournal journal;
    QString error;
    ASSERT_TRUE(journal.Write(path, "the program's", &error)) << error.toStdString();
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    if (QFile probe(folder + QStringLiteral("/probe")); probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "the folder stays writable (running as root)";
    }
    const QList<TNotRestored> notRestored = journal.Rollback();
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ASSERT_EQ(notRestored.size(), 1);
    EXPECT_EQ(notRestored[0].Path, path);
    EXPECT_EQ(ReadAll(notRestored[0].Kept), "the user's own");
    EXPECT_EQ(QFileInfo(notRestored[0].Kept).absolutePath(), folder);
}

// Writes that stand leave no copies; folders made by several writes all go in a rollback.
TEST(WriteJournal, CopiesGoWhenTheWritesStandAndMadeFoldersWhenTakenBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString old = dir.filePath(QStringLiteral("old"));
    ASSERT_TRUE(WriteAll(old, "before"));
    {
        TWriteJournal journal;
        QString error;
        ASSERT_TRUE(journal.Write(old, "after", &error)) << error.toStdString();
        ASSERT_TRUE(journal.Write(dir.filePath(QStringLiteral("new")), "made", &error)) << error.toStdString();
    }
    EXPECT_EQ(ReadAll(old), "after");
    EXPECT_EQ(Entries(dir.path()), (QStringList{QStringLiteral("new"), QStringLiteral("old")}));

    TWriteJournal journal;
    QString error;
    ASSERT_TRUE(journal.Write(dir.filePath(QStringLiteral("a/b/first")), "1", &error)) << error.toStdString();
    ASSERT_TRUE(journal.Write(dir.filePath(QStringLiteral("a/c/second")), "2", &error)) << error.toStdString();
    EXPECT_TRUE(journal.Rollback().isEmpty());
    EXPECT_EQ(Entries(dir.path()), (QStringList{QStringLiteral("new"), QStringLiteral("old")}));
}

// What is in a file's place but cannot be read as a file, and so not kept, is not written over,
// and nothing waits on it.
TEST(WriteJournal, WhatCannotBeKeptIsNotWrittenOver)
{
    const struct {
        const char* what;
        std::function<bool(const QString& path)> make;
    } cases[] = {
        {"a socket's name", MakeSocketFile},
        {"a pipe", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("file"));
        ASSERT_TRUE(c.make(path));
        EXPECT_FALSE(ReadFileIfThere(path).Readable);
        TWriteJournal journal;
        QString error;
        EXPECT_FALSE(journal.Write(path, "new", &error));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(QFileInfo::exists(path) && !QFileInfo(path).isFile()); // as it was
        EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("file")});
        EXPECT_TRUE(journal.Rollback().isEmpty());
    }
}

// A write that fails changes nothing, so there is nothing of it to take back; its error names the file.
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
    EXPECT_TRUE(error.contains(blocked)) << error.toStdString();
    EXPECT_TRUE(journal.Rollback().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(written));
    EXPECT_EQ(ReadAll(blocked + QStringLiteral("/inside")), "x");
}
