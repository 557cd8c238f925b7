#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QSaveFile;

/** The temporary file of an atomic write, which content is written to a piece at a time. */
class TAtomicFileOut {
public:
    explicit TAtomicFileOut(QSaveFile& file) : mFile(file) {}
    /**
     * Appends the bytes; false when they could not all be written (disk full, size limit), with
     * the reason then in the file's error string.
     */
    bool Write(QByteArrayView bytes);

private:
    QSaveFile& mFile;
};

/** Writes the content of a file; false when a write failed. */
using TFileContent = std::function<bool(TAtomicFileOut& out)>;

/** How a failed write is described: the path and the reason, as WriteFileAtomically's error gives it. */
QString WriteFailureText(const QString& path, const QString& reason);

/** The file a write at path replaces: path with its symbolic links followed (path itself when they loop). */
QString AtomicWriteTarget(const QString& path);

/**
 * Replaces the file at path with what content writes, through a temporary file in the same
 * folder that is renamed into place, so a failure at any point leaves the old file as it was.
 * A symbolic link is followed: its target is replaced and the link stays. On failure returns
 * false and, when error is given, sets a description naming path and the reason.
 */
bool WriteFileAtomically(const QString& path, const TFileContent& content, QString* error = nullptr);
/** WriteFileAtomically with the bytes as the whole content. */
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
