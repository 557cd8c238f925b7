#include "FileAssoc.h"

#include "AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <optional>
#include <vector>

// Resources of a static library are registered by hand; Q_INIT_RESOURCE must be outside a namespace.
static void InitAssocResources() { Q_INIT_RESOURCE(assoc); }

namespace {

const QString kDefaultSection = QStringLiteral("[Default Applications]");
const QString kAddedSection = QStringLiteral("[Added Associations]");
const QString kIconName = QStringLiteral("mindtessel2");
const QString kTypeDescription = QStringLiteral("断片データファイル");

QString MimePackagePath(const QString& dataHome) { return dataHome + QStringLiteral("/mime/packages/mindtessel2.xml"); }
QString DesktopPath(const QString& dataHome) { return dataHome + QStringLiteral("/applications/") + DocDesktopId; }
QString MimeAppsPath(const QString& dataHome) { return dataHome + QStringLiteral("/applications/mimeapps.list"); }
QString AppIconPath(const QString& dataHome)
{
    return dataHome + QStringLiteral("/icons/hicolor/scalable/apps/") + kIconName + QStringLiteral(".svg");
}
QString MimeIconPath(const QString& dataHome)
{
    return dataHome + QStringLiteral("/icons/hicolor/scalable/mimetypes/application-x-mindtessel2.svg");
}

QByteArray MimePackage()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"%1\">\n"
                          "    <comment>%2</comment>\n"
                          "    <icon name=\"application-x-mindtessel2\"/>\n"
                          "    <glob pattern=\"*.mtd\"/>\n"
                          "    <glob pattern=\"*.MTD\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n")
        .arg(DocMimeType, kTypeDescription)
        .toUtf8();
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

std::optional<QByteArray> ReadIfExists(const QString& path)
{
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

/** The ids of a mimeapps.list value ("a.desktop;b.desktop;"), empty pieces dropped. */
QStringList DesktopIds(const QString& value) { return value.split(QLatin1Char(';'), Qt::SkipEmptyParts); }

bool IsSectionHeader(const QString& line) { return line.trimmed().startsWith(QLatin1Char('[')); }

/** The line's key when it is "key=value" for our type (blanks around the key allowed). */
bool IsOurTypeLine(const QString& line, QString* value)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals <= 0 || line.left(equals).trimmed() != DocMimeType) return false;
    if (value) *value = line.mid(equals + 1).trimmed();
    return true;
}

} // namespace

QString MimeAppsWithDefault(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    const QString entry = DocMimeType + QLatin1Char('=') + DocDesktopId + QLatin1Char(';');
    qsizetype section = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == kDefaultSection) section = i;
    if (section < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines.append(QString());
        lines.append(kDefaultSection);
        lines.append(entry);
    } else {
        qsizetype end = section + 1;
        while (end < lines.size() && !IsSectionHeader(lines[end])) ++end;
        bool replaced = false;
        for (qsizetype i = section + 1; i < end; ++i) {
            QString value;
            if (!IsOurTypeLine(lines[i], &value)) continue;
            // Our program first; other programs the user listed stay as fallbacks.
            QStringList ids = DesktopIds(value);
            ids.removeAll(DocDesktopId);
            ids.prepend(DocDesktopId);
            lines[i] = DocMimeType + QLatin1Char('=') + ids.join(QLatin1Char(';')) + QLatin1Char(';');
            replaced = true;
            break;
        }
        if (!replaced) lines.insert(section + 1, entry);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString MimeAppsWithoutDefault(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    QStringList out;
    QString section;
    for (const QString& line : lines) {
        if (IsSectionHeader(line)) section = line.trimmed();
        QString value;
        if ((section == kDefaultSection || section == kAddedSection) && IsOurTypeLine(line, &value)) {
            QStringList ids = DesktopIds(value);
            ids.removeAll(DocDesktopId);
            if (!ids.isEmpty()) out.append(DocMimeType + QLatin1Char('=') + ids.join(QLatin1Char(';')) + QLatin1Char(';'));
            continue;
        }
        out.append(line);
    }
    // A section header that we emptied (followed by nothing or by the next header) goes too.
    QStringList cleaned;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QString trimmed = out[i].trimmed();
        if (trimmed == kDefaultSection || trimmed == kAddedSection) {
            qsizetype next = i + 1;
            while (next < out.size() && out[next].trimmed().isEmpty()) ++next;
            if (next == out.size() || IsSectionHeader(out[next])) {
                i = next - 1;
                continue;
            }
        }
        cleaned.append(out[i]);
    }
    while (!cleaned.isEmpty() && cleaned.last().trimmed().isEmpty()) cleaned.removeLast();
    return cleaned.isEmpty() ? QString() : cleaned.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

namespace {

/** Removes the file when it is there; false, with the reason, when it stays. */
bool RemoveIfThere(const QString& path, QString* error)
{
    if (!QFileInfo::exists(path) || QFile::remove(path)) return true;
    if (error) *error = QStringLiteral("ファイルを削除できません: %1").arg(path);
    return false;
}

/** Writes files and remembers what each held before, so a failed attempt can be taken back. */
class TWriteJournal {
public:
    bool Write(const QString& path, const QByteArray& bytes, QString* error)
    {
        mBefore.push_back({path, ReadIfExists(path)});
        // Folders this attempt makes are noted too, deepest first, so that a rollback leaves none behind.
        for (QFileInfo dir(QFileInfo(path).absolutePath()); !dir.exists(); dir = QFileInfo(dir.absolutePath()))
            mMadeDirs.push_back(dir.absoluteFilePath());
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            if (error) *error = QStringLiteral("フォルダを作成できません: %1").arg(QFileInfo(path).absolutePath());
            return false;
        }
        return WriteFileAtomically(path, bytes, error);
    }
    /** Puts every file back as it was, the last change first. */
    void Rollback()
    {
        for (auto it = mBefore.rbegin(); it != mBefore.rend(); ++it) {
            if (it->second) WriteFileAtomically(it->first, *it->second);
            else if (QFileInfo(it->first).isFile()) QFile::remove(it->first);
        }
        for (const QString& dir : mMadeDirs) QDir().rmdir(dir); // only when empty
    }

private:
    std::vector<std::pair<QString, std::optional<QByteArray>>> mBefore;
    QStringList mMadeDirs;
};

void RunTool(const QString& tool, const QStringList& args)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return;
    QProcess process;
    process.start(program, args);
    // The databases are caches of the files: a tool that fails or hangs costs nothing lasting.
    if (process.waitForStarted(5000) && !process.waitForFinished(30000)) process.kill();
}

