#include "FileAssoc.h"

#include "AtomicFile.h"
#include "WriteJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

// Resources of a static library are registered by hand; Q_INIT_RESOURCE must be outside a namespace.
static void InitAssocResources() { Q_INIT_RESOURCE(assoc); }

namespace {

const QString kIconName = QStringLiteral("mindtessel2");
const QString kTypeDescription = QStringLiteral("断片データファイル");

QString MimePackagePath(const QString& dataHome) { return dataHome + QStringLiteral("/mime/packages/mindtessel2.xml"); }
QString DesktopPath(const QString& dataHome) { return dataHome + QStringLiteral("/applications/") + DocDesktopId; }
/** The list earlier versions wrote the default into; the desktop ranks it below the user's own. */
QString DataMimeAppsPath(const QString& dataHome) { return dataHome + QStringLiteral("/applications/mimeapps.list"); }
QString AppIconPath(const QString& dataHome)
{
    return dataHome + QStringLiteral("/icons/hicolor/scalable/apps/") + kIconName + QStringLiteral(".svg");
}
QString MimeIconPath(const QString& dataHome)
{
    return dataHome + QStringLiteral("/icons/hicolor/scalable/mimetypes/application-x-mindtessel2.svg");
}

QByteArray DesktopEntry(const QString& executable)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Mindtessel2\n"
                          "Comment=%1\n"
                          "Exec=%2\n"
                          "Icon=%3\n"
                          "MimeType=%4;\n"
                          "Terminal=false\n"
                          "Categories=Office;\n")
        .arg(kTypeDescription, DesktopExecLine(executable), kIconName, DocMimeType)
        .toUtf8();
}

QByteArray IconBytes()
{
    InitAssocResources();
    QFile icon(QStringLiteral(":/assoc/mindtessel2.svg"));
    return icon.open(QIODevice::ReadOnly) ? icon.readAll() : QByteArray();
}

/** Removes the file when it is there; false, with the reason, when it stays. */
bool RemoveIfThere(const QString& path, QString* error)
{
    QFile file(path);
    if (!QFileInfo::exists(path) || file.remove()) return true;
    if (error) *error = QStringLiteral("ファイルを削除できません: %1 (%2)").arg(path, file.errorString());
    return false;
}

/** The environment of the desktop's tools: the target's folders and desktops, untranslated output. */
QProcessEnvironment ToolEnvironment(const TFileAssocTarget& target)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), target.DataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), target.ConfigHome);
    if (!target.DataDirs.isEmpty()) env.insert(QStringLiteral("XDG_DATA_DIRS"), target.DataDirs.join(QLatin1Char(':')));
    if (target.Desktops.isEmpty()) env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    else env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), target.Desktops.join(QLatin1Char(':')));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return env;
}

/** Runs a tool of the desktop, when it is there, with an argument list; its output, or nothing when it did not finish well. */
std::optional<QByteArray> RunTool(const TFileAssocTarget& target, const QString& tool, const QStringList& args)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return std::nullopt;
    QProcess process;
    process.setProcessEnvironment(ToolEnvironment(target));
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, args);
    // A tool that fails or hangs tells nothing: the databases are caches, the queries only a check.
    if (!process.waitForStarted(5000)) return std::nullopt;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    return process.readAllStandardOutput();
}

void UpdateDatabases(const TFileAssocTarget& target)
{
    if (!target.UpdateDatabases) return;
    if (QFileInfo(target.DataHome + QStringLiteral("/mime/packages")).isDir())
        RunTool(target, QStringLiteral("update-mime-database"), {target.DataHome + QStringLiteral("/mime")});
    if (QFileInfo(target.DataHome + QStringLiteral("/applications")).isDir())
        RunTool(target, QStringLiteral("update-desktop-database"), {target.DataHome + QStringLiteral("/applications")});
}

/** The value after the last ": " of the first output line that starts with prefix (blanks before it allowed). */
QString ToolValue(const QByteArray& output, const QByteArray& prefix)
{
    for (const QByteArray& line : output.split('\n')) {
        const QByteArray text = line.trimmed();
        if (!text.startsWith(prefix)) continue;
        const qsizetype colon = text.lastIndexOf(": ");
        return colon < 0 ? QString() : QString::fromUtf8(text.mid(colon + 2).trimmed());
    }
    return QString();
}

/** The program a desktop entry starts: TryExec when given, else the first word of Exec. */
QString EntryProgram(const QByteArray& entry)
{
    QString exec, tryExec;
    for (const QByteArray& line : entry.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.startsWith(QStringLiteral("TryExec="))) tryExec = text.mid(8).trimmed();
        else if (text.startsWith(QStringLiteral("Exec=")) && exec.isEmpty()) exec = text.mid(5).trimmed();
    }
    if (!tryExec.isEmpty()) return tryExec;
    if (!exec.startsWith(QLatin1Char('"'))) return exec.section(QLatin1Char(' '), 0, 0);
    // A quoted first word: the string escape doubles backslashes, the quoting escapes with one.
    exec.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    QString program;
    for (qsizetype i = 1; i < exec.size() && exec[i] != QLatin1Char('"'); ++i) {
        if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size()) ++i;
        program += exec[i];
    }
    return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

