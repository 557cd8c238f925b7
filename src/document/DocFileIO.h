#pragma once

// The file step of the document reader and writer: whole-file reading and the atomic write.
// The reader carries a small fault seam so that tests can break a read part-way.

#include <QByteArray>
#include <QString>
#include <functional>

/**
 * Writes bytes to path with WriteFileAtomically: a temporary file in the same folder is renamed
 * over the old file only when everything was written, so a failed write leaves the old file.
 * A symbolic link is followed: the target is replaced and the link stays. A target that is
 * read-only (owner write bit clear) is refused. keepDate: a file that existed keeps its
 * modification time at two-second precision. False with a reason in error on failure.
 */
bool WriteFileSafely(const QString& path, const QByteArray& bytes, bool keepDate, QString& error);

/** The whole content of the file; raises EMindtesError when it cannot be opened or read. */
QByteArray ReadWholeFile(const QString& path);

/**
 * Test seam of the document reader: called before each line is handled with its index; it may
 * throw to stop the read there, as a failing disk would. An empty function removes it.
 */
void SetReadFaultHook(std::function<void(qsizetype line)> hook);
/** The reader's call of the seam. */
void CheckReadFault(qsizetype line);