void UpdateDatabases(const TFileAssocTarget& target)
{
    if (!target.UpdateDatabases) return;
    if (QFileInfo(target.DataHome + QStringLiteral("/mime/packages")).isDir())
        RunTool(QStringLiteral("update-mime-database"), {target.DataHome + QStringLiteral("/mime")});
    if (QFileInfo(target.DataHome + QStringLiteral("/applications")).isDir())
        RunTool(QStringLiteral("update-desktop-database"), {target.DataHome + QStringLiteral("/applications")});
}

} // namespace

QString UserDataHome()
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!data.isEmpty() && QDir::isAbsolutePath(data)) return QDir::cleanPath(data);
    return QDir::home().filePath(QStringLiteral(".local/share"));
}

TFileAssocTarget DefaultFileAssocTarget()
{
    TFileAssocTarget target;
    target.DataHome = UserDataHome();
    target.Executable = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
    return target;
}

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

bool RegisterFileType(const TFileAssocTarget& target, QString* error)
{
    for (const QChar c : target.Executable) {
        if (c.unicode() < 0x20) {
            if (error) *error = QStringLiteral("プログラムのパスに制御文字が含まれています");
            return false;
        }
    }
    const QByteArray icon = IconBytes();
    const QByteArray mimeApps = ReadIfExists(MimeAppsPath(target.DataHome)).value_or(QByteArray());
    TWriteJournal journal;
    const bool ok = journal.Write(MimePackagePath(target.DataHome), MimePackage(), error) &&
                    journal.Write(DesktopPath(target.DataHome), DesktopEntry(target.Executable), error) &&
                    journal.Write(AppIconPath(target.DataHome), icon, error) &&
                    journal.Write(MimeIconPath(target.DataHome), icon, error) &&
                    journal.Write(MimeAppsPath(target.DataHome),
                                  MimeAppsWithDefault(QString::fromUtf8(mimeApps)).toUtf8(), error);
    if (!ok) journal.Rollback();
    UpdateDatabases(target);
    return ok;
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
    const QString listPath = MimeAppsPath(target.DataHome);
    if (const auto mimeApps = ReadIfExists(listPath)) {
        const QString rest = MimeAppsWithoutDefault(QString::fromUtf8(*mimeApps));
        if (rest.toUtf8() != *mimeApps)
            ok = rest.isEmpty() ? RemoveIfThere(listPath, error) : WriteFileAtomically(listPath, rest.toUtf8(), error);
    }
    UpdateDatabases(target);
    return ok;
}
