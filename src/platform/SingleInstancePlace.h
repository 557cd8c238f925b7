#pragma once
// Where the single-instance channel lives: a folder that only the user can reach, and a name that
// carries the program's lock name and the user's session, so that starts on another display stay
// apart. Nothing here is ever put directly into a folder that others may write.

#include <QByteArray>
#include <QString>
#include <sys/stat.h>
#include <sys/types.h>

/** What the place of the channel depends on, as the environment gives it. */
struct TSessionEnvironment {
    QByteArray RuntimeDir;     // $XDG_RUNTIME_DIR
    QByteArray WaylandDisplay; // $WAYLAND_DISPLAY
    QByteArray Display;        // $DISPLAY
    QByteArray TempDir;        // the temporary folder, holding the folder of our own without a runtime folder

    /** The process's own; read once the environment is final. */
    static TSessionEnvironment Current();
};

/** The lock's name for a session: "Mindtessel2_is_running-" and the display, safe as a file name part. */
QString SingleInstanceName(const TSessionEnvironment& session);

/** Why a folder is not the user's alone. */
enum class EFolderFault {
    None,
    Missing,       // not there, and not made
    Link,          // a symbolic link, whatever it points to
    NotAFolder,    // a file, a socket or anything else
    OtherOwner,    // of another user
    OpenToOthers,  // others may enter it, or the user may not use it fully: mode is not 0700
    Unreachable,   // looking at it failed, or the names in it would be too long for a socket
};

/** The fault of a folder from its lstat status, for the user user; None when it is that user's alone. */
EFolderFault PrivateFolderFault(const struct stat& status, uid_t user);

/** The channel's folder and whether it may be used. */
struct TInstanceFolder {
    QByteArray Path;
    EFolderFault Fault = EFolderFault::None;
    int Error = 0; // the system's error number, for Missing and Unreachable
};

/**
 * The channel's folder: $XDG_RUNTIME_DIR when set, else "mindtessel2-<uid>" in the temporary folder,
 * made with mode 0700 when missing. Checked with lstat each time, never followed as a link.
 */
TInstanceFolder InstanceFolder(const TSessionEnvironment& session);

/** Checks the folder at its path again, as InstanceFolder does, before a further use. */
TInstanceFolder RecheckFolder(const TInstanceFolder& folder);

/** The message telling the user why the folder is not used. */
QString FolderFaultMessage(const TInstanceFolder& folder);
