#pragma once
// Where the single-instance channel lives: a folder that only the user can reach, and a name that
// carries the program's lock name and the user's session, so that starts on another display stay
// apart. Nothing here is ever put directly into a folder that others may write.

#include "Accounts.h"
#include "SingleInstanceSocket.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>
#include <optional>
#include <vector>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

/** What the place of the channel depends on, as the environment gives it. */
struct TSessionEnvironment {
    QByteArray RuntimeDir;     // $XDG_RUNTIME_DIR
    QByteArray WaylandDisplay; // $WAYLAND_DISPLAY
    QByteArray Display;        // $DISPLAY
    QByteArray TempDir;        // the temporary folder ($TMPDIR, else /tmp)
    QByteArray CacheDir;       // the user's cache folder ($XDG_CACHE_HOME, else ~/.cache)
    uid_t User = ::geteuid();  // whose folders the places must be
    /**
     * The machine (its machine id, else the id of its running boot, else its host name): a display
     * of one machine is not the same display on another that shares the user's home folder, and
     * with it the cache folder. Only the cache folder's names carry it.
     */
    QByteArray Machine {};

    /** The process's own; read once the environment is final. */
    static TSessionEnvironment Current();
};

/**
 * The lock's name for a session: "Mindtessel2_is_running-" and the display, safe as a file name
 * part (every spelling of one display gives one name).
 */
QString SingleInstanceName(const TSessionEnvironment& session);

/** Why a place is passed over. */
enum class EFolderFault {
    None,
    NotSet,           // the variable naming it is not set, or not an absolute path
    Missing,          // not there, and not made (Error tells why)
    Link,             // a symbolic link, whatever it points to
    NotAFolder,       // a file, a socket or anything else
    OtherOwner,       // of another user
    OpenToOthers,     // others may enter it, or the user may not use it fully: mode is not 0700
    ParentOtherOwner,   // the folder holding it is another user's (Owner): they could move it
    ParentOpenToOthers, // others may write the folder holding it, which has no sticky bit
    ParentOpenToGroup,  // the same for the members of a group (Group) other than the user's private one
    Unreachable,      // looking at it or opening it failed (Error tells why)
    NoDescriptorPath, // /proc is missing and the folder's path is too long for a socket's address in it
};

/** The fault of a folder from its status, for the user user; None when it is that user's alone. */
EFolderFault PrivateFolderFault(const struct stat& status, uid_t user);

/**
 * The fault of the folder holding a place, from its status: None when only the user, the system
 * (root) or the sticky bit's rule decide who may rename and remove its entries. Writing by the
 * user's private group counts as the user's (OthersMayWrite).
 */
EFolderFault ParentFolderFault(const struct stat& status, uid_t user);

/** The places, in the fixed order in which they are tried. */
enum class EPlace { Runtime, Temporary, Cache };

/**
 * The name of the session's lock and socket in a place: SingleInstanceName, and in the cache
 * folder, which a home folder shared by several machines shares too, a short hash of the machine
 * after "@". The runtime and the temporary folders are the machine's own: there the name stays
 * the same when the machine's identity changes within a session (a new host name), so a start
 * finds the instance that began before.
 */
QByteArray SingleInstanceName(const TSessionEnvironment& session, EPlace place);

/** A place looked at and passed over. */
struct TPlaceCheck {
    EPlace Place = EPlace::Runtime;
    QByteArray Path;   // the folder (empty when its variable is not set)
    QByteArray Parent; // the folder holding it
    EFolderFault Fault = EFolderFault::None;
    int Error = 0;     // the system's error number, for Missing and Unreachable
    uid_t Owner = 0;   // of the folder, or of the folder holding it for the faults of that one
    gid_t Group = 0;   // the same one's group
    mode_t Mode = 0;   // the same one's permission bits
};

/** A place that passed: its folder, checked once, open, and used only through its descriptor. */
struct TOpenPlace {
    EPlace Place = EPlace::Runtime;
    QByteArray Path; // the folder's path, for messages
    TSocketFolder Folder;
    QByteArray Name; // of the session's socket in it; its lock file adds ".lock"
};

/** Every place of a session that passes, and those passed over. */
struct TInstancePlaces {
    /** In the fixed order. */
    std::vector<TOpenPlace> Open;
    /** The places passed over (all of them when none passed), in order. */
    QList<TPlaceCheck> PassedOver;
};

/**
 * The places that pass, of: $XDG_RUNTIME_DIR; "mindtessel2-<uid>" in the temporary folder; and
 * "mindtessel2" in the user's cache folder; the last two made with mode 0700 when missing. Each
 * is opened without following a link and checked as opened; the session's sockets there (named
 * as SingleInstanceName gives for the place, and that with ".new") must be reachable in it,
 * through its descriptor or, where /proc is missing, its path.
 */
TInstancePlaces FindInstancePlaces(const TSessionEnvironment& session);

/** The message telling the user that no place is safe: what is wrong with each, and what to do. */
QString NoSafePlaceMessage(const QList<TPlaceCheck>& passedOver);

/**
 * The lines of advice that help wherever no place can be used: setting the variables that name
 * the runtime and the temporary folders; where /proc is missing (withoutProc) folders with short
 * paths.
 */
QStringList PlaceVariableRemedies(bool withoutProc);
