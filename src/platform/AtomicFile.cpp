#include "AtomicFile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

/** Why the write into out failed, never without a reason. */
QString WriteFailure(const QString& path, const QSaveFile& out)
{
    const QString reason = out.error() != QFileDevice::NoError && !out.errorString().isEmpty()
                               ? out.errorString()
                               : QStringLiteral("書き込みが途中で止められました");
    return WriteFailureText(path, reason);
}

} // namespace

QString WriteFailureText(const QString& path, const QString& reason)
{
    return QStringLiteral("書き込めません: %1 (%2)").arg(path, reason);
}

bool TAtomicFileOut::Write(QByteArrayView bytes)
{
    // A write that stops short (size limit, full disk) is given the rest again: that attempt
    // fails at once, and only a failing call leaves its reason in the file's error string.
    while (!bytes.isEmpty()) {
        const qint64 written = mFile.write(bytes.data(), bytes.size());
        if (written <= 0) return false;
        bytes = bytes.sliced(written);
    }
    return true;
}

QString AtomicWriteTarget(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 64 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

bool WriteFileAtomically(const QString& path, const TFileContent& content, QString* error)
{
    // Save over what a link points to, so the link itself survives.
    QSaveFile out(AtomicWriteTarget(path));
    TAtomicFileOut pieces(out);
    // Unbuffered: a short write (disk full, size limit) shows in write()'s count. Buffered, the
    // loss would surface only inside commit(), which can then still replace the old file.
    if (out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && content(pieces) && out.commit()) return true;
    if (error) *error = WriteFailure(path, out);
    out.cancelWriting();
    return false;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    return WriteFileAtomically(path, [&bytes](TAtomicFileOut& out) { return out.Write(bytes); }, error);
}
