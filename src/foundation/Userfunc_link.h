#pragma once

#include <QString>

// Link rules: what kind of target a link is, relative and absolute link paths, document links and
// extension lists.
//
// Paths of this program use "/" and a rooted path starts with "/". Links read from documents made
// on Windows may also use "\" and the Windows rooted forms (a drive letter and colon, or "\\" with
// server and share); such rooted links are kept as they are, relative ones are joined with "/".

/**
 * Whether the extension (with or without its leading dot) is one entry of the list, a string of
 * dotted extensions such as ".htm.html"; "*" or ".*" stands for every extension. Case is ignored.
 * An empty extension, ".", or an empty list give false.
 */
bool ExtInList(const QString& ext, const QString& list);

/**
 * Whether the link names an existing file (symbolic links followed) with the extension ".MTD"
 * in any case, after cutting an anchor that follows the last ".MTD#". An anchor alone is never one.
 */
bool IsDocLink(const QString& link);

/**
 * The link made absolute against the folder of the document file docPath. Empty, rooted
 * ("/", "\", "C:", "\\server\share") and web, mail, notebook or anchor links ("http://",
 * "https://", "mailto:", "onenote:///", "#", any case) come back unchanged, as does every link of
 * a document without a folder. A relative link may use "/" or "\"; each leading "../" (or "..\")
 * drops one folder name of the document's folder (surplus ones stay), and the result is joined
 * with "/" throughout. (A document path in a Windows form is joined with "\" as on Windows.)
 */
QString ExpandLinkPath(const QString& link, const QString& docPath);

/**
 * The rooted path made relative to the folder of the document file docPath, with "../" for each
 * folder to climb and "/" between names; folder names compare exactly. A path that is not rooted,
 * is a URL, has another root than the document (a Windows drive or share form against a "/" path,
 * or another drive), or would become empty comes back unchanged. Windows-form paths against a
 * Windows-form document use "..\" and compare folder names without regard to ASCII case.
 */
QString RelativeLinkPath(const QString& path, const QString& docPath);
