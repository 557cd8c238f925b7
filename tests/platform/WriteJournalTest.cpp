#include "WriteJournal.h"

#include "InterruptedWrite.h"
#include "ScratchFiles.h"
#include "SocketFile.h"
#include "TestChild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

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
         PutFolderInPlace, "file.mindtessel2-kept",
         [](const QString& p) { return QFileInfo(p).isDir() && ReadAll(p + QStringLiteral(".mindtessel2-kept")) == "old"; },
         {QStringLiteral("file"), QStringLiteral("file.mindtessel2-kept")}},
        {"the user's own file.bak is not in the way and stays as it is",
         [](const QString& p) { return WriteAll(p, "old") && WriteAll(p + QStringLiteral(".bak"), "mine"); }, PutFolderInPlace,
         "file.mindtessel2-kept",
         [](const QString& p) { return ReadAll(p + QStringLiteral(".bak")) == "mine" && ReadAll(p + QStringLiteral(".mindtessel2-kept")) == "old"; },
         {QStringLiteral("file"), QStringLiteral("file.bak"), QStringLiteral("file.mindtessel2-kept")}},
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
        // A copy the journal made itself is no crash's, even where it stays.
        EXPECT_FALSE(journal.CrashCopyBeside(path));
        EXPECT_EQ(journal.CrashCopiesCleared(), 0);
    }
}

