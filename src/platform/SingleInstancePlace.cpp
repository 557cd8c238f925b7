#include "SingleInstancePlace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <unistd.h>

namespace {

/** Longest display part kept as it is; a longer one is cut and completed by a hash of the whole. */
constexpr qsizetype MaxSessionPart = 40;

/** ":0.0" and ":0" are one display: the screen number after the display number is dropped. */
QByteArray WithoutScreen(const QByteArray& display)
{
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.lastIndexOf('.');
    if (colon < 0 || dot < colon) return display;
    bool number = false;
    display.mid(dot + 1).toUInt(&number);
    return number ? display.left(dot) : display;
}

/**
 * The display as a file-name part: every byte but letters, digits and "-._~" percent-encoded, so
 * that two displays never share a name; a long one is cut and given a hash of the whole after a
 * "+", which the encoding never makes.
 */
QByteArray SessionPart(const TSessionEnvironment& session)
{
    QByteArray part;
    if (!session.WaylandDisplay.isEmpty()) part = QByteArray("wayland_") + session.WaylandDisplay.toPercentEncoding();
    else if (!session.Display.isEmpty()) part = QByteArray("x11_") + WithoutScreen(session.Display).toPercentEncoding();
    else return "nodisplay";
    if (part.size() <= MaxSessionPart) return part;
    const QByteArray hash = QCryptographicHash::hash(part, QCryptographicHash::Sha256).toHex().left(16);
    return part.left(MaxSessionPart - hash.size() - 1) + '+' + hash;
}

TInstanceFolder Checked(const QByteArray& path)
{
    TInstanceFolder folder{path};
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0) {
        folder.Error = errno;
        folder.Fault = errno == ENOENT ? EFolderFault::Missing : EFolderFault::Unreachable;
        return folder;
    }
    folder.Fault = PrivateFolderFault(status, ::geteuid());
    return folder;
}

QString FaultReason(const TInstanceFolder& folder)
{
    switch (folder.Fault) {
    case EFolderFault::None: return QString();
    case EFolderFault::Missing: return QStringLiteral("フォルダがありません: %1").arg(qt_error_string(folder.Error));
    case EFolderFault::Link: return QStringLiteral("シンボリックリンクです");
    case EFolderFault::NotAFolder: return QStringLiteral("フォルダではありません");
    case EFolderFault::OtherOwner: return QStringLiteral("ほかのユーザーのフォルダです");
    case EFolderFault::OpenToOthers: return QStringLiteral("アクセス権が所有者だけの 700 ではありません");
    case EFolderFault::Unreachable: return QStringLiteral("使えません: %1").arg(qt_error_string(folder.Error));
    }
    return QString();
}

} // namespace

TSessionEnvironment TSessionEnvironment::Current()
{
    return {qgetenv("XDG_RUNTIME_DIR"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"),
            QFile::encodeName(QDir::tempPath())};
}

QString SingleInstanceName(const TSessionEnvironment& session)
{
    return QStringLiteral("Mindtessel2_is_running-") + QString::fromLatin1(SessionPart(session));
}

EFolderFault PrivateFolderFault(const struct stat& status, uid_t user)
{
    if (S_ISLNK(status.st_mode)) return EFolderFault::Link;
    if (!S_ISDIR(status.st_mode)) return EFolderFault::NotAFolder;
    if (status.st_uid != user) return EFolderFault::OtherOwner;
    if ((status.st_mode & 0777) != 0700) return EFolderFault::OpenToOthers;
    return EFolderFault::None;
}

TInstanceFolder InstanceFolder(const TSessionEnvironment& session)
{
    // A relative runtime folder is no runtime folder at all.
    if (session.RuntimeDir.startsWith('/')) return Checked(session.RuntimeDir);
    const QByteArray path = session.TempDir + "/mindtessel2-" + QByteArray::number(::geteuid());
    // Made here, it has the mode asked for whatever the umask; made before, it is only looked at.
    if (::mkdir(path.constData(), 0700) == 0) ::chmod(path.constData(), 0700);
    else if (errno != EEXIST) return {path, EFolderFault::Unreachable, errno};
    return Checked(path);
}

TInstanceFolder RecheckFolder(const TInstanceFolder& folder) { return Checked(folder.Path); }

QString FolderFaultMessage(const TInstanceFolder& folder)
{
    return QStringLiteral("起動中のMindtessel2を探すためのフォルダ「%1」は、ほかのユーザーに使われるおそれがあるため"
                          "使いません（%2）。\n\nこのフォルダを自分だけが使えるフォルダ（アクセス権 700）にするか、"
                          "環境変数 XDG_RUNTIME_DIR にそのようなフォルダを設定してから、もう一度起動してください。")
        .arg(QFile::decodeName(folder.Path), FaultReason(folder));
}
