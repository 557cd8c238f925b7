#pragma once

#include "TFont.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>

class QStackedWidget;
class TOptionDlg;

// The widgets of the options dialog that Qt has no ready equivalent for.

/** The label of a labelled edit: a control of its own class, so the settings search passes it by. */
class TBoundLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

/**
 * An edit with its own caption label (the caption is the label's text). The label is a separate
 * control that the caller places beside or above the edit.
 */
class TLabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    TLabeledEdit(const QString& caption, QWidget* parent = nullptr);
    /** Not owned here: a widget of the same container, parented by the layout that holds it. */
    TBoundLabel* EditLabel;
};

/**
 * Tabs in rows of fixed width above a stack of pages, each tab painted by the owner's rule
 * (tabs of pages with a search hit are filled with the highlight colour).
 */
class TPageControl : public QWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    /** Adds a page with its tab caption; the page becomes a child of the stack. */
    void AddPage(QWidget* page, const QString& caption);
    int PageCount() const { return mCaptions.size(); }
    QWidget* Page(int index) const;
    QString Caption(int index) const { return mCaptions.value(index); }
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    /** The search mark of a page (its Tag): non-zero paints the tab highlighted. */
    int Tag(int index) const { return mTags.value(index); }
    void SetTag(int index, int tag);
    /** The fill of highlighted tabs. */
    QColor MarkColor;

    /** Called after the active page changed (by a click or SetActivePageIndex). */
    std::function<void()> OnChange;

    /** The tab rectangle of a page in this widget's coordinates. */
    QRect TabRect(int index) const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int TabsPerRow() const;
    int TabRows() const;
    int TabHeight() const;
    void PlaceStack();

    QStackedWidget* mStack;
    QStringList mCaptions;
    QList<int> mTags;
};

/** The drawn part of the design preview: samples, frame, symbol and relation lines. */
class TSampleArea : public QWidget {
    Q_OBJECT
public:
    explicit TSampleArea(TOptionDlg* dialog);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TOptionDlg* mDialog;
};

/** The group list of the design preview: rows drawn as the group list draws them. */
class TGroupSampleList : public QListWidget {
    Q_OBJECT
public:
    explicit TGroupSampleList(TOptionDlg* dialog);
    /** Row height of every row (fixed rows). */
    int RowHeight = 16;
    void ApplyRowHeight(int height);

private:
    TOptionDlg* mDialog;
};

/** Paints one row of the group list sample. */
class TGroupSampleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TGroupSampleDelegate(TOptionDlg* dialog, TGroupSampleList* list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TOptionDlg* mDialog;
    TGroupSampleList* mList;
};

/** The status bar of the design preview: two panels in the status bar font. */
class TSampleStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TSampleStatusBar(TOptionDlg* dialog);
    /** Client height: the text height of "断片" in the font plus 4. */
    void ApplyFont(const TFont& font);
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TOptionDlg* mDialog;
};

/** Rows of the colour list: swatch (or "無効") and caption. */
class TColorItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TColorItemDelegate(TOptionDlg* dialog);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TOptionDlg* mDialog;
};

/** Rows of the font list: caption, point size and the face name in its own typeface. */
class TFontItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TFontItemDelegate(TOptionDlg* dialog);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TOptionDlg* mDialog;
};

/** Rows of the shortcut list: image, name and shortcut in columns, a line above each new category. */
class TShortCutDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TShortCutDelegate(TOptionDlg* dialog);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TOptionDlg* mDialog;
};

/** The item data role that holds a shortcut row's category flag. */
inline constexpr int NewCategoryRole = Qt::UserRole + 1;