// The copy of what a file held is on disk from the write on, so a folder that becomes read-only
// before the rollback cannot take it.
TEST(WriteJournal, AFolderMadeReadOnlyKeepsTheEarlierContentBeside)
{
    // Made read-only by its mode; for root, whom modes do not stop, by a read-only mount in a
    // child of the test's own.
    const bool root = ::geteuid() == 0;
    if (root && !InTestChild()) {
        if (!RunTestInChildWithOwnMounts()) GTEST_SKIP() << "running as root, and this system does not let the test mount";
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("applications"));
    const QString path = folder + QStringLiteral("/entry");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(WriteAll(path, "the user's own"));
    TWriteJournal journal;
    QString error;
    ASSERT_TRUE(journal.Write(path, "the program's", &error)) << error.toStdString();
    if (root) {
        ASSERT_TRUE(MountReadOnly(QFile::encodeName(folder).constData()));
    } else {
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QList<TNotRestored> notRestored = journal.Rollback();
    if (root) {
        ASSERT_EQ(::umount(QFile::encodeName(folder).constData()), 0);
    } else {
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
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

namespace {

using Tree = std::map<std::string, std::string>;

const QStringList kFiles = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};

/** Writes each of kFiles in folder with its name and the word; false, with the failure added, when one fails. */
bool WriteEach(TWriteJournal& journal, const QString& folder, const char* word)
{
    for (const QString& name : kFiles) {
        QString error;
        if (!journal.Write(folder + QLatin1Char('/') + name, (name + QLatin1Char(' ') + QLatin1String(word)).toUtf8(), &error)) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
    }
    return true;
}

} // namespace

// An attempt killed at any step leaves at most one copy of ours beside a file, whole or under a
// temporary name; the next attempt takes them up: writes that stand leave none, a rollback puts
// back what the files held before the killed attempt, and either way it counts them as cleared.
// The user's own a.bak is never touched.
TEST(WriteJournal, WhatAKilledAttemptLeftIsTakenUpByTheNext)
{
    const struct {
        const char* what;
        TWriteStep step;
        const char* file;
        int cleared;     // files beside which the next attempt finds what the killed one left
        bool newWritten; // the killed attempt had written c, which was not there before
    } cases[] = {
        {"in the middle of copying a", TWriteStep::Copying, "a", 1, false},
        {"a kept, not yet written", TWriteStep::Kept, "a", 1, false},
        {"a written", TWriteStep::Written, "a", 1, false},
        {"b kept, a written", TWriteStep::Kept, "b", 2, false},
        {"b written", TWriteStep::Written, "b", 2, false},
        {"all written, the new file c last", TWriteStep::Written, "c", 2, true},
    };
    for (const auto& c : cases) {
        for (const bool stands : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (stands ? ", then writes that stand" : ", then a rollback"));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString folder = dir.filePath(QStringLiteral("files")), crashed = dir.filePath(QStringLiteral("crashed"));
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(WriteAll(folder + QStringLiteral("/a"), "a before") && WriteAll(folder + QStringLiteral("/b"), "b before") &&
                        WriteAll(folder + QStringLiteral("/a.bak"), "mine"));
            {
                TWriteJournal killed(CrashAt(c.step, folder + QLatin1Char('/') + QLatin1String(c.file), folder, crashed));
                ASSERT_TRUE(WriteEach(killed, folder, "killed"));
            }
            ASSERT_TRUE(QFileInfo::exists(crashed));
            Tree expected;
            {
                TWriteJournal next;
                ASSERT_TRUE(WriteEach(next, crashed, "next"));
                if (stands) {
                    next.Stand();
                    expected = {{"a", "a next"}, {"b", "b next"}, {"c", "c next"}, {"a.bak", "mine"}};
                } else {
                    EXPECT_TRUE(next.Rollback().isEmpty());
                    // A file that was new has no copy to tell so: it stays as the killed attempt wrote it.
                    expected = {{"a", "a before"}, {"b", "b before"}, {"a.bak", "mine"}};
                    if (c.newWritten) expected["c"] = "c killed";
                }
                EXPECT_EQ(next.CrashCopiesCleared(), c.cleared);
                for (const QString& name : kFiles) EXPECT_FALSE(next.CrashCopyBeside(crashed + QLatin1Char('/') + name)) << name.toStdString();
            }
            EXPECT_EQ(TreeContent(crashed), expected);
        }
    }
}

// However many attempts are killed, a file has one copy of ours at most, so no write is ever
// refused for want of a name, and that copy holds what the file held before the first of them.
TEST(WriteJournal, ManyKilledAttemptsNeverPileUpCopies)
{
    // Beyond the 99 numbered names a file's copies once had; killed while copying, an attempt never
    // gets as far as a kept copy, so a few show that the unfinished ones do not pile up either.
    const struct {
        const char* what;
        TWriteStep step;
        int attempts;
    } cases[] = {
        {"killed after the write", TWriteStep::Written, 120},
        {"killed while copying", TWriteStep::Copying, 10},
    };
    for (const auto& [what, step, attempts] : cases) {
        SCOPED_TRACE(what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QString folder = dir.filePath(QStringLiteral("0"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(WriteAll(folder + QStringLiteral("/f"), "before") && WriteAll(folder + QStringLiteral("/f.bak"), "mine"));
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            const QString crashed = dir.filePath(QString::number(attempt));
            {
                TWriteJournal killed(CrashAt(step, folder + QStringLiteral("/f"), folder, crashed));
                QString error;
                ASSERT_TRUE(killed.Write(folder + QStringLiteral("/f"), QByteArray::number(attempt), &error))
                    << "attempt " << attempt << ": " << error.toStdString();
            }
            ASSERT_TRUE(QFileInfo::exists(crashed)) << "attempt " << attempt;
            ASSERT_TRUE(QDir(folder).removeRecursively());
            folder = crashed;
        }
        ASSERT_LE(Entries(folder).size(), 3);
        for (const bool stands : {true, false}) {
            const QString last = dir.filePath(stands ? QStringLiteral("stands") : QStringLiteral("rolled back"));
            ASSERT_TRUE(CopyTree(folder, last));
            {
                TWriteJournal next;
                QString error;
                ASSERT_TRUE(next.Write(last + QStringLiteral("/f"), "last", &error)) << error.toStdString();
                if (stands) {
                    next.Stand();
                } else {
                    EXPECT_TRUE(next.Rollback().isEmpty());
                }
                EXPECT_EQ(next.CrashCopiesCleared(), 1);
            }
            EXPECT_EQ(TreeContent(last), (Tree{{"f", stands ? "last" : "before"}, {"f.bak", "mine"}}));
        }
    }
}

// A file written twice in one attempt, under one name or two, keeps the one copy its first write
// made: what it held before the attempt, whatever ends the attempt.
TEST(WriteJournal, AFileWrittenTwiceKeepsWhatItHeldBeforeTheAttempt)
{
    const struct {
        const char* what;
        const char* link;   // a symbolic link made in the folder beside f (name, text), or null
        const char* linkTo;
        const char* second; // the name the second write goes to
    } cases[] = {
        {"the same name", nullptr, nullptr, "f"},
        {"a link to it", "l", "f", "l"},
        {"through a link to its folder", "here", ".", "here/f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("files")), crashed = dir.filePath(QStringLiteral("crashed"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(WriteAll(folder + QStringLiteral("/f"), "before") && WriteAll(folder + QStringLiteral("/f.bak"), "mine"));
        Tree before = {{"f", "before"}, {"f.bak", "mine"}};
        if (c.link) {
            ASSERT_EQ(::symlink(c.linkTo, QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(c.link)).constData()), 0);
            before[c.link] = std::string("-> ") + c.linkTo;
        }
        TWriteJournal journal;
        QString error;
        ASSERT_TRUE(journal.Write(folder + QStringLiteral("/f"), "first", &error)) << error.toStdString();
        ASSERT_TRUE(journal.Write(folder + QLatin1Char('/') + QLatin1String(c.second), "second", &error)) << error.toStdString();
        EXPECT_EQ(ReadAll(folder + QStringLiteral("/f")), "second");
        EXPECT_EQ(ReadAll(KeptCopyName(folder + QStringLiteral("/f"))), "before");
        // Killed now, the next attempt puts back what was there before.
        ASSERT_TRUE(CopyTree(folder, crashed));
        {
            TWriteJournal next;
            ASSERT_TRUE(next.Write(crashed + QStringLiteral("/f"), "next", &error)) << error.toStdString();
            EXPECT_TRUE(next.Rollback().isEmpty());
        }
        EXPECT_EQ(TreeContent(crashed), before);
        EXPECT_TRUE(journal.Rollback().isEmpty());
        EXPECT_EQ(TreeContent(folder), before);
    }
}

// The kept name held by what is no copy of ours, a folder or a link, is never taken for one nor
// removed: the write stops there and changes nothing.
TEST(WriteJournal, AKeptNameHeldByAnotherThingStopsTheWrite)
{
    const struct {
        const char* what;
        std::function<bool(const QString& kept)> make;
    } cases[] = {
        {"a folder", PutFolderInPlace},
        {"a link to another file", [](const QString& kept) { return ::symlink("other", QFile::encodeName(kept).constData()) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("file"));
        ASSERT_TRUE(WriteAll(path, "old") && WriteAll(dir.filePath(QStringLiteral("other")), "other's"));
        ASSERT_TRUE(c.make(KeptCopyName(path)));
        const Tree before = TreeContent(dir.path());
        TWriteJournal journal;
        QString error;
        EXPECT_FALSE(journal.Write(path, "new", &error));
        EXPECT_TRUE(error.contains(path) && error.contains(KeptCopyName(path))) << error.toStdString();
        EXPECT_TRUE(journal.Rollback().isEmpty());
        EXPECT_EQ(TreeContent(dir.path()), before);
    }
}

// A copy a crash left counts as cleared once it is gone, whatever the write then does, and is
// seen beside its file, by any name that writes the file, until then.
TEST(WriteJournal, ACrashCopyCountsAsClearedOnceItIsGone)
{
    const struct {
        const char* what;
        const char* left;                             // the crash's copy beside f, by its name's ending
        std::function<bool(const QString& f)> refuse; // makes the write refuse f, after it removed a temporary copy
        std::function<bool(const QString& f)> after;  // what happens to f between the write and the rollback
        int cleared;
        bool stays;
    } cases[] = {
        {"a temporary copy, the write then refused", ".mindtessel2-keeping", [](const QString& f) { return QDir().mkpath(KeptCopyName(f)); },
         nullptr, 1, false},
        {"a kept copy the rollback puts back", ".mindtessel2-kept", nullptr, nullptr, 1, false},
        {"a kept copy the rollback cannot put back", ".mindtessel2-kept", nullptr, PutFolderInPlace, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString f = dir.filePath(QStringLiteral("f")), link = dir.filePath(QStringLiteral("l"));
        ASSERT_TRUE(WriteAll(f, "killed") && WriteAll(f + QLatin1String(c.left), "before"));
        ASSERT_EQ(::symlink("f", QFile::encodeName(link).constData()), 0);
        if (c.refuse) {
            ASSERT_TRUE(c.refuse(f));
        }
        TWriteJournal journal;
        EXPECT_TRUE(journal.CrashCopyBeside(link));
        QString error;
        ASSERT_EQ(journal.Write(link, "new", &error), !c.refuse) << error.toStdString();
        if (c.after) {
            ASSERT_TRUE(c.after(f));
        }
        journal.Rollback();
        EXPECT_EQ(journal.CrashCopiesCleared(), c.cleared);
        EXPECT_EQ(journal.CrashCopyBeside(link), c.stays);
        EXPECT_EQ(journal.CrashCopyBeside(f), c.stays);
    }
}
