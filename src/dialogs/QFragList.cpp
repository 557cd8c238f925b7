/*
 * Builds and orders the records of the search window's result list and turns them into grid cell
 * text. FromFragment copies a fragment's fields through Reread, which can run again on the same
 * record without touching its file name, title or window. TQFragList owns heap records: Delete and
 * Clear free them, and Sort orders them by CompareQFrag through MergeSort.
 */
#include "QFragList.h"

#include "Fraglist.h"
#include "Fragment.h"
#include "MergeSort.h"
#include "SheetWindow.h"

#include <algorithm>

namespace {

/** Newer first. */
int CompareNewerFirst(TDateTime a, TDateTime b)
{
    // A later date-time sorts first: with a = 2 and b = 1 the result is -1.
    if (a == b) return 0;
    return a > b ? -1 : 1;
}

// Folds any int to -1, 0 or 1, since QString::compare may return any magnitude.
int Sign(int v) { return (v > 0) - (v < 0); }

} // namespace

TQFrag TQFrag::FromFragment(const TFragment& frag, const QString& fileName, const QString& dataTitle)
{
    TQFrag r;
    r.FileName = fileName;
    r.DataTitle = dataTitle;
    r.Window = frag.Owner;
    r.Reread(frag);
    return r;
}

void TQFrag::Reread(const TFragment& frag)
{
    ID = frag.ID;
    // Every slot goes back to -1 first, so slots past the fragment's own groups end the path
    // instead of keeping old values.
    Groups.fill(-1);
    for (size_t i = 0; i < frag.Groups.size(); ++i) Groups[i] = frag.Groups[i];
    Kind = frag.Kind;
    WD = frag.WD;
    HI = frag.HI;
    FG = frag.FG;
    BG = frag.BG;
    TX = frag.TX;
    LK = frag.LK;
    CT = frag.CT;
    MT = frag.MT;
}

void TQFragList::Delete(int index)
{
    delete mItems.takeAt(index);
}

void TQFragList::Clear()
{
    qDeleteAll(mItems);
    mItems.clear();
}

void TQFragList::Sort()
{
    MergeSort(mItems, CompareQFrag);
}

int CompareQFrag(const TQFrag* a, const TQFrag* b)
{
    if (int c = a->FileName.compare(b->FileName, Qt::CaseInsensitive)) return Sign(c);
    // Names that differ only in case are different files here: keep each file's hits together.
    if (int c = a->FileName.compare(b->FileName, Qt::CaseSensitive)) return Sign(c);
    // A 0 sorts after any other value, -1 included; other values compare numerically, so an ended
    // path comes first: {3,-1} precedes {3,5}, and {2} precedes {0}.
    for (size_t i = 0; i < 6; ++i) {
        const int x = a->Groups[i], y = b->Groups[i];
        if (x == y) continue;
        if (x == 0) return 1;
        if (y == 0) return -1;
        return x < y ? -1 : 1;
    }
    if (int c = FragKindRank(a->Kind) - FragKindRank(b->Kind)) return Sign(c);
    if (int c = CompareTextEmptyLast(a->TX, b->TX)) return c;
    if (int c = CompareNewerFirst(a->CT, b->CT)) return c;
    if (int c = CompareNewerFirst(a->MT, b->MT)) return c;
    if (int c = CompareTextEmptyLast(a->LK, b->LK)) return c;
    // The ID breaks every remaining tie.
    return a->ID < b->ID ? -1 : (a->ID > b->ID ? 1 : 0);
}

QString GroupPathText(const TQFrag& r)
{
    QStringList parts;
    // Stops at the first -1 or after six slots: {5, 0, -1} gives "5,無所属".
    for (size_t i = 0; i < 6 && r.Groups[i] != -1; ++i)
        parts.append(r.Groups[i] == 0 ? QStringLiteral("無所属") : QString::number(r.Groups[i]));
    return parts.join(QLatin1Char(','));
}

QString KindText(const TQFrag& r)
{
    switch (r.Kind) {
    case fkImage: return QStringLiteral("画像");
    case fkSymbol: return QStringLiteral("標識");
    case fkPlate: return QStringLiteral("表札");
    default: return r.LK.isEmpty() ? QStringLiteral("断片") : QStringLiteral("断片 →");
    }
}

QString ResultDateText(TDateTime value)
{
    if (value == 0) return QString();
    return ToQDateTime(value).toString(QStringLiteral("yy/MM/dd HH:mm"));
}

QString ResultFileText(const TQFrag& r, const QString& folder)
{
    // A title wins over any file name.
    if (!r.DataTitle.isEmpty()) return QStringLiteral("[%1]").arg(r.DataTitle);
    if (r.FileName.isEmpty()) return QStringLiteral("無題");
    QString name = r.FileName;
    // Without its extension: the part after the last dot of the last path part.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot counts only after the last separator, so "C:\a.b\memo" keeps its name whole.
    if (dot > slash) name.truncate(dot);
    // Only a whole folder is cut off: "/data" is no prefix of "/data2/memo".
    const auto isSeparator = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    // With folder "C:\data", "C:\data\memo" matches, the next character is a separator, and that
    // separator is removed below, leaving "memo".
    if (!folder.isEmpty() && name.startsWith(folder) &&
        (name.size() == folder.size() || isSeparator(folder.back()) || isSeparator(name[folder.size()]))) {
        name.remove(0, folder.size());
        if (!name.isEmpty() && isSeparator(name.front())) name.remove(0, 1);
    }
    return name.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString ResultCellText(const TQFrag& r, int column, const QString& folder)
{
    switch (column) {
    case 0: return ResultFileText(r, folder);
    case 1: return GroupPathText(r);
    case 2: return KindText(r);
    case 3: return r.TX;
    case 4: return ResultDateText(r.CT);
    case 5: return ResultDateText(r.MT);
    case 6: return r.LK;
    case 7: return QString::number(r.ID);
    // Columns outside 0..7 give an empty cell.
    default: return QString();
    }
}