/** Whether a desktop id names an entry the desktop offers: its file in a data folder, its program there. */
bool IsInstalled(const QByteArray& id, const TFileAssocTarget& target)
{
    const QString name = QString::fromUtf8(id);
    if (name.contains(QLatin1Char('/'))) return false;
    for (const QString& dir : QStringList{target.DataHome} + target.DataDirs) {
        const TFileRead entry = ReadFileIfThere(dir + QStringLiteral("/applications/") + name);
        if (!entry.Readable) continue;
        const QString program = EntryProgram(entry.Bytes);
        if (program.isEmpty()) return false;
        return QDir::isAbsolutePath(program) ? QFileInfo(program).isExecutable() : !QStandardPaths::findExecutable(program).isEmpty();
    }
    return false;
}

/** The first installed id of a list's default line for the type; empty when it names none. */
QByteArray ListedDefault(const TMimeAppsDefault& list, const TFileAssocTarget& target)
{
    for (const QByteArray& id : list.Ids)
        if (IsInstalled(id, target)) return id;
    return QByteArray();
}

/**
 * Checks that the desktop opens .mtd files with the program: what was written reads back, no
 * list of the user's desktop outranks the choice, and, where the desktop's tools are there, they
 * agree. Empty when all holds, else the reason.
 */
QString VerifyRegistration(const TFileAssocTarget& target, const QList<std::pair<QString, QByteArray>>& written)
{
    for (const auto& [path, bytes] : written) {
        const TFileRead read = ReadFileIfThere(path);
        if (!read.Readable || read.Bytes != bytes) return QStringLiteral("書き込んだ内容を読み返せません: %1").arg(path);
    }
    // The lists of the session's desktops come first; then the user's mimeapps.list.
    for (const QString& desktop : target.Desktops) {
        const QString path = target.ConfigHome + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        const TFileRead read = ReadFileIfThere(path);
        if (!read.Readable) continue;
        const QByteArray chosen = ListedDefault(ReadMimeAppsDefault(read.Bytes), target);
        if (!chosen.isEmpty() && chosen != DocDesktopId.toUtf8())
            return QStringLiteral("%1 の %2 が既定のプログラムです").arg(path, QString::fromUtf8(chosen));
    }
    const TMimeAppsDefault own = ReadMimeAppsDefault(ReadFileIfThere(UserMimeAppsPath(target.ConfigHome)).Bytes);
    if (!own.Readable || ListedDefault(own, target) != DocDesktopId.toUtf8())
        return QStringLiteral("%1 の既定のプログラムになりません").arg(UserMimeAppsPath(target.ConfigHome));

    if (!target.UpdateDatabases) return QString();
    // The desktop's own answer, where its tools are there: the default program of the type, and
    // the type of a document (its content is only a sample, the name decides).
    if (const auto mime = RunTool(target, QStringLiteral("gio"), {QStringLiteral("mime"), DocMimeType})) {
        const QString app = ToolValue(*mime, "Default application for");
        if (app != DocDesktopId) return QStringLiteral("デスクトップは別のプログラムで開きます: %1").arg(app.isEmpty() ? QStringLiteral("(なし)") : app);
        QTemporaryDir probeDir;
        const QString probe = probeDir.filePath(QStringLiteral("probe.mtd"));
        QFile sample(probe);
        if (probeDir.isValid() && sample.open(QIODevice::WriteOnly) && sample.write("[Option]\n") > 0) {
            sample.close();
            if (const auto info = RunTool(target, QStringLiteral("gio"),
                                          {QStringLiteral("info"), QStringLiteral("-a"), QStringLiteral("standard::content-type"), probe})) {
                const QString type = ToolValue(*info, "standard::content-type");
                if (type != DocMimeType) return QStringLiteral("デスクトップは .mtd を別の種類と見ます: %1").arg(type);
            }
        }
    } else if (const auto query = RunTool(target, QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), DocMimeType})) {
        const QString app = QString::fromUtf8(query->trimmed());
        if (app != DocDesktopId) return QStringLiteral("デスクトップは別のプログラムで開きます: %1").arg(app);
    }
    return QString();
}

/**
 * Whether the attempt cleared up copies an interrupted registration left and none of them stays
 * beside the files: only then has the user nothing of that registration left to see to. Copies
 * this attempt could not put back are its own, and reported with its error.
 */
bool ClearedUpAfterACrash(const TWriteJournal& journal, const QList<std::pair<QString, QByteArray>>& files)
{
    if (journal.CrashCopiesCleared() == 0) return false;
    return std::none_of(files.cbegin(), files.cend(), [&journal](const auto& file) { return journal.CrashCopyBeside(file.first); });
}

} // namespace

