/*
 * Lays out and paints the extended search window's result grid. TResultModel keeps the listed
 * results with their column-0 file texts, computed once per row by Fill or SetRow, and always
 * reports at least one row. TResultDelegate paints every column but 3 as plain text. Column 3 goes
 * through LayoutResultText, which gives each UTF-16 unit a colour pair, marks the hits, and cuts
 * the text in front of the first hit and at its end to fit the cell. The delegate then draws runs
 * of equal colours. The search used for marking is rebuilt from the EnvData search settings
 * whenever they change.
 */
#include "FindExGrid.h"

#include "Envdata.h"
#include "Userfunc_search.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace {

// One character, so cuts that replace text by it shift the colour vectors by a known amount.
const QString Ellipsis = QStringLiteral("…");

/** Recolours the code units [from, from + length). */
void Paint(std::vector<TColor>& fg, std::vector<TColor>& bg, qsizetype from, qsizetype length, TColor f, TColor b)
{
    // The range is clamped to [0, size); parts before the start or past the end are skipped.
    const auto end = std::min<qsizetype>(from + length, static_cast<qsizetype>(fg.size()));
    for (qsizetype i = std::max<qsizetype>(from, 0); i < end; ++i) {
        fg[static_cast<size_t>(i)] = f;
        bg[static_cast<size_t>(i)] = b;
    }
}

/** The longest prefix length n (whole characters) whose text plus "…" fits; 0 when none does. */
qsizetype FittingPrefix(const QString& text, int available, const std::function<int(const QString&)>& width)
{
    // A binary search on the prefix length, assuming wider text never measures narrower. Mid
    // rounds up so the loop always ends. If "abc…" fits and "abcd…" does not, the result is 3.
    qsizetype lo = 0, hi = text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (width(text.left(mid) + Ellipsis) <= available) lo = mid;
        else hi = mid - 1;
    }
    // Never end between the halves of a surrogate pair.
    if (lo > 0 && lo < text.size() && text[lo].isLowSurrogate()) --lo;
    return lo;
}

} // namespace

TResultCellPaint LayoutResultText(const QString& text, const TTextSearch* search, TColor cellFG, TColor cellBG,
                                  int available, const std::function<int(const QString&)>& width)
{
    TResultCellPaint out;
    out.Text = text;
    // One colour entry per UTF-16 code unit, so hit indices address the vectors directly.
    out.FG.assign(static_cast<size_t>(text.size()), cellFG);
    out.BG.assign(static_cast<size_t>(text.size()), cellBG);
    // With no search, or one whose pattern does not compile, nothing is marked and no leading cut
    // happens.
    const QList<TRegexMatch> hits = search ? search->HitRanges(text) : QList<TRegexMatch>();
    for (const TRegexMatch& m : hits) {
        // Pattern hits invert the cell's colours; plain hits take the selected-fragment colours.
        if (search->IsRegex()) Paint(out.FG, out.BG, m.Index, m.Length, cellBG, cellFG);
        else Paint(out.FG, out.BG, m.Index, m.Length, EnvData->SelFrgBG, EnvData->SelFrgFG);
    }

    // The first hit: the smallest start, the last found among equal starts.
    const TRegexMatch* first = nullptr;
    for (const TRegexMatch& m : hits)
        if (!first || m.Index <= first->Index) first = &m;

    // Leading cut, in the 1-based positions of the rule: k counts back from the hit's start.
    if (first && first->Index >= 4) {
        // The cut is tried only when the text up to one unit past the hit does not fit.
        const qsizetype start = first->Index;
        const qsizetype end = start + first->Length;
        if (width(text.left(end + 1)) > available) {
            const int half = available / 2;
            // Room is what half the cell leaves after the hit, never below 0, plus the other half
            // minus the width of "… ". Example with 10-pixel characters, "… " 15 wide, a 100-pixel
            // cell and a 3-character hit at index 20: room = 20 + 35 = 55.
            int room = std::max(0, half - width(text.mid(start, first->Length)));
            room += half - width(Ellipsis + QLatin1Char(' '));
            int sum = 0;
            // Sums widths backwards from the hit's first character. In the example the sum first
            // reaches 55 at k = 16, so units 0–15 are dropped and four characters stay before the
            // hit. The loop stops at k = 6, so a cut always drops at least six units; with the hit
            // at index 4 it never runs.
            for (qsizetype k = start + 1; k > 5; --k) {
                sum += width(text.mid(k - 1, 1));
                if (sum < room) continue;
                // Characters 1..k give way to "…", which takes the colours of character k.
                qsizetype keep = k;
                // When the cut would split a surrogate pair, the low half is dropped too.
                if (keep < text.size() && text[keep].isLowSurrogate()) ++keep;
                out.Text = Ellipsis + text.mid(keep);
                // Dropping keep - 1 entries leaves the entry of the last dropped unit first, as
                // the colour of the leading "…".
                out.FG.erase(out.FG.begin(), out.FG.begin() + (keep - 1));
                out.BG.erase(out.BG.begin(), out.BG.begin() + (keep - 1));
                break;
            }
        }
    }

    // Trailing cut.
    if (width(out.Text) > available) {
        // The trailing cut also applies to text already cut in front. n may be 0, leaving "…"
        // alone.
        const qsizetype n = FittingPrefix(out.Text, available, width);
        out.Text = out.Text.left(n) + Ellipsis;
        // "…" shows the colours of the first character it stands for.
        out.FG.resize(static_cast<size_t>(n + 1));
        out.BG.resize(static_cast<size_t>(n + 1));
    }
    return out;
}

int TResultModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    // An empty list still shows one blank row; CellText returns empty for rows past the stored
    // results.
    return std::max(1, ShownCount());
}

int TResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 8; }

QString TResultModel::CellText(int row, int column) const
{
    if (row < 0 || row >= mRows.size()) return QString();
    if (column == 0) return mFileTexts.at(row);
    // Column 0 uses the file text stored at fill time; the other columns are formatted on each
    // request.
    return ResultCellText(mRows.at(row), column, QString());
}

QVariant TResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return CellText(index.row(), index.column());
}

QVariant TResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The header string holds the column titles separated by '|'; a section past its parts has no
    // title.
    const QStringList header = QString::fromUtf16(ResultGridHeader).split(QLatin1Char('|'));
    return section >= 0 && section < header.size() ? QVariant(header.at(section)) : QVariant();
}

void TResultModel::Fill(const TQFragList& results, const QString& folder)
{
    beginResetModel();
    mRows.clear();
    mFileTexts.clear();
    mRows.reserve(results.Count());
    mFileTexts.reserve(results.Count());
    for (const TQFrag* r : results.List()) {
        mRows.append(*r);
        // The file text is made relative to folder once per row here, not at each paint.
        mFileTexts.append(ResultFileText(*r, folder));
    }
    endResetModel();
}

void TResultModel::SetRow(int index, const TQFrag& result, const QString& folder)
{
    // An index outside the stored rows is ignored; otherwise all eight cells of that row are
    // repainted.
    if (index < 0 || index >= mRows.size()) return;
    mRows[index] = result;
    mFileTexts[index] = ResultFileText(result, folder);
    emit dataChanged(this->index(index, 0), this->index(index, 7));
}

void TResultModel::Reset()
{
    beginResetModel();
    mRows.clear();
    mFileTexts.clear();
    endResetModel();
}

const TTextSearch* TResultDelegate::CurrentSearch() const
{
    // The key joins the four search switches and the text, with a tab between switches and text.
    // The search is rebuilt only when one of them changes, so painting many cells reuses one
    // compiled search.
    const QString key = QStringLiteral("%1%2%3%4\t").arg(EnvData->SearchRegex).arg(EnvData->SearchAll)
                            .arg(EnvData->SearchNegate).arg(EnvData->SearchCase) + EnvData->SearchText;
    if (!mSearch || key != mSearchKey) {
        mSearch = std::make_shared<TTextSearch>(TTextSearch::FromSettings(EnvData->SearchText));
        mSearchKey = key;
    }
    // A pattern of another search that does not compile highlights nothing.
    return mSearch->IsValid() ? mSearch.get() : nullptr;
}

void TResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data().toString();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette& palette = option.palette;
    // Selected cells use the palette's highlight colours, and hits are marked against those
    // colours too.
    const TColor cellFG = selected ? FromQColor(palette.color(QPalette::HighlightedText)) : EnvData->FindExListFG;
    const TColor cellBG = selected ? FromQColor(palette.color(QPalette::Highlight)) : EnvData->FindExListBG;
    const QRect cell = option.rect;
    painter->save();
    painter->setClipRect(cell);
    painter->fillRect(cell, ToQColor(cellBG));
    const QFont font = EnvData->Fonts[fnFindEx].ToQFont();
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const int x = cell.left() + 4;
    const int y = cell.top() + (cell.height() - metrics.height()) / 2;
    // Every column but 3 is drawn as one plain text, clipped to the cell, with no cutting or
    // ellipsis.
    if (index.column() != 3) {
        painter->setPen(ToQColor(cellFG));
        painter->drawText(QPoint(x, y + metrics.ascent()), text);
        painter->restore();
        return;
    }
    // The space available runs from the 4-pixel indent to the cell's right edge inclusive.
    const TResultCellPaint layout = LayoutResultText(text, CurrentSearch(), cellFG, cellBG, cell.right() + 1 - x,
                                                     [&metrics](const QString& t) { return metrics.horizontalAdvance(t); });
    // Runs of one colour pair are drawn together: the same look as character by character.
    int left = x;
    qsizetype i = 0;
    const qsizetype n = layout.Text.size();
    while (i < n) {
        qsizetype j = i + 1;
        while (j < n && layout.FG[static_cast<size_t>(j)] == layout.FG[static_cast<size_t>(i)] &&
               layout.BG[static_cast<size_t>(j)] == layout.BG[static_cast<size_t>(i)])
            ++j;
        const QString run = layout.Text.mid(i, j - i);
        const int w = metrics.horizontalAdvance(run);
        painter->fillRect(QRect(left, y, w, metrics.height()), ToQColor(layout.BG[static_cast<size_t>(i)]));
        painter->setPen(ToQColor(layout.FG[static_cast<size_t>(i)]));
        painter->drawText(QPoint(left, y + metrics.ascent()), run);
        left += w;
        i = j;
    }
    painter->restore();
}

QSize TResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The row height is fixed to the list font's height plus 2, whatever the base hint says.
    size.setHeight(QFontMetrics(EnvData->Fonts[fnFindEx].ToQFont()).height() + 2);
    return size;
}
