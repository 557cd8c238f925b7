#include "AtomicFile.h"

#include <QFileInfo>
#include <QSaveFile>

bool TAtomicFileOut::Write(QByteArrayView bytes)
{
    return bytes.isEmpty() || mFile.write(bytes.data(), bytes.size()) == bytes.size();
}

bool WriteFileAtomically(const QString& path, const TFileContent& content, QString* error)
{
    const QFileInfo info(path);
    // Save over what a link points to, so the link itself survives.
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    QSaveFile out(target);
    TAtomicFileOut pieces(out);
    // Unbuffered: a short write (disk full, size limit) shows in write()'s count. Buffered, the
    // loss would surface only inside commit(), which can then still replace the old file.
    const bool ok = out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && content(pieces) && out.commit();
    if (!ok && error) *error = out.errorString();
    if (!ok) out.cancelWriting();
    return ok;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    return WriteFileAtomically(path, [&bytes](TAtomicFileOut& out) { return out.Write(bytes); }, error);
}