QByteArray MimePackage()
{
    // Weight 90 outranks the usual 50 (and the heaviest globs shipped, 80) of another package that
    // claims *.mtd. A lower-case pattern matches names in any case; an upper-case one never would.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"%1\">\n"
                          "    <comment>%2</comment>\n"
                          "    <icon name=\"application-x-mindtessel2\"/>\n"
                          "    <glob pattern=\"*.mtd\" weight=\"90\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n")
        .arg(DocMimeType, kTypeDescription)
        .toUtf8();
}

QString UserDataHome()
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!data.isEmpty() && QDir::isAbsolutePath(data)) return QDir::cleanPath(data);
    return QDir::home().filePath(QStringLiteral(".local/share"));
}

QString UserConfigHome()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.isEmpty() && QDir::isAbsolutePath(config)) return QDir::cleanPath(config);
    return QDir::home().filePath(QStringLiteral(".config"));
}

TFileAssocTarget DefaultFileAssocTarget()
{
    TFileAssocTarget target;
    target.DataHome = UserDataHome();
    target.ConfigHome = UserConfigHome();
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir)) target.DataDirs.append(QDir::cleanPath(dir));
    for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (!desktop.contains(QLatin1Char('/'))) target.Desktops.append(desktop.toLower());
    target.Executable = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
    return target;
}

QString UserMimeAppsPath(const QString& configHome) { return configHome + QStringLiteral("/mimeapps.list"); }

QStringList FileAssocOwnFiles(const QString& dataHome)
{
    return {MimePackagePath(dataHome), DesktopPath(dataHome), AppIconPath(dataHome), MimeIconPath(dataHome)};
}

QString DesktopExecLine(const QString& executable)
{
    // Inside a quoted argument ", `, $ and \ take a backslash; the value itself is a desktop-entry
    // string, whose own escape doubles every backslash; a literal % is written %%.
    QString quoted;
    for (const QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QStringLiteral("\" %f");
}

bool RegisterFileType(const TFileAssocTarget& target, QString* error, QString* notice)
{
    if (notice) notice->clear();
    auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    for (const QChar c : target.Executable)
        if (c.unicode() < 0x20) return fail(QStringLiteral("プログラムのパスに制御文字が含まれています"));
    // The user's choices are never lost: a list that cannot be read, or that the desktop ignores
    // as a whole, is left as it is and nothing is written.
    const QString listPath = UserMimeAppsPath(target.ConfigHome);
    const TFileRead list = ReadFileIfThere(listPath);
    if (list.Exists && !list.Readable) return fail(QStringLiteral("読み取れません: %1").arg(listPath));
    if (!MimeAppsReadable(list.Bytes))
        return fail(QStringLiteral("デスクトップが読まない行(先頭のバイト順マークなど)があります: %1").arg(listPath));

    const QByteArray icon = IconBytes();
    const QList<std::pair<QString, QByteArray>> files = {
        {MimePackagePath(target.DataHome), MimePackage()},
        {DesktopPath(target.DataHome), DesktopEntry(target.Executable)},
        {AppIconPath(target.DataHome), icon},
        {MimeIconPath(target.DataHome), icon},
        {listPath, MimeAppsWithDefault(list.Bytes)},
    };
    TWriteJournal journal(target.AfterWriteStep);
    bool ok = true;
    for (const auto& [path, bytes] : files) {
        if (!journal.Write(path, bytes, error)) {
            ok = false;
            break;
        }
    }
    if (ok) {
        journal.Stand();
    } else {
        const QList<TNotRestored> notRestored = journal.Rollback();
        if (!notRestored.isEmpty() && error) *error += QLatin1Char('\n') + NotRestoredText(notRestored);
    }
    // One line for all files, the attempt standing or taken back.
    if (notice && ClearedUpAfterACrash(journal, files)) *notice = QStringLiteral("前回中断された関連付けの控えを片付けました");
    UpdateDatabases(target);
    if (!ok) return false;
    const QString unresolved = VerifyRegistration(target, files);
    return unresolved.isEmpty() ? true : fail(unresolved);
}

bool UnregisterFileType(const TFileAssocTarget& target, QString* error)
{
    for (const QString& path : FileAssocOwnFiles(target.DataHome)) {
        if (!RemoveIfThere(path, error)) {
            UpdateDatabases(target);
            return false;
        }
    }
    bool ok = true;
    for (const QString& listPath : {UserMimeAppsPath(target.ConfigHome), DataMimeAppsPath(target.DataHome)}) {
        const TFileRead list = ReadFileIfThere(listPath);
        if (!list.Exists) continue;
        if (!list.Readable) {
            if (ok && error) *error = QStringLiteral("読み取れません: %1").arg(listPath);
            ok = false;
            continue;
        }
        const QByteArray rest = MimeAppsWithoutDefault(list.Bytes);
        if (rest == list.Bytes) continue;
        QString failure;
        if (!(rest.isEmpty() ? RemoveIfThere(listPath, &failure) : WriteFileAtomically(listPath, rest, &failure))) {
            if (ok && error) *error = failure;
            ok = false;
        }
    }
    UpdateDatabases(target);
    return ok;
}
