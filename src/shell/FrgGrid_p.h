#pragma once

// Parts of the fragment list window shared by its files: the grid control and its cell painter.

#include <QHash>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableWidget>

class TFragGrid;
class TFragment;
class TFragSet;

/**
 * The grid of the fragment list. While it paints, it holds an index from fragment ID to the
 * active document's fragments, built at the start of each paint and dropped at its end, so no
 * fragment pointer outlives the paint that used it.
 */
class TFragGridView : public QTableWidget {
    Q_OBJECT
public:
    TFragGridView(TFragGrid& owner, QWidget* parent);
    /** During a paint: the fragment a row shows, or null. */
    TFragment* PaintedFragment(int row) const;
    /** During a paint: the document listed, or null. */
    TFragSet* PaintedDoc() const { return mDoc; }
    /** The line height of the rows (the default section size). */
    int RowHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TFragGrid& mOwner;
    TFragSet* mDoc = nullptr;
    QHash<int, TFragment*> mIndex;
};

/** Paints every cell of the grid by the fragment it shows (colours by kind and selection, marks, frames). */
class TFragCellPainter : public QStyledItemDelegate {
public:
    TFragCellPainter(TFragGridView& grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TFragGridView& mGrid;
};
