#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

/** A file as read: missing, present but unreadable, or its bytes. */
struct TFileRead {
    bool Exists = false;
    bool Readable = false;
    QByteArray Bytes;
};

/** Reads a file whole; a dangling symbolic link counts as present and unreadable. */
TFileRead ReadFileIfThere(const QString& path);

/**
 * Writes files and remembers what each held before, so that a failed attempt of several writes
 * can be taken back. Each write is atomic: one that fails leaves its file as it was.
 */
class TWriteJournal {
public:
    /** Writes bytes to path, making its folders; false, with the reason, when it could not. */
    bool Write(const QString& path, const QByteArray& bytes, QString* error);
    /**
     * Puts every written file back as it was, the last change first, and removes the folders the
     * writes made when they are empty again. A file that was there but could not be read is left
     * as the write made it rather than emptied. Returns the files it could not put back.
     */
    QStringList Rollback();

private:
    std::vector<std::pair<QString, TFileRead>> mBefore;
    QStringList mMadeDirs;
};
