#include "SingleInstancePlace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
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

/** A path with doubled slashes, "." and ".." taken out, and no slash at its end. */
QByteArray Cleaned(const QByteArray& path) { return QFile::encodeName(QDir::cleanPath(QFile::decodeName(path))); }

QByteArray Joined(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

/**
 * An X11 display as the server it reaches: no screen number, and the local connection written
 * one way, whether it is asked for with no host, the host "unix" or the protocol "unix/".
 */
QByteArray X11Display(const QByteArray& display)
{
    const QByteArray bare = WithoutScreen(display);
    const qsizetype colon = bare.lastIndexOf(':');
    const QByteArray host = bare.left(qMax<qsizetype>(colon, 0));
    return host == "unix" || host == "unix/" ? bare.mid(colon) : bare;
}

/** A Wayland display as its socket: a plain name is one in the runtime folder. */
QByteArray WaylandSocket(const TSessionEnvironment& session)
{
    const QByteArray& name = session.WaylandDisplay;
    if (name.startsWith('/')) return Cleaned(name);
    return session.RuntimeDir.startsWith('/') ? Cleaned(Joined(session.RuntimeDir, name)) : name;
}

/**
 * The display as a file-name part: every byte but letters, digits and "-._~" percent-encoded, so
 * that two displays never share a name; a long one is cut and given a hash of the whole after a
 * "+", which the encoding never makes.
 */
QByteArray SessionPart(const TSessionEnvironment& session)
{
    QByteArray part;
    if (!session.WaylandDisplay.isEmpty()) part = QByteArray("wayland_") + WaylandSocket(session).toPercentEncoding();
    else if (!session.Display.isEmpty()) part = QByteArray("x11_") + X11Display(session.Display).toPercentEncoding();
    else return "nodisplay";
    if (part.size() <= MaxSessionPart) return part;
    const QByteArray hash = QCryptographicHash::hash(part, QCryptographicHash::Sha256).toHex().left(16);
    return part.left(MaxSessionPart - hash.size() - 1) + '+' + hash;
}

/** The machine's part of the name: "@" and a short hash of its identity; empty when it is not known. */
QByteArray MachinePart(const TSessionEnvironment& session)
{
    if (session.Machine.isEmpty()) return QByteArray();
    return '@' + QCryptographicHash::hash(session.Machine, QCryptographicHash::Sha256).toHex().left(8);
}

/**
 * The machine id systemd or D-Bus keeps, else the id of the running boot, else the host name: the
 * same at every start of a session. The boot's id comes before the host name, which may change
 * while the session lasts.
 */
QByteArray MachineIdentity()
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id", "/proc/sys/kernel/random/boot_id"}) {
        QFile file(QString::fromLatin1(path));
        // These ids are 32 to 36 characters: a longer read is not one.
        const QByteArray id = file.open(QIODevice::ReadOnly) ? file.read(64).trimmed() : QByteArray();
        if (!id.isEmpty()) return id;
    }
    char host[256] = {};
    return ::gethostname(host, sizeof host - 1) == 0 ? QByteArray(host) : QByteArray();
}

TPlaceCheck Failed(TPlaceCheck check, EFolderFault fault, int error)
{
    check.Fault = fault;
    check.Error = error;
    return check;
}

TPlaceCheck WithStatus(TPlaceCheck check, EFolderFault fault, const struct stat& status)
{
    check.Fault = fault;
    check.Owner = status.st_uid;
    check.Group = status.st_gid;
    check.Mode = status.st_mode & 07777;
    return check;
}

/**
 * Opens the place's folder (the entry leaf in check.Parent; made there with mode 0700 first when
 * create) into folder when it is safe and sockets named name can be reached in it. The folder
 * holding it is checked first: only where no other user can move entries is the folder opened
 * under the name the same folder each time.
 */
