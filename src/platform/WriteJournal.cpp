#include "WriteJournal.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TFileRead ReadFileIfThere(const QString& path)
{
    TFileRead read;
    QFile file(path);
    read.Exists = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    if (!read.Exists) return read;
    if (!file.open(QIODevice::ReadOnly)) return read;
    read.Bytes = file.readAll();
    read.Readable = file.error() == QFileDevice::NoError;
    return read;
}

bool TWriteJournal::Write(const QString& path, const QByteArray& bytes, QString* error)
{
    TFileRead before = ReadFileIfThere(path);
    // Folders this attempt makes are noted too, deepest first, so that a rollback leaves none behind.
    for (QFileInfo dir(QFileInfo(path).absolutePath()); !dir.exists(); dir = QFileInfo(dir.absolutePath()))
        mMadeDirs.push_back(dir.absoluteFilePath());
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error) *error = QStringLiteral("フォルダを作成できません: %1").arg(QFileInfo(path).absolutePath());
        return false;
    }
    if (!WriteFileAtomically(path, bytes, error)) return false;
    mBefore.emplace_back(path, std::move(before));
    return true;
}

QStringList TWriteJournal::Rollback()
{
    QStringList notRestored;
    for (auto it = mBefore.rbegin(); it != mBefore.rend(); ++it) {
        const auto& [path, before] = *it;
        const QFileInfo now(path);
        bool restored = false;
        if (before.Exists) restored = before.Readable && WriteFileAtomically(path, before.Bytes);
        else restored = !(now.exists() || now.isSymLink()) || ((now.isSymLink() || !now.isDir()) && QFile::remove(path));
        if (!restored) notRestored.append(path);
    }
    mBefore.clear();
    for (const QString& dir : mMadeDirs) QDir().rmdir(dir); // only when empty
    mMadeDirs.clear();
    return notRestored;
}
