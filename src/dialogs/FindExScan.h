#pragma once

// The search window's own light reader of document files: it takes from a file only what a
// search result shows (the fragment records, their IDs, the document's title) and never builds
// a document, but it reads the lines with the document reader's own rules.

#include "QFragList.h"

#include <QSet>
#include <QString>

class TSheetWindow;
class TSearchRun;

/** What the scanner took from one document file. */
struct TDocScan {
    TQFragList Records; // every fragment record in file order, IDs given, the file's title set
    QString DataTitle;
    /** CT and MT values that are no "yyyy/mm/dd hh:nn:ss" date-time: left unknown (0) and counted. */
    int BadDates = 0;
};

/**
 * Reads the decoded text of a document file as the document reader reads it when it opens the
 * file: every record is the fragment opening would make (same ID, kind, text, groups, size and
 * colours), except that the link stays as written and a date-time that does not parse is
 * left unknown (0) and counted. path becomes every record's file name.
 */
void ScanDocumentText(const QString& text, const QString& path, TDocScan& scan);
/**
 * Reads the document file at path, a piece at a time as the document reader does. Raises
 * EMindtesError when it cannot be read; nothing of the file is added then.
 */
void ScanDocumentFile(const QString& path, TDocScan& scan);

/**
 * The key under which a result is listed once: its ID and file name, or for a document without
 * a file its window.
 */
QString ResultKey(int id, const QString& fileName, const TSheetWindow* window = nullptr);

/**
 * Reads the document file at path and appends to results every record whose text the search
 * matches (junctions never), except those whose ResultKey is in listed (an add run; null for a
 * new run). Adds the file's bad date-times to badDates. Returns the number appended. Raises
 * EMindtesError, with nothing appended, when the file cannot be read.
 */
int ScanFile(const QString& path, TSearchRun& search, TQFragList& results, const QSet<QString>* listed,
             int& badDates);
