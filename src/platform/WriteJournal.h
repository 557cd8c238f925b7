#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

/** A file as read: missing, present but unreadable, or its bytes. */
struct TFileRead {
    bool Exists = false;
    bool Readable = false;
    QByteArray Bytes;
};

/** Reads a file whole; a dangling symbolic link, a folder, a pipe or a device counts as present and unreadable. */
TFileRead ReadFileIfThere(const QString& path);

/** A file that a rollback could not put back. */
struct TNotRestored {
    /** The file, as the taken-back attempt left it. */
    QString Path;
    /** Where what it held before is kept, beside it; empty when it is new (it only failed to go). */
    QString Kept;
    /** Why it could not be put back. */
    QString Reason;
};

/** The lines telling the user which files stay changed and where their earlier content is. */
QString NotRestoredText(const QList<TNotRestored>& files);

/**
 * The name of the copy of what a file held that a write journal keeps beside it while an attempt
 * is open: one name per file, of this program's own, which no user file has and which is never
 * taken for one.
 */
QString KeptCopyName(const QString& file);

/** The steps of one file's write, for TWriteStepHook. */
enum class TWriteStep {
    Copying, // the copy of what the file held is complete under a temporary name of ours
    Kept,    // the copy is under its kept name (KeptCopyName), the file not yet written
    Written, // the file holds the new bytes
};
/** Called after each step of a write with the file it replaces: where a test sees what a crash there leaves. */
using TWriteStepHook = std::function<void(TWriteStep step, const QString& file)>;

/**
 * Writes files so that a failed attempt of several writes can be taken back. Each write is
 * atomic: one that fails leaves its file as it was. What a file held before is kept on disk beside
 * it (KeptCopyName) until the attempt stands or is taken back, so it survives whatever keeps the
 * rollback from putting it back: a folder made read-only, a crash. A copy is complete and on the
 * disk before it gets its kept name, so a kept copy is always whole. A kept copy that a crash left
 * is what the file held before the interrupted attempt: the next write of that file takes it up as
 * its own, so a rollback puts that content back and a write that stands removes it. Taken up
 * rather than put back at once, it never replaces the file as the caller read it unless this
 * attempt is taken back. A temporary copy a crash left is removed; a file that was new leaves no
 * copy and stays as the interrupted attempt wrote it. The user's own files beside are never touched.
 * The journal counts the copies a crash left that it cleared up (CrashCopiesCleared) and tells
 * whether one still stands beside a file (CrashCopyBeside), so the caller can say so.
 */
class TWriteJournal {
public:
    explicit TWriteJournal(TWriteStepHook afterStep = {}) : mAfterStep(std::move(afterStep)) {}
    /** The writes not taken back stand, as after Stand. */
    ~TWriteJournal();
    TWriteJournal(const TWriteJournal&) = delete;
    TWriteJournal& operator=(const TWriteJournal&) = delete;

    /**
     * Writes bytes to path, making its folders; false, with the path and the reason, when it
     * could not, or when what the file held cannot be kept (then it is not written). A file
     * written again in the same attempt keeps its first kept copy, which holds what it held
     * before the attempt.
     */
    bool Write(const QString& path, const QByteArray& bytes, QString* error);
    /**
     * Puts every written file back as it was, the last change first, and removes the folders the
     * writes made when they are empty again. Returns the files it could not put back; the copy
     * of what such a file held stays where it was kept.
     */
    QList<TNotRestored> Rollback();
    /**
     * The writes not taken back stand: their kept copies are removed, and nothing is left to take
     * back. A copy that cannot be removed stays beside its file.
     */
    void Stand();
    /**
     * How many copies an interrupted earlier attempt left this journal has cleared up so far: a
     * temporary copy once removed, whatever the write then does; a kept copy it took up once
     * removed by Stand or put back by Rollback, never while it still stands beside its file.
     */
    int CrashCopiesCleared() const { return mCrashCopiesCleared; }
    /**
     * Whether a copy an interrupted attempt left stands beside the file a write to path replaces:
     * a file under the kept or the temporary name that this journal did not make itself.
     */
    bool CrashCopyBeside(const QString& path) const;

private:
    struct TWritten {
        QString Path;   // as the caller named it
        QString Target; // the file replaced: Path with its links followed
        QString Same;   // Target with its folder's links followed too: one name per file, to find a second write
        QString Kept;   // the copy of what Target held; empty when it was not there
        bool TakenUp = false; // Kept was left by an interrupted attempt, not made by this one
    };
    TWriteStepHook mAfterStep;
    std::vector<TWritten> mWritten;
    QStringList mMadeDirs;   // in the order they were made
    QStringList mOwnCopies;  // the files (by Same) whose kept copy this journal made
    int mCrashCopiesCleared = 0;
};
