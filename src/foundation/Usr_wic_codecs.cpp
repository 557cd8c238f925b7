#include "Usr_wic_module.h"

#include "Accounts.h"
#include "MessageBoxes.h"
#include "SingleInstanceSocket.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The program's side of the codec module: each codec function loads the module on its first use
// and calls the module's own. The module is looked for only at places fixed relative to the
// running program, taken only when no other user can change it and it is of this very build, and
// loaded from the very file that was checked. A module that is missing or refused leaves those
// functions failing, as a damaged picture does, and the user is told once.

namespace {

const char* const RawExtensions[] = {
    ".3fr", ".ari", ".arw", ".bay", ".cr2", ".cr3", ".crw", ".dcr", ".dng", ".erf", ".fff",
    ".iiq", ".k25", ".kdc", ".mef", ".mos", ".mrw", ".nef", ".nrw", ".orf", ".pef", ".raf",
    ".raw", ".rw2", ".rwl", ".sr2", ".srf", ".srw", ".x3f",
};

/**
 * The folder of the running program's file; empty when it cannot be told. Qt reads /proc/self/exe,
 * and where /proc is missing takes the path the program was started by (its first argument, found
 * on PATH when it is a bare name), links resolved.
 */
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

/** Why another user could change the file or folder named shown with status info; empty when none can. */
QString WhyOthersCanChange(const struct stat& info, const QString& shown)
{
    const bool folder = S_ISDIR(info.st_mode);
    if (!OwnedByUserOrSystem(info))
        return folder ? QStringLiteral("フォルダー %1 は他のユーザーのものです").arg(shown) : QStringLiteral("他のユーザーのファイルです");
    // In a folder others may write, only the sticky bit keeps them from replacing what is in it.
    if (folder && (info.st_mode & S_ISVTX)) return {};
    const EOthersWrite others = OthersMayWrite(info, ::geteuid());
    if (others == EOthersWrite::None) return {};
    const QString who = others == EOthersWrite::Group
                            ? QStringLiteral("グループ %1 の他のユーザー").arg(GroupName(info.st_gid))
                            : QStringLiteral("他のユーザー");
    return folder ? QStringLiteral("フォルダー %1 には%2も書き込めます").arg(shown, who)
                  : QStringLiteral("%1も書き換えられます").arg(who);
}

/** Links followed on the way to the module at most, as many as the system follows on a path. */
constexpr int MaxLinkHops = 40;

/** Puts the names of path on names, still to be walked: the first name last. */
void PushNames(const QByteArray& path, std::vector<QByteArray>& names)
{
    const QList<QByteArray> parts = path.split('/');
    for (qsizetype i = parts.size(); i-- > 0;)
        if (!parts[i].isEmpty() && parts[i] != ".") names.push_back(parts[i]);
}

/** A folder walked through on the way to the module: open only to be looked at, and its path without links. */
struct TWalkedFolder {
    TFd Fd;
    QByteArray Path;
};

/**
 * Follows the link open as link (status info, path shown) on the walk to the module: puts the
 * names it holds on names, and leaves only the root in folders when it holds a path from the root.
 * Empty, or why it may not be followed.
 */
QString FollowLink(int link, const struct stat& info, const QString& shown, std::vector<QByteArray>& names,
                   std::vector<TWalkedFolder>& folders)
{
    // A link chooses the file: only the user or the system may have made it (its folder was checked
    // on the way).
    if (!OwnedByUserOrSystem(info)) return QStringLiteral("リンク %1 は他のユーザーのものです").arg(shown);
    // Read through its descriptor: the very link checked.
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(link, "", target, sizeof target);
    if (length <= 0 || size_t(length) >= sizeof target) return QStringLiteral("リンク %1 を読めません").arg(shown);
    if (target[0] == '/') folders.resize(1);
    PushNames(QByteArray(target, length), names);
    return {};
}

/** The file name in the open folder opened to be read, when it is still the file of status checked; else invalid. */
TFd OpenToRead(int folder, const QByteArray& name, const struct stat& checked)
{
    // Not blocking on a pipe put there meanwhile.
    TFd file(::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (file.Valid() && (::fstat(file.Get(), &opened) != 0 || !SameFileIdentity(opened, checked))) file.Reset();
    return file;
}

/**
 * The module file at path opened for loading, when no other user can change it or choose what it
 * is, and its path without links in realPath; else an invalid descriptor and why not. The path is
 * walked from the root one name at a time, following no link on its own, so that what is checked
 * on the way is what is opened: every folder and the file at the end as WhyOthersCanChange checks
 * them, and every link anywhere on the way, and on the way it leads, as FollowLink does.
 */
TFd OpenLoadable(const QString& path, QByteArray& realPath, QString& why)
{
    std::vector<QByteArray> names; // still to walk, the next one last
    PushNames(QFile::encodeName(path), names);
    std::vector<TWalkedFolder> folders; // from the root to the folder the next name is in
    QByteArray name;                    // of next in that folder; empty for the root
    QByteArray walked = "/";            // the path of next
    TFd next(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (int hops = 0;;) {
        const QString shown = QFile::decodeName(walked);
        struct stat info {};
        if (!next.Valid() || ::fstat(next.Get(), &info) != 0) {
            why = (errno == ENOENT ? QStringLiteral("%1 がありません") : QStringLiteral("%1 を調べられません")).arg(shown);
            return TFd();
        }
        if (S_ISLNK(info.st_mode)) {
            if (++hops > MaxLinkHops) {
                why = QStringLiteral("リンク %1 から先はリンクが多すぎるか、輪になっています").arg(shown);
                return TFd();
            }
            why = FollowLink(next.Get(), info, shown, names, folders);
            if (!why.isEmpty()) return TFd();
        } else {
            why = WhyOthersCanChange(info, shown);
            if (!why.isEmpty()) return TFd();
            if (names.empty()) {
                if (!S_ISREG(info.st_mode)) {
                    why = QStringLiteral("%1 はファイルではありません").arg(shown);
                    return TFd();
                }
                TFd file = OpenToRead(folders.back().Fd.Get(), name, info);
                if (!file.Valid()) why = QStringLiteral("%1 を開けません").arg(shown);
                realPath = walked;
                return file;
            }
            if (!S_ISDIR(info.st_mode)) {
                why = QStringLiteral("%1 はフォルダーではありません").arg(shown);
                return TFd();
            }
            folders.push_back({std::move(next), walked});
        }
        // ".." leads to the folder walked before, where the system goes too.
        for (; !names.empty() && names.back() == ".."; names.pop_back())
            if (folders.size() > 1) folders.pop_back();
        if (names.empty()) {
            why = QStringLiteral("%1 はファイルではありません").arg(QFile::decodeName(folders.back().Path));
            return TFd();
        }
        name = names.back();
        names.pop_back();
        const TWalkedFolder& in = folders.back();
        walked = (in.Path.endsWith('/') ? in.Path : in.Path + '/') + name;
        next.Reset(); // closed first, so that errno stays the open's
        next = TFd(::openat(in.Fd.Get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }
}

/** True when path leads to the file of status checked. */
bool LeadsTo(const QByteArray& path, const struct stat& checked)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && SameFileIdentity(status, checked);
}

/**
 * Loads the module file open as file, checked at realPath; null with the reason in why. Through
 * its descriptor, so that the very file checked is loaded whatever its path leads to by now. Where
 * the descriptor's path leads nowhere (no /proc: a chroot, a small container), by realPath, kept
 * only when that path led to the checked file both just before and just after loading.
 */
void* LoadChecked(const TFd& file, const QByteArray& realPath, QString& why)
{
    if (DescriptorPathWorks(file.Get())) {
        const QByteArray through = DescriptorPath(file.Get());
        void* module = ::dlopen(through.constData(), RTLD_NOW | RTLD_LOCAL);
        // The system names the file by the descriptor's path, which would tell the user nothing.
        if (!module)
            why = QString::fromLocal8Bit(::dlerror()).replace(QFile::decodeName(through), QFile::decodeName(realPath));
        return module;
    }
    struct stat checked {};
    // Swapped while it loads (an update), it may be loaded when the program starts again.
    const QString swapped = QStringLiteral("%1 は調べてから読み込むまでの間に置き換えられました。プログラムを起動し直してください")
                                .arg(QFile::decodeName(realPath));
    if (::fstat(file.Get(), &checked) != 0 || !LeadsTo(realPath, checked)) {
        why = swapped;
        return nullptr;
    }
    void* module = ::dlopen(realPath.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        why = QString::fromLocal8Bit(::dlerror());
        return nullptr;
    }
    if (!LeadsTo(realPath, checked)) {
        why = swapped;
        ::dlclose(module);
        return nullptr;
    }
    return module;
}

/** The table of the module at path, or null with the reason in why. */
const TWicCodecTable* LoadTable(const QString& path, TFd& file, QString& why)
{
    QByteArray realPath;
    file = OpenLoadable(path, realPath, why);
    if (!file.Valid()) return nullptr;
    // Kept loaded for the life of the program: its functions may be called at any time.
    void* module = LoadChecked(file, realPath, why);
    if (!module) return nullptr;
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
    const QStringList places = ModulePlaces();
    // Each place's file stays open until the search ends: a refused module that stays loaded keeps
    // the name it was loaded by, and the next one must not get that name and be taken for it.
    std::vector<TFd> files(size_t(places.size()));
    for (qsizetype i = 0; i < places.size(); ++i) {
        const QString& path = places[i];
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) continue;
        QString why;
        if (const TWicCodecTable* table = LoadTable(path, files[size_t(i)], why)) return table;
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
