#include "Usr_wic_module.h"

#include "MessageBoxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

// The program's side of the codec module: each codec function loads the module on its first use
// and calls the module's own. The module is looked for only at places fixed relative to the
// running program, and taken only when it is of this very build. A module that is missing or
// refused leaves those functions failing, as a damaged picture does, and the user is told once.

namespace {

const char* const RawExtensions[] = {
    ".3fr", ".ari", ".arw", ".bay", ".cr2", ".cr3", ".crw", ".dcr", ".dng", ".erf", ".fff",
    ".iiq", ".k25", ".kdc", ".mef", ".mos", ".mrw", ".nef", ".nrw", ".orf", ".pef", ".raf",
    ".raw", ".rw2", ".rwl", ".sr2", ".srf", ".srw", ".x3f",
};

/** The folder of the running program's file; empty when it cannot be told. */
QString ProgramFolder()
{
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || size_t(length) >= sizeof path) return {};
    return QFileInfo(QFile::decodeName(QByteArray(path, qsizetype(length)))).absolutePath();
}

/** Where the module may be: beside the program, then where an installed program keeps it. */
QStringList ModulePlaces()
{
    const QString folder = ProgramFolder();
    if (folder.isEmpty()) return {};
    const QString name = QLatin1String(WicCodecModuleName);
    return {folder + u'/' + name, QDir::cleanPath(folder + QStringLiteral("/../lib/mindtessel2/") + name)};
}

bool OwnedByUserOrSystem(const struct stat& info)
{
    return info.st_uid == ::geteuid() || info.st_uid == 0;
}

/**
 * Empty when code at path may be loaded: the file, and a link leading to it, belong to the user or
 * to the system and no other user can write it or swap it for another. Else why not.
 */
QString WhyNotLoadable(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat link {};
    struct stat file {};
    struct stat folder {};
    if (::lstat(name.constData(), &link) != 0 || ::stat(name.constData(), &file) != 0 || !S_ISREG(file.st_mode))
        return QStringLiteral("ファイルではありません");
    if (!OwnedByUserOrSystem(link) || !OwnedByUserOrSystem(file)) return QStringLiteral("他のユーザーのファイルです");
    if (file.st_mode & S_IWOTH) return QStringLiteral("どのユーザーも書き換えられます");
    const QByteArray folderName = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::stat(folderName.constData(), &folder) != 0) return QStringLiteral("フォルダーを調べられません");
    // In a folder every user may write, only the sticky bit keeps others from replacing the file.
    if ((folder.st_mode & S_IWOTH) && !(folder.st_mode & S_ISVTX)) return QStringLiteral("どのユーザーも置き換えられるフォルダーにあります");
    return {};
}

/** The table of the module at path, or null with the reason in why. */
const TWicCodecTable* LoadTable(const QString& path, QString& why)
{
    why = WhyNotLoadable(path);
    if (!why.isEmpty()) return nullptr;
    // Kept loaded for the life of the program: its functions may be called at any time.
    void* module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        why = QString::fromLocal8Bit(::dlerror());
        return nullptr;
    }
    // The identity comes first: the table of another build may not even have this layout.
    using TBuildIdFunction = const char* (*)();
    const auto buildId = reinterpret_cast<TBuildIdFunction>(::dlsym(module, WicCodecBuildIdSymbol));
    const char* id = buildId ? buildId() : nullptr;
    if (!id || std::strcmp(id, WicCodecIdentity.data()) != 0) {
        why = QStringLiteral("このプログラムとは別のビルドのものです");
        ::dlclose(module);
        return nullptr;
    }
    using TTableFunction = const TWicCodecTable* (*)();
    const auto function = reinterpret_cast<TTableFunction>(::dlsym(module, WicCodecTableSymbol));
    const TWicCodecTable* table = function ? function() : nullptr;
    if (!table) {
        why = QStringLiteral("変換部品の表がありません");
        ::dlclose(module);
    }
    return table;
}

/** Tells the user, once the current operation is over, that the module's formats are unavailable. */
void TellModuleUnavailable(const QString& detail)
{
    qWarning("Codec module unavailable: %s", qPrintable(detail));
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // Queued: the first need may come while a document loads or a sheet paints, where a modal box
    // must not run an event loop.
    const QString text = QStringLiteral("画像の変換部品 (%1) を使えません。\n"
                                        "HD Photo・カメラRAW・EXIFサムネイルの表示と、JPEG・TIFF・HD Photoでの保存はできません。\n\n%2")
                             .arg(QLatin1String(WicCodecModuleName), detail);
    QMetaObject::invokeMethod(app, [text] { WarningBox(text, QStringLiteral("警告")); }, Qt::QueuedConnection);
}

const TWicCodecTable* FindTable()
{
    QStringList refusals;
    for (const QString& path : ModulePlaces()) {
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) continue;
        QString why;
        if (const TWicCodecTable* table = LoadTable(path, why)) return table;
        refusals << path + QStringLiteral(": ") + why;
    }
    TellModuleUnavailable(refusals.isEmpty() ? QStringLiteral("プログラムのフォルダーにありません") : refusals.join(u'\n'));
    return nullptr;
}

/** The module's table, loaded at the first call; null when it cannot be had. */
const TWicCodecTable* Codecs()
{
    static const TWicCodecTable* const table = FindTable();
    return table;
}

} // namespace

namespace WicPrivate {

bool IsRawExtension(const QString& extension)
{
    for (const char* ext : RawExtensions)
        if (extension.compare(QLatin1String(ext), Qt::CaseInsensitive) == 0) return true;
    return false;
}

QStringList RawExtensionList()
{
    QStringList list;
    for (const char* ext : RawExtensions) list << QString::fromLatin1(ext);
    return list;
}

bool ReadJxrImage(const QByteArray& data, QImage& image)
{
    return Codecs() && Codecs()->ReadJxrImage(data, image);
}

bool WriteJxrImage(const QImage& image, float quality, QIODevice& device)
{
    return Codecs() && Codecs()->WriteJxrImage(image, quality, device);
}

bool WriteJpegImage(const QImage& image, float quality, unsigned subsampling, QIODevice& device)
{
    return Codecs() && Codecs()->WriteJpegImage(image, quality, subsampling, device);
}

bool WriteTiffImage(const QImage& image, unsigned compression, QIODevice& device)
{
    return Codecs() && Codecs()->WriteTiffImage(image, compression, device);
}

QByteArray ExifThumbnail(const QByteArray& head)
{
    return Codecs() ? Codecs()->ExifThumbnail(head) : QByteArray();
}

bool ReadRawPicture(const QString& path, bool developFrame, TChildResult& result)
{
    return Codecs() && Codecs()->ReadRawPicture(path, developFrame, result);
}

} // namespace WicPrivate
