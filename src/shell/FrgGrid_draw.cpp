// The fragment list's cells: their texts and how each is painted.
#include "FrgGrid.h"

#include "Envdata.h"
#include "FrgGrid_p.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Grpinfs.h"
#include "TDateTime.h"
#include "grpframe.h"

#include <QPainter>

namespace {

/** A colour to paint with; none (a transparent background) shows as the window colour. */
QColor ShownColor(TColor c) { return ToQColor(c == clNone ? clWindow : c); }

// The text and background colours CellColors picks for one cell. Either may be clNone; ShownColor
// paints that as the window colour.
struct TCellColors {
    TColor Text;
    TColor Back;
};

// Columns 3 and up (stamps, link, ID) use plain window colours, or the selection colours when the
// fragment is selected. Columns 0 to 2 depend on the kind. A symbol keeps a sheet background even
// when selected, and only its text takes the selection colour. An image uses the environment's
// default fragment colours. Every other kind uses its own FG and BG.
TCellColors CellColors(const TFragment& f, const TFragSet& doc, int column)
{
    const TEnvData& env = *EnvData;
    const bool sel = f.Selected;
    if (column >= 3) return {sel ? env.SelFrgFG : clWindowText, sel ? env.SelFrgBG : clWindow};
    switch (f.Kind) {
    case fkSymbol: return {sel ? env.SelFrgFG : f.FG, OwnOrSetting(doc.ColBackground, env.Background)};
    case fkImage: return {sel ? env.SelFrgFG : env.DefFrgFG, sel ? env.SelFrgBG : env.DefFrgBG};
    default: return {sel ? env.SelFrgFG : f.FG, sel ? env.SelFrgBG : f.BG};
    }
}

/** The raised inner edge of a name plate's box over its first three cells: the sides of this cell. */
void DrawPlateEdge(QPainter& p, const QRect& r, int column)
{
    // The top edge is light and the bottom edge dark in every cell. Only column 0 adds the light
    // left side and only column 2 the dark right side, so columns 0 to 2 together read as one
    // raised box.
    const QColor light = ToQColor(clBtnHighlight), dark = ToQColor(clBtnShadow);
    const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    p.setPen(light);
    p.drawLine(l, t, rt, t);
    if (column == 0) p.drawLine(l, t, l, b);
    p.setPen(dark);
    p.drawLine(l, b, rt, b);
    if (column == 2) p.drawLine(rt, t, rt, b);
}

} // namespace

// Column 0 joins the group numbers with commas, up to the first -1. Group 0 shows as a fixed
// caption. For example, Groups {3, 0, 7, -1, …} gives "3,", the caption, then ",7". Groups[0] is
// read before the size check, so Groups must hold at least one entry.
QString FragCellText(const TFragment& f, int column)
{
    switch (column) {
    case 0: {
        QString text;
        // A fragment whose first slot is -1 belongs to no group list entry and shows nothing.
        if (f.Groups[0] == -1) return text;
        for (size_t k = 0; k < f.Groups.size() && f.Groups[k] != -1; ++k) {
            if (k > 0) text += u',';
            text += f.Groups[k] == 0 ? QStringLiteral("無所属") : QString::number(f.Groups[k]);
        }
        return text;
    }
    case 1:
        switch (f.Kind) {
        case fkPlate: return QStringLiteral("表札");
        case fkSymbol: return QStringLiteral("標識");
        case fkImage: return QStringLiteral("画像");
        // A plain fragment with a link gets the caption with the arrow mark, so linked fragments
        // stand out in the kind column.
        default: return f.LK.isEmpty() ? QStringLiteral("断片") : QStringLiteral("断片→");
        }
    case 2: return f.TX;
    case 3: return FormatShortStamp(f.CT);
    case 4: return FormatShortStamp(f.MT);
    case 5: return f.LK;
    case 6: return QString::number(f.ID);
    // Columns past 6 have no text.
    default: return QString();
    }
}

