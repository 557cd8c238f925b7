#pragma once

// The search window's own light reader of document files: it takes from a file only what a
// search result shows (MaxID of [General], the fragment records of [Fragment], DataTitle of
// [Option]) and never builds a document.

#include "QFragList.h"

#include <QSet>
#include <QString>

class TSheetWindow;
class TSearchRun;

/** What the scanner took from one document file. */
struct TDocScan {
    TQFragList Records; // every fragment record in file order, IDs given, the file's title set
    QString DataTitle;
    /** CT and MT values that are no "yyyy/mm/dd hh:nn:ss" date-time: skipped (the field stays 0) and counted. */
    int BadDates = 0;
};

/**
 * Reads the decoded text of a document file; path becomes every record's file name. Lenient:
 * keys are matched without regard to case, record tags exactly; an unreadable number falls back
 * (ID -1, colours to the settings of the kind, sizes to FrgWidth and FrgHeight, MaxID 0), a bad
 * date-time is skipped; records without a valid ID are numbered as the document reader numbers them.
 */
void ScanDocumentText(const QString& text, const QString& path, TDocScan& scan);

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
