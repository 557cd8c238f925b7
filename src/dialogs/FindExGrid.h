#pragma once

// The result grid of the search window: a model that shows the rows as they were filled, and
// the owner drawing whose text column highlights the hits of the last search.

#include "QFragList.h"
#include "TColor.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <vector>

class TTextSearch;

/** The text column of one result as drawn: the text after the cuts, one colour pair per UTF-16 unit. */
struct TResultCellPaint {
    QString Text;
    std::vector<TColor> FG;
    std::vector<TColor> BG;
};

/**
 * Lays out the text column of a result within available pixels (width measures a text):
 * - colours: the cell's own; the ranges of search->HitRanges swapped to the cell's brush on its
 *   font colour for a pattern, to SelFrgBG on SelFrgFG for words (search null: none);
 * - leading cut: when the text up to just past the first hit (smallest start, the last found of
 *   equal starts) is too wide and the hit starts at the fifth character or later, the text
 *   before it is replaced by "…" so that the hit stands about mid-cell;
 * - trailing cut: a text still too wide ends in "…" where it no longer fits.
 */
TResultCellPaint LayoutResultText(const QString& text, const TTextSearch* search, TColor cellFG, TColor cellBG,
                                  int available, const std::function<int(const QString&)>& width);

/**
 * The grid's rows: copies of the results as they were when the grid was filled (a row keeps its
 * texts when its result leaves the list), column 0 made with the folder of that fill. Without
 * rows the grid shows one empty row.
 */
class TResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /** Shows every result of the list, in list order. */
    void Fill(const TQFragList& results, const QString& folder);
    /** Row index shows the result again; nothing for an index past the rows. */
    void SetRow(int index, const TQFrag& result, const QString& folder);
    /** Back to one empty row. */
    void Reset();
    /** Number of results shown (0 for the empty row). */
    int ShownCount() const { return static_cast<int>(mRows.size()); }
    /** The text of a cell; empty outside the shown results. */
    QString CellText(int row, int column) const;

private:
    QList<TQFrag> mRows;     // copies of the results shown
    QStringList mFileTexts;  // column 0 of each row
};

/** Owner drawing of the grid's cells with the "FindEx" font and colours. */
class TResultDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    /** The search of the settings' last term and flags, compiled again only when they change. */
    const TTextSearch* CurrentSearch() const;
    mutable std::shared_ptr<TTextSearch> mSearch;
    mutable QString mSearchKey;
};
