#pragma once

#include "spiunit.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>

// The link-information menu ("▼" beside the link box of the fragment property dialog) and the
// file choosers ("..."), without their widgets: what the menu offers for a link, the text each
// item inserts, and the choosers' filters. Everything works on the text of the link box and the
// document's file name; linked files are read, never written.

/** The items of the link-information menu, in menu order. */
enum class TLinkInfoItem {
    Title,
    Description,
    Keywords,
    TopLine,
    Mp3Track,
    Mp3Artist,
    Mp3Album,
    Mp3Year,
    Mp3Comment,
    PageName,
    Separator,
    FullPath,
    FileName,
    BaseName,
};

/** One menu item as the dialog builds it. */
struct TLinkInfoMenuItem {
    TLinkInfoItem Item;
    /** The component name ("PopGetTitItem"). */
    const char16_t* Name;
    /** The caption; empty for the separator. */
    const char16_t* Caption;
    /** Which value the shared handler reads (meta 0/1, MP3 0..4); -1 marks the items always shown. */
    int Tag;
};

/** The fourteen items of the menu in their order, the separator included. */
std::span<const TLinkInfoMenuItem> LinkInfoMenuItems();

/**
 * The items the menu shows for the link box's text, in menu order: the separator and the three
 * file-name items always, and by the kind of the link (expanded against docPath) the page-name
 * item (a OneNote link), the title and meta items (".htm.html.shtml"), the title item (".hlp"), the
 * five MP3 items (".mp3"), or else the first-line item for a file that looks like text, unless its
 * extension is ".MTD" in capitals. An empty link box shows only the four.
 */
QList<TLinkInfoItem> LinkInfoShownItems(const QString& linkBoxText, const QString& docPath);

/**
 * The text that the item inserts at the memo's caret (replacing the selection), or nullopt when it
 * inserts nothing: the file readers give nothing for a missing, unreadable or unsuitable file and
 * for an empty value. The page-name item inserts even an empty name; the file-name items work on
 * the link box's text as typed, the others on the link expanded against docPath.
 */
std::optional<QString> LinkInfoText(TLinkInfoItem item, const QString& linkBoxText, const QString& docPath);

/** The extension of the link's file name, from its last "." and with it; "" when there is none. */
QString LinkFileExt(const QString& link);
/** Whether the link begins with "onenote:///" (case ignored). */
bool IsOneNoteLink(const QString& link);
/**
 * The path inside a OneNote link: what follows "onenote:///", cut before the first "&" and then
 * before the first "#", with every "%20" a blank. Any other link comes back unchanged.
 */
QString OneNoteLinkPath(const QString& link);
/** The file-name part of a link (after the last "/", "\" or ":"), OneNote links by their path. */
QString LinkFileName(const QString& link);
/** LinkFileName without its extension. */
QString LinkBaseName(const QString& link);

/** One entry of a file chooser's filter: a description and its ";"-separated patterns. */
struct TFileFilter {
    QString Description;
    QString Pattern;

    bool operator==(const TFileFilter&) const = default;
};

/**
 * The image chooser's filter: bitmap, JPEG, PNG, GIF, metafiles, icon, MP3 (indexes 1..7), then
 * one entry per plug-in in list order (description, which may be empty, and extension pattern);
 * plug-ins without a pattern are skipped. Last come the further formats of the imaging codec:
 * TIFF, HD Photo, camera RAW and one entry of every picture file the program reads.
 */
QList<TFileFilter> ImageChooserFilters(const TSpiList& plugins);
/** ImageChooserFilters with the plug-ins of SpiManager (none while it does not exist). */
QList<TFileFilter> ImageChooserFilters();
/** The link chooser's filter: documents, text, HTML documents, everything. */
QList<TFileFilter> LinkChooserFilters();

/** The filter as one "description|pattern|description|pattern..." string. */
QString FilterString(const QList<TFileFilter>& filters);
/**
 * The filter as QFileDialog name filters, "description (patterns)", one per entry. Each pattern is
 * given in its written, lower-case and upper-case forms, since file names here are case-sensitive
 * and extensions are meant to match in any case; "*.*" becomes "*", as a file needs no dot.
 * Set QFileDialog::HideNameFilterDetails to show the descriptions alone.
 */
QStringList QtNameFilters(const QList<TFileFilter>& filters);

/**
 * The 1-based image filter index for the link box's extension: 1 bitmap (and anything unknown),
 * 2 JPEG, 3 PNG, 4 GIF, 5 metafile, 6 icon, 7 MP3. An empty link box keeps current.
 */
int ImageFilterIndexFor(const QString& linkBoxText, int current);

/** Whether a chosen image file ticks the transparency box (a metafile). */
bool ImageChoiceIsTransparent(const QString& linkBoxText);

/** The folder of a chosen file, as the chooser remembers it for next time (no trailing "/" but for the root). */
QString ChosenFileFolder(const QString& file);

/** The settings keys (section "General") of the choosers' starting folders. */
inline constexpr char16_t FrgPropDlgImageDirKey[] = u"FrgPropDlgImageDir";
inline constexpr char16_t FrgPropDlgLinkDirKey[] = u"FrgPropDlgLinkDir";