TPlaceCheck OpenPlace(TPlaceCheck check, const QByteArray& leaf, bool create, uid_t user, const QByteArray& name,
                      TSocketFolder& folder)
{
    const TFd parent(::open(check.Parent.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (!parent.Valid() || ::fstat(parent.Get(), &status) != 0)
        return Failed(check, errno == ENOENT ? EFolderFault::Missing : EFolderFault::Unreachable, errno);
    if (const EFolderFault fault = ParentFolderFault(status, user); fault != EFolderFault::None)
        return WithStatus(check, fault, status);
    if (create) {
        // Made here, it has the mode asked for whatever the umask; made before, it is only looked at.
        if (::mkdirat(parent.Get(), leaf.constData(), 0700) == 0) ::fchmodat(parent.Get(), leaf.constData(), 0700, 0);
        else if (errno != EEXIST) return Failed(check, EFolderFault::Missing, errno);
    }
    TFd opened(::openat(parent.Get(), leaf.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.Valid() || ::fstat(opened.Get(), &status) != 0)
        return Failed(check, errno == ENOENT ? EFolderFault::Missing : EFolderFault::Unreachable, errno);
    if (const EFolderFault fault = PrivateFolderFault(status, user); fault != EFolderFault::None)
        return WithStatus(check, fault, status);
    // Sockets in it are bound and reached through the descriptor, whatever the length of its
    // path; without /proc through the path, which the checks above keep leading to it.
    TSocketFolder sockets = SocketFolder(std::move(opened), check.Path);
    if (!sockets.Valid() || !sockets.Address(name + ".new")) return Failed(check, EFolderFault::NoDescriptorPath, 0);
    folder = std::move(sockets);
    return check;
}

/** The place in the folder base (a variable's absolute path); NotSet when it is not one. */
TPlaceCheck OpenPlaceIn(EPlace place, const QByteArray& base, const QByteArray& leaf, uid_t user, const QByteArray& name,
                        TSocketFolder& folder)
{
    TPlaceCheck check;
    check.Place = place;
    if (!base.startsWith('/')) {
        check.Path = base;
        return Failed(check, EFolderFault::NotSet, 0);
    }
    check.Parent = Cleaned(base);
    check.Path = Joined(check.Parent, leaf);
    return OpenPlace(check, leaf, true, user, name, folder);
}

TPlaceCheck OpenRuntimePlace(const QByteArray& runtimeDir, uid_t user, const QByteArray& name, TSocketFolder& folder)
{
    TPlaceCheck check;
    check.Place = EPlace::Runtime;
    check.Path = runtimeDir;
    // A relative runtime folder is no runtime folder at all.
    if (!runtimeDir.startsWith('/')) return Failed(check, EFolderFault::NotSet, 0);
    check.Path = Cleaned(runtimeDir);
    const qsizetype slash = check.Path.lastIndexOf('/');
    check.Parent = slash == 0 ? QByteArray("/") : check.Path.left(slash);
    const QByteArray leaf = check.Path == "/" ? QByteArray(".") : check.Path.mid(slash + 1);
    // The session's own folder: never made here.
    return OpenPlace(check, leaf, false, user, name, folder);
}

} // namespace

TSessionEnvironment TSessionEnvironment::Current()
{
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    return {qgetenv("XDG_RUNTIME_DIR"),
            qgetenv("WAYLAND_DISPLAY"),
            qgetenv("DISPLAY"),
            QFile::encodeName(QDir::tempPath()),
            cache.startsWith('/') ? cache : QFile::encodeName(QDir::homePath()) + "/.cache",
            ::geteuid(),
            MachineIdentity()};
}

QString SingleInstanceName(const TSessionEnvironment& session)
{
    return QStringLiteral("Mindtessel2_is_running-") + QString::fromLatin1(SessionPart(session));
}

QByteArray SingleInstanceName(const TSessionEnvironment& session, EPlace place)
{
    const QByteArray name = QFile::encodeName(SingleInstanceName(session));
    return place == EPlace::Cache ? name + MachinePart(session) : name;
}

EFolderFault PrivateFolderFault(const struct stat& status, uid_t user)
{
    if (S_ISLNK(status.st_mode)) return EFolderFault::Link;
    if (!S_ISDIR(status.st_mode)) return EFolderFault::NotAFolder;
    if (status.st_uid != user) return EFolderFault::OtherOwner;
    if ((status.st_mode & 0777) != 0700) return EFolderFault::OpenToOthers;
    return EFolderFault::None;
}

EFolderFault ParentFolderFault(const struct stat& status, uid_t user)
{
    if (status.st_uid != user && status.st_uid != 0) return EFolderFault::ParentOtherOwner;
    // In a sticky folder only an entry's owner may rename or remove it.
    if (status.st_mode & S_ISVTX) return EFolderFault::None;
    switch (OthersMayWrite(status, user)) {
    case EOthersWrite::None: return EFolderFault::None;
    case EOthersWrite::Group: return EFolderFault::ParentOpenToGroup;
    case EOthersWrite::Others: return EFolderFault::ParentOpenToOthers;
    }
    return EFolderFault::ParentOpenToOthers;
}

TInstancePlaces FindInstancePlaces(const TSessionEnvironment& session)
{
    TInstancePlaces places;
    const auto take = [&](const TPlaceCheck& check, TSocketFolder& folder, const QByteArray& name) {
        if (check.Fault == EFolderFault::None)
            places.Open.push_back({check.Place, check.Path, std::move(folder), name});
        else
            places.PassedOver.append(check);
    };
    const QByteArray inRuntime = SingleInstanceName(session, EPlace::Runtime);
    const QByteArray inTemporary = SingleInstanceName(session, EPlace::Temporary);
    const QByteArray inCache = SingleInstanceName(session, EPlace::Cache);
    TSocketFolder runtime, temporary, cache;
    take(OpenRuntimePlace(session.RuntimeDir, session.User, inRuntime, runtime), runtime, inRuntime);
    const QByteArray temporaryLeaf = "mindtessel2-" + QByteArray::number(session.User);
    take(OpenPlaceIn(EPlace::Temporary, session.TempDir, temporaryLeaf, session.User, inTemporary, temporary), temporary,
         inTemporary);
    // The cache folder is made as the user's alone when missing, as the desktop would.
    if (session.CacheDir.startsWith('/')) ::mkdir(session.CacheDir.constData(), 0700);
    take(OpenPlaceIn(EPlace::Cache, session.CacheDir, "mindtessel2", session.User, inCache, cache), cache, inCache);
    return places;
}
