/*
 * Chooses the settings file path: the last "-I"/"-i" argument wins, otherwise the executable's
 * path with extension ".INI", otherwise that file name under the user's config folder.
 */
#include "inistore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

/** ChangeFileExt: the path with its extension (after the last dot of the file name) replaced. */
QString WithIniExtension(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // dot > 0 keeps a name that starts with its only dot whole, so ".tool" becomes ".tool.INI" and
    // "app.bin" becomes "app.INI".
    const QString base = dot > 0 ? name.left(dot) : name;
    return QDir(info.path()).filePath(base + QStringLiteral(".INI"));
}

QString ConfigHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, falling back to ~/.config.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    return QDir::home().filePath(QStringLiteral(".config"));
}

} // namespace

QString DefaultIniPath(const QStringList& args, const QString& exePath)
{
    QString named;
    // Every matching argument overwrites the previous one, so the last "-I" or "-i" decides.
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1String("-I")) || arg.startsWith(QLatin1String("-i"))) {
            const QString path = arg.mid(2);
            named = path.isEmpty() ? QStringLiteral("Mindtes.INI") : path;
        }
    }
    if (!named.isEmpty()) return QDir::cleanPath(QDir::current().absoluteFilePath(named));

    const QString beside = WithIniExtension(QFileInfo(exePath).absoluteFilePath());
    const QFileInfo folder(QFileInfo(beside).path());
    // A missing or read-only folder moves the file into the config home.
    if (folder.isDir() && folder.isWritable()) return beside;

    QDir config(ConfigHome());
    const QString sub = QStringLiteral("mindtessel2");
    config.mkpath(sub);
    return QDir(config.filePath(sub)).filePath(QFileInfo(beside).fileName());
}

QString DefaultIniPath(const QStringList& args)
{
    return DefaultIniPath(args, QCoreApplication::applicationFilePath());
}
