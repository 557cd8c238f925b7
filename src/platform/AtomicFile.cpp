#include "AtomicFile.h"

#include <QFileInfo>
#include <QSaveFile>

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    const QFileInfo info(path);
    // Save over what a link points to, so the link itself survives.
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    QSaveFile out(target);
    // Unbuffered: a short write (disk full, size limit) shows in write()'s count. Buffered, the
    // loss would surface only inside commit(), which can then still replace the old file.
    const bool ok = out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && out.write(bytes) == bytes.size()
                    && out.commit();
    if (!ok && error) *error = out.errorString();
    if (!ok) out.cancelWriting();
    return ok;
}
