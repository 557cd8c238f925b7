#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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
 * Writes files so that a failed attempt of several writes can be taken back. Each write is
 * atomic: one that fails leaves its file as it was. What a file held before is kept on disk beside
 * it (name.bak, or name.bak2 ... when that is taken) until the attempt stands or is taken back, so
 * it survives whatever keeps the rollback from putting it back: a folder made read-only, a crash.
 */
class TWriteJournal {
public:
    TWriteJournal() = default;
    /** The writes not taken back stand: their kept copies are removed. */
    ~TWriteJournal();
    TWriteJournal(const TWriteJournal&) = delete;
    TWriteJournal& operator=(const TWriteJournal&) = delete;

    /**
     * Writes bytes to path, making its folders; false, with the path and the reason, when it
     * could not, or when what the file held cannot be kept (then it is not written).
     */
    bool Write(const QString& path, const QByteArray& bytes, QString* error);
    /**
     * Puts every written file back as it was, the last change first, and removes the folders the
     * writes made when they are empty again. Returns the files it could not put back; the copy
     * of what such a file held stays where it was kept.
     */
    QList<TNotRestored> Rollback();

private:
    struct TWritten {
        QString Path;   // as the caller named it
        QString Target; // the file replaced: Path with its links followed
        QString Kept;   // the copy of what Target held; empty when it was not there
    };
    std::vector<TWritten> mWritten;
    QStringList mMadeDirs; // in the order they were made
};