TFragGridView::TFragGridView(TFragGrid& owner, QWidget* parent) : QTableWidget(parent), mOwner(owner)
{
    setObjectName(QStringLiteral("FrgLstGrid"));
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The fragments' own selected flags are painted; the grid keeps only a current row.
    setSelectionMode(QAbstractItemView::NoSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    // The delegate's QObject parent is the grid, so it is deleted with the grid.
    setItemDelegate(new TFragCellPainter(*this));
}

// The painter centres text by this row height rather than by the cell rectangle.
int TFragGridView::RowHeight() const { return verticalHeader()->defaultSectionSize(); }

// Maps a row to a fragment ID through the owner's row list, then to a pointer through the index
// built in paintEvent. Outside a paint mDoc is null, so this returns null. A fragment that
// IsFragListed rejects is also null.
TFragment* TFragGridView::PaintedFragment(int row) const
{
    const QList<int>& ids = mOwner.RowIds();
    if (!mDoc || row < 0 || row >= ids.size()) return nullptr;
    TFragment* f = mIndex.value(ids[row]);
    return IsFragListed(f) ? f : nullptr;
}

void TFragGridView::paintEvent(QPaintEvent* event)
{
    // mDoc and mIndex must be set before the base paint, because the delegate's paint calls
    // PaintedFragment and PaintedDoc from inside it.
    mDoc = mOwner.ListedDoc();
    if (mDoc) mIndex = mDoc->Frags->IdIndex();
    QTableWidget::paintEvent(event);
    // Cleared after the paint so that no fragment pointer is kept between paints.
    mIndex.clear();
    mDoc = nullptr;
}

TFragCellPainter::TFragCellPainter(TFragGridView& grid) : QStyledItemDelegate(&grid), mGrid(grid) {}

void TFragCellPainter::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect R = option.rect;
    const int column = index.column();
    const TFragment* f = mGrid.PaintedFragment(index.row());
    const TFragSet* doc = mGrid.PaintedDoc();
    painter->save();
    // A row with no fragment, no document or no environment is filled with the workspace colour
    // and nothing else. The restore matches the save above.
    if (!f || !doc || !EnvData) {
        painter->fillRect(R, ToQColor(clAppWorkSpace));
        painter->restore();
        return;
    }
    const TCellColors colors = CellColors(*f, *doc, column);
    painter->fillRect(R, ShownColor(colors.Back));

    QFont font = option.font;
    // Plates are bold in the group column and the text column only.
    font.setBold(f->Kind == fkPlate && (column == 0 || column == 2));
    painter->setFont(font);
    const QFontMetrics metrics(font);
    // Column 0 text starts 18 px in, which leaves the 12 px mark area (6 px group stripe plus 6 px
    // selection mark) and a gap. Other columns start 4 px in.
    const int x = R.left() + (column == 0 ? 18 : 4);
    // Baseline for vertical centring. For example, with a row height of 20, a font height of 14
    // and an ascent of 11, y = top + 3 + 11.
    const int y = R.top() + (mGrid.RowHeight() - metrics.height()) / 2 + metrics.ascent();
    painter->setClipRect(R);
    painter->setPen(ShownColor(colors.Text));
    painter->drawText(x, y, FragCellText(*f, column));

    if (column == 0) {
        int markLeft = R.left();
        const int g = f->Groups[0];
        // A stripe in the frame colour of the fragment's first group is drawn only for a real
        // group number above 0.
        if (g > 0 && IsGroupNo(g)) {
            const TGrpInf& slot = doc->GrpInfs->Slots[size_t(g)];
            const TColor pen = slot.Frame ? slot.Frame->Pen.Color : doc->GrpInfs->FrameColor(g);
            painter->fillRect(QRect(markLeft, R.top(), 6, R.height()), ToQColor(pen));
            markLeft += 6;
        }
        // A selected fragment keeps a mark of its own background up to left + 12. That mark is 6
        // px wide after a group stripe and 12 px without one.
        if (f->Selected && markLeft < R.left() + 12)
            painter->fillRect(QRect(markLeft, R.top(), R.left() + 12 - markLeft, R.height()), ShownColor(f->BG));
    }
    if (f->Kind == fkPlate && column <= 2) DrawPlateEdge(*painter, R, column);
    // The focused fragment gets a frame in the environment's select-rectangle colour in the text
    // column, inset so that it stays inside the cell.
    if (column == 2 && f->Focused) {
        painter->setPen(ToQColor(EnvData->SelectRect));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(R.adjusted(1, 1, -2, -2));
    }
    painter->restore();
}
