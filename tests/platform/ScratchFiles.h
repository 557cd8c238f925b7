#pragma once
// Reading and writing the small files of a test's scratch folder.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <map>
#include <string>

#include <unistd.h>

/** The file's bytes; empty when it cannot be read. */
inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/** Writes the bytes as the whole file; false when that failed. */
inline bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/** Puts a folder with a file in it where path is: neither replaced nor removed by a file operation. */
inline bool PutFolderInPlace(const QString& path)
{
    QFile::remove(path);
    return QDir().mkpath(path) && WriteAll(path + QStringLiteral("/inside"), "x");
}

/** The entries of a folder, hidden ones included: what a write may have left behind. */
inline QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

/** The text a symbolic link holds; empty when path is none. */
inline QByteArray LinkText(const QString& path)
{
    char text[4096];
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return size > 0 && size < ssize_t(sizeof text) ? QByteArray(text, size) : QByteArray();
}

/**
 * Copies the folder tree from into to, which it makes: folders, files with their permissions,
 * symbolic links as links. What a process killed at this moment leaves on disk, to go on from.
 */
inline bool CopyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to)) return false;
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString copy = to + QLatin1Char('/') + entry.fileName();
        const bool copied = entry.isSymLink() ? ::symlink(LinkText(entry.filePath()).constData(), QFile::encodeName(copy).constData()) == 0
                            : entry.isDir()   ? CopyTree(entry.filePath(), copy)
                                              : QFile::copy(entry.filePath(), copy);
        if (!copied) return false;
    }
    return true;
}

/** Everything under root by its path from there: a file's bytes, a folder as "(folder)", a link as "-> " and its text; to compare whole trees. */
inline std::map<std::string, std::string> TreeContent(const QString& root)
{
    std::map<std::string, std::string> tree;
    for (QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo entry = it.nextFileInfo();
        tree[QDir(root).relativeFilePath(entry.filePath()).toStdString()] =
            entry.isSymLink() ? "-> " + LinkText(entry.filePath()).toStdString()
            : entry.isDir()   ? std::string("(folder)")
                              : ReadAll(entry.filePath()).toStdString();
    }
    return tree;
}
