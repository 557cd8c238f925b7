#pragma once

#include "WriteJournal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Registration of the document file type (*.mtd) with the desktop, the freedesktop way: a
// shared-mime-info package, a .desktop entry that opens the documents and an icon in the user's
// data folder, and the default application in the user's mimeapps.list in the configuration
// folder, where the desktop keeps the user's own choices. Only this program's own entries are
// written or removed; what other programs registered for the extension, and every line of
// mimeapps.list that is not this program's, stay byte for byte.

/** The MIME type of the program's documents. */
inline const QString DocMimeType = QStringLiteral("application/x-mindtessel2");
/** The desktop file id of the program. */
inline const QString DocDesktopId = QStringLiteral("mindtessel2.desktop");

/** Where and how to register. */
struct TFileAssocTarget {
    /** The user's data folder ($XDG_DATA_HOME, else ~/.local/share). */
    QString DataHome;
    /** The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config), home of mimeapps.list. */
    QString ConfigHome;
    /** The system's data folders ($XDG_DATA_DIRS), where other programs' .desktop entries live. */
    QStringList DataDirs;
    /** The desktops of the session ($XDG_CURRENT_DESKTOP, lower case): their own lists outrank mimeapps.list. */
    QStringList Desktops;
    /** The absolute path of the program the documents open with. */
    QString Executable;
    /**
     * Use the desktop's tools: update-mime-database and update-desktop-database afterwards, then
     * ask gio (or xdg-mime) how the desktop resolves a .mtd file, where those exist.
     */
    bool UpdateDatabases = true;
    /** Called after each step of each file's write (see TWriteJournal): where a test sees what a crash there leaves. */
    TWriteStepHook AfterWriteStep;
};

/** The user's data folder as the desktop finds it: $XDG_DATA_HOME when absolute, else ~/.local/share. */
QString UserDataHome();
/** The user's configuration folder: $XDG_CONFIG_HOME when absolute, else ~/.config. */
QString UserConfigHome();
/** The target for the running program in the user's folders. */
TFileAssocTarget DefaultFileAssocTarget();

/** The files the registration writes, as absolute paths (mimeapps.list, which it only edits, not included). */
QStringList FileAssocOwnFiles(const QString& dataHome);
/** The mimeapps.list that holds the user's choice of default applications. */
QString UserMimeAppsPath(const QString& configHome);
/** The shared-mime-info package of the type: a glob heavier than the usual ones, so *.mtd is ours. */
QByteArray MimePackage();
/** The Exec value of the .desktop entry: the path quoted and escaped as the desktop-entry rules ask, then %f. */
QString DesktopExecLine(const QString& executable);

/** What the desktop reads from a mimeapps.list for the program's type. */
struct TMimeAppsDefault {
    /** False when a line is no group, key or comment (a byte-order mark included): the desktop ignores the file. */
    bool Readable = false;
    /** The type has a line among the default applications (the last one counts). */
    bool Listed = false;
    /** The desktop ids of that line, in order, empty ones dropped. */
    QList<QByteArray> Ids;
};
TMimeAppsDefault ReadMimeAppsDefault(const QByteArray& bytes);
/** True when the desktop reads the file at all (see TMimeAppsDefault::Readable). */
bool MimeAppsReadable(const QByteArray& bytes);
/**
 * mimeapps.list bytes with this program first on the default line of its type that the desktop
 * reads (the last one), or on a new line when there is none; every other line byte for byte.
 */
QByteArray MimeAppsWithDefault(const QByteArray& bytes);
/**
 * mimeapps.list bytes without this program on the lines of its type that name it (a line left
 * with no program goes, and a group header goes when that emptied its group); every other line,
 * other programs' lines for the type included, byte for byte.
 */
QByteArray MimeAppsWithoutDefault(const QByteArray& bytes);

/**
 * Writes the registration and checks that the desktop now opens .mtd files with the program.
 * False, with error naming the cause, when a file cannot be written (what this attempt wrote is
 * then taken back), when the existing mimeapps.list cannot be read or is one the desktop ignores
 * (nothing is written then), or when the desktop still resolves .mtd files otherwise. notice,
 * when given, is set to one line for the user when an interrupted earlier registration had left
 * copies that this one cleared up (whether it succeeds or not), else emptied.
 */
bool RegisterFileType(const TFileAssocTarget& target, QString* error, QString* notice = nullptr);
/**
 * Removes exactly what RegisterFileType writes (nothing registered is no failure), in the
 * user's mimeapps.list and in the one of the data folder that earlier versions wrote. False,
 * with error naming the first file that could not be read, removed or rewritten, on failure; a
 * list that cannot be read is left as it is.
 */
bool UnregisterFileType(const TFileAssocTarget& target, QString* error);
