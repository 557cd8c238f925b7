#pragma once

#include <QString>
#include <QStringList>

// Registration of the document file type (*.mtd) with the desktop, the freedesktop way: a
// shared-mime-info package, a .desktop entry that opens the documents, the default application
// in mimeapps.list and an icon, all in the user's data folder. Only this program's own entries
// are written or removed; what other programs registered for the extension stays.

/** The MIME type of the program's documents. */
inline const QString DocMimeType = QStringLiteral("application/x-mindtessel2");
/** The desktop file id of the program. */
inline const QString DocDesktopId = QStringLiteral("mindtessel2.desktop");

/** Where and how to register. */
struct TFileAssocTarget {
    /** The user's data folder ($XDG_DATA_HOME, else ~/.local/share). */
    QString DataHome;
    /** The absolute path of the program the documents open with. */
    QString Executable;
    /** Run update-mime-database and update-desktop-database afterwards, where they exist. */
    bool UpdateDatabases = true;
};

/** The user's data folder as the desktop finds it: $XDG_DATA_HOME when absolute, else ~/.local/share. */
QString UserDataHome();
/** The target for the running program in the user's data folder. */
TFileAssocTarget DefaultFileAssocTarget();

/** The files the registration writes, as absolute paths (mimeapps.list, which it only edits, not included). */
QStringList FileAssocOwnFiles(const QString& dataHome);
/** The Exec value of the .desktop entry: the path quoted and escaped as the desktop-entry rules ask, then %f. */
QString DesktopExecLine(const QString& executable);

/** A mimeapps.list text with this program first among the defaults of its type; other lines unchanged. */
QString MimeAppsWithDefault(const QString& text);
/** A mimeapps.list text without this program for its type; sections left empty by that are dropped. */
QString MimeAppsWithoutDefault(const QString& text);

/**
 * Writes the registration. On failure everything this attempt wrote is taken back (files it
 * created are removed, files it changed get their old contents), error names what failed, and
 * the result is false.
 */
bool RegisterFileType(const TFileAssocTarget& target, QString* error);
/**
 * Removes exactly what RegisterFileType writes (nothing registered is no failure). False, with
 * error naming the first file that could not be removed or rewritten, on failure.
 */
bool UnregisterFileType(const TFileAssocTarget& target, QString* error);
