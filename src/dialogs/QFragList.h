#pragma once

#include "SheetWindow.h"
#include "TColor.h"
#include "TDateTime.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <array>
#include <utility>

class TFragment;

/**
 * One hit of the search window: a copy of the fields of a fragment found in an open document or
 * read from a document file. Plain data; the result list owns the records.
 */
struct TQFrag {
    QString FileName;   // full path of the document file (an open document: its file name, may be empty)
    QString DataTitle;  // the document's title, empty when it has none
    int ID = -1;        // the fragment's ID in its document
    /** Memberships, innermost first; 0 = no group, the first -1 ends the list. Only six are read. */
    std::array<int, 7> Groups{-1, -1, -1, -1, -1, -1, -1};
    int Kind = 1;       // 1 text, 2 name plate, 3 symbol, 4 image (junctions are never listed)
    int WD = 0;         // width in columns (image: zoom numerator)
    int HI = 0;         // height in lines (image: zoom denominator)
    TColor FG = 0;      // text colour
    TColor BG = 0;      // background colour
    QString TX;         // text
    QString LK;         // link as stored: relative as written in a file, absolute for an open document
    TDateTime CT = 0;   // created; 0 = not known
    TDateTime MT = 0;   // modified; 0 = not known
    /** An open document's window, so that a hit of an untitled document can still be shown. */
    QPointer<TSheetWindow> Window;

    /** The record of a fragment of an open document. */
    static TQFrag FromFragment(const TFragment& frag, const QString& fileName, const QString& dataTitle);
    /** Takes the fragment's fields again (after the property dialog changed it). */
    void Reread(const TFragment& frag);
};

/** The result list: owns its records and frees them when they leave it or it goes. */
class TQFragList {
public:
    TQFragList() = default;
    ~TQFragList() { Clear(); }
    TQFragList(const TQFragList&) = delete;
    TQFragList& operator=(const TQFragList&) = delete;

    int Count() const { return static_cast<int>(mItems.size()); }
    bool IsEmpty() const { return mItems.isEmpty(); }
    TQFrag* Items(int index) const { return mItems.at(index); }
    /** Appends the record and takes it over. */
    void Add(TQFrag* record) { mItems.append(record); }
    /** Frees the record at index and removes it. */
    void Delete(int index);
    /** Hands every record over to the caller and leaves the list empty. */
    QList<TQFrag*> TakeAll() { return std::exchange(mItems, {}); }
    /** Frees every record. */
    void Clear();
    /** Sorts by CompareQFrag (stable). */
    void Sort();
    const QList<TQFrag*>& List() const { return mItems; }

private:
    QList<TQFrag*> mItems; // owned records
};

/**
 * The order of the result list: file name (letter case ignored, then exact), group path (a 0
 * after any other number, else the smaller first, an ended path first), kind (name plates, text
 * cards, images, the rest), text (an empty one last, else ordinal), created and modified (newer
 * first), link (an empty one last, else ordinal), ID.
 */
int CompareQFrag(const TQFrag* a, const TQFrag* b);

/** Grid column 1: the group slots up to the first -1, numbers or "無所属" for 0, joined with ",". */
QString GroupPathText(const TQFrag& r);
/** Grid column 2: "画像", "標識", "表札", or "断片" with " →" when it links somewhere. */
QString KindText(const TQFrag& r);
/** Grid columns 4 and 5: "yy/mm/dd hh:nn"; empty for a date-time that is not known (0). */
QString ResultDateText(TDateTime value);
/**
 * Grid column 0: "[title]" when the document has a title; else the file name without its
 * extension, made relative to folder when folder is not empty and the name lies in it, with "\"
 * shown as "/".
 */
QString ResultFileText(const TQFrag& r, const QString& folder);
/** The text of grid column 0..7 (0 file, 1 groups, 2 kind, 3 text, 4 created, 5 modified, 6 link, 7 ID). */
QString ResultCellText(const TQFrag& r, int column, const QString& folder);
/** The header row of the grid, "|"-separated. */
inline constexpr const char16_t* ResultGridHeader = u"ファイル|グループ|種類|テキスト|作成日時|更新日時|リンク先|ID";
