// The options dialog's own widgets: labelled edit, page control with owner-drawn tabs in rows,
// and the drawn parts of the design preview and of the lists.
#include "OptDlg_widgets.h"

#include "OptDlg.h"
#include "TCanvas.h"
#include "Userfunc_draw.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// Tabs have this fixed width in pixels. Tabs per row, tab positions and the minimum width are all
// derived from it.
constexpr int TabWidth = 120;

// Shorthand for converting a TColor to a QColor when a QPainter is used.
QColor Qc(TColor c) { return ToQColor(c); }

/** Starts an owner-drawn list row: painter saved, row filled (highlighted when selected), text colour and font set. */
void BeginListRow(QPainter* painter, const QStyleOptionViewItem& option)
{
    // The save here must be matched by a painter->restore in the caller. Every delegate that uses
    // it ends its paint that way.
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
}

} // namespace

TLabeledEdit::TLabeledEdit(const QString& caption, QWidget* parent)
    : QLineEdit(parent), EditLabel(new TBoundLabel(caption, parent))
{
    // The label is created with the edit's parent. As its buddy, the edit receives focus when the
    // label's mnemonic is used.
    EditLabel->setBuddy(this);
}

// ---- Page control ----

TPageControl::TPageControl(QWidget* parent) : QWidget(parent), mStack(new QStackedWidget(this))
{
    // The default mark fill is pure yellow; owners can assign another colour.
    MarkColor = QColor(255, 255, 0);
    mStack->setFrameShape(QFrame::StyledPanel);
    // The control takes no keyboard focus; tabs change only by mouse or through
    // SetActivePageIndex.
    setFocusPolicy(Qt::NoFocus);
}

// Captions and tags are kept parallel to the stack's widget indices. PlaceStack runs because a new
// page may open another tab row.
void TPageControl::AddPage(QWidget* page, const QString& caption)
{
    mStack->addWidget(page);
    mCaptions.append(caption);
    mTags.append(0);
    PlaceStack();
    update();
}

QWidget* TPageControl::Page(int index) const { return mStack->widget(index); }
int TPageControl::ActivePageIndex() const { return mStack->currentIndex(); }

void TPageControl::SetActivePageIndex(int index)
{
    // Indices out of range and the current index are ignored, so OnChange fires only on a real
    // change.
    if (index < 0 || index >= PageCount() || index == mStack->currentIndex()) return;
    mStack->setCurrentIndex(index);
    update();
    if (OnChange) OnChange();
}

void TPageControl::SetTag(int index, int tag)
{
    if (index < 0 || index >= mTags.size()) return;
    // No repaint is done here; a new mark shows at the next paint of the control.
    mTags[index] = tag;
}

// Integer division gives, for example, 4 tabs on a 500-pixel-wide control. Below 120 pixels there
// is still 1 tab per row.
int TPageControl::TabsPerRow() const { return std::max(1, width() / TabWidth); }
// Rounded-up division: 9 pages at 4 per row give 3 rows. With no pages, one row is still reserved.
int TPageControl::TabRows() const { return PageCount() == 0 ? 1 : (PageCount() + TabsPerRow() - 1) / TabsPerRow(); }
// The 10 extra pixels leave 5 above the text, where paintEvent puts the baseline.
int TPageControl::TabHeight() const { return fontMetrics().height() + 10; }

QRect TPageControl::TabRect(int index) const
{
    // Rows fill from the top; the active tab's row is not moved, so the tabs stay where the user found them.
    const int row = index / TabsPerRow();
    const int col = index % TabsPerRow();
    // Tab positions depend only on the index. With 4 per row, index 5 is row 1, column 1, at x 120
    // and y one tab height.
    return QRect(col * TabWidth, row * TabHeight(), TabWidth, TabHeight());
}

QSize TPageControl::minimumSizeHint() const
{
    const QSize page = mStack->minimumSizeHint();
    // At least three tabs wide and two tab rows high above the page's own minimum.
    return QSize(std::max(page.width(), TabWidth * 3), page.height() + 2 * TabHeight());
}

// The stack fills everything below the last tab row, so it has to be placed again whenever the row
// count changes.
void TPageControl::PlaceStack() { mStack->setGeometry(0, TabRows() * TabHeight(), width(), height() - TabRows() * TabHeight()); }

// The width decides the tabs per row, and so the number of rows above the stack.
void TPageControl::resizeEvent(QResizeEvent*) { PlaceStack(); }

void TPageControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    for (int i = 0; i < PageCount(); ++i) {
        const QRect r = TabRect(i);
        const bool active = i == ActivePageIndex();
        // mTags.value gives 0 outside the list, so a page without a tag gets the normal button
        // fill.
        painter.fillRect(r, mTags.value(i) != 0 ? MarkColor : pal.color(QPalette::Button));
        painter.setPen(pal.color(QPalette::Mid));
        // An outline inset by one pixel right and bottom stays inside the tab. The active tab's
        // outline reaches one pixel lower.
        painter.drawRect(r.adjusted(0, 0, -1, active ? 0 : -1));
        if (active) {
            painter.setPen(pal.color(QPalette::Highlight));
            // A highlight-coloured line just inside the top edge marks the active tab, in addition
            // to its bold caption.
            painter.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
        }
        painter.setPen(pal.color(QPalette::WindowText));
        QFont font = painter.font();
        font.setBold(active);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        // Centred by the caption's advance: a 60-pixel caption starts 30 pixels into the tab. A
        // caption wider than 120 starts left of the tab.
        const int x = r.left() + (r.width() - metrics.horizontalAdvance(mCaptions[i])) / 2;
        // The baseline is 5 pixels below the tab's top plus the font ascent, matching the padding
        // in TabHeight.
        painter.drawText(x, r.top() + 5 + metrics.ascent(), mCaptions[i]);
    }
}

void TPageControl::mousePressEvent(QMouseEvent* event)
{
    // Tabs do not overlap, so at most one of them contains the point; presses outside every tab do
    // nothing.
    for (int i = 0; i < PageCount(); ++i)
        if (TabRect(i).contains(event->position().toPoint())) SetActivePageIndex(i);
}

// ---- Design preview ----

TSampleArea::TSampleArea(TOptionDlg* dialog) : QWidget(dialog), mDialog(dialog) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TSampleArea::paintEvent(QPaintEvent*)
{
    TOptionDlg& d = *mDialog;
    // Everything is drawn into an off-screen image first. It covers the whole widget, which is why
    // the widget paints opaquely.
    QImage buffer(size(), QImage::Format_RGB32);
    {
        TCanvas canvas(&buffer, TCanvasTarget::Image);
        canvas.Brush.Color = d.SamplePanelColor;
        canvas.FillRect(TRect(0, 0, width(), height()));

        // The group frame: a rounded rectangle without fill.
        const TRect& f = d.GrpFrmShapeBounds;
        // The frame uses the dialog's pen with a clear brush, so only the outline is drawn.
        canvas.Pen = d.GrpFrmShapePen;
        canvas.Brush.Style = TBrushStyle::bsClear;
        const int w = d.GrpFrmShapePen.Width;
        // The corner size is a quarter of the shorter side; a 200 by 80 frame gives 20.
        const int round = std::min(f.Width(), f.Height()) / 4;
        // Inset by half the pen width so that the stroke stays inside the bounds: a width of 3
        // moves the left edge by 1 and the right edge by 1.
        canvas.RoundRect(f.Left + w / 2, f.Top + w / 2, f.Right - (w - 1) / 2, f.Bottom - (w - 1) / 2, round, round);
        canvas.Brush.Style = TBrushStyle::bsSolid;

        // Each sample is rendered by the dialog with its caption and drawn at the top-left corner
        // of its own bounds.
        for (const auto& [image, caption] : {std::pair{&d.NrmFrgImage, QStringLiteral("断片")},
                                             std::pair{&d.SelFrgImage, QStringLiteral("選択中")},
                                             std::pair{&d.PlateImage, QStringLiteral("表札")}})
            canvas.Draw(image->Bounds.Left, image->Bounds.Top, d.RenderSampleImage(*image, caption));

        // The symbol on the panel's background.
        canvas.Font = d.SymLabelFont;
        // A clear brush draws the symbol without a box behind it.
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.TextOut(d.SymLabelBounds.Left, d.SymLabelBounds.Top, QStringLiteral("▼"));

        // The two relation lines, each in its own paint box.
        for (const auto& [line, box, color] : {std::tuple{&d.GLineSample, d.GLinePBoxBounds, d.WColor.GroupLine},
                                               std::tuple{&d.FLineSample, d.FLinePBoxBounds, d.WColor.FragLine}}) {
            // Each line is drawn into a transparent image of its box size at offset 0, so its
            // coordinates are box-local and nothing spills outside the box.
            QImage boxImage(box.Width(), box.Height(), QImage::Format_ARGB32_Premultiplied);
            boxImage.fill(Qt::transparent);
            {
                TCanvas boxCanvas(&boxImage, TCanvasTarget::Image);
                boxCanvas.Font = d.WFont.LineLabel;
                boxCanvas.Brush.Style = TBrushStyle::bsClear;
                line->Draw(&boxCanvas, 0, color, d.WColor.LineLabel, false, false);
            }
            canvas.Draw(box.Left, box.Top, boxImage);
        }
        // The brush is returned to solid after the transparent text and line drawing.
        canvas.Brush.Style = TBrushStyle::bsSolid;
    }
    // The canvas is gone by the time the buffer is shown, because its inner scope has closed.
    QPainter painter(this);
    painter.drawImage(0, 0, buffer);
    // The lowered bevel of the panel.
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = rect();
    // A 2-pixel sunken frame is drawn by the current style over the image's edge.
    frame.lineWidth = 2;
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
}

void TSampleArea::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    TOptionDlg& d = *mDialog;
    // The symbol and the two paint boxes are controls of their own; the samples and the frame
    // are disabled, so clicks on them reach the panel.
    if (d.SymLabelBounds.Contains(TPoint(p.x(), p.y()))) {
        // The tests run in order: symbol, group line box, fragment line box, then the panel. A
        // point that lies in two areas goes to the first.
        d.SymLabelClick();
    } else if (d.GLinePBoxBounds.Contains(TPoint(p.x(), p.y()))) {
        // Box coordinates are passed relative to the box's top-left corner, matching the box-local
        // drawing in paintEvent.
        d.GLinePBoxMouseDown(p.x() - d.GLinePBoxBounds.Left, p.y() - d.GLinePBoxBounds.Top);
    } else if (d.FLinePBoxBounds.Contains(TPoint(p.x(), p.y()))) {
        d.FLinePBoxMouseDown(p.x() - d.FLinePBoxBounds.Left, p.y() - d.FLinePBoxBounds.Top);
    } else {
        d.SamplePanelMouseDown(p.x(), p.y());
    }
}

TGroupSampleList::TGroupSampleList(TOptionDlg* dialog) : QListWidget(dialog), mDialog(dialog)
{
    // The sample list takes no focus, so it never shows a focus frame.
    setFocusPolicy(Qt::NoFocus);
    setUniformItemSizes(true);
    // The delegate reads RowHeight from this list through its own pointer.
    setItemDelegate(new TGroupSampleDelegate(dialog, this));
}

void TGroupSampleList::ApplyRowHeight(int height)
{
    // Heights below 1 become 1, so a row never collapses to nothing.
    RowHeight = std::max(1, height);
    // The delegate's size changed for every row: have the view measure them again.
    doItemsLayout();
    viewport()->update();
}

TGroupSampleDelegate::TGroupSampleDelegate(TOptionDlg* dialog, TGroupSampleList* list)
    : QStyledItemDelegate(list), mDialog(dialog), mList(list)
{
}

QSize TGroupSampleDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Every row gets the list's RowHeight regardless of its index or style. The width of 100 is
    // only a hint.
    return QSize(100, mList->RowHeight);
}

void TGroupSampleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TOptionDlg& d = *mDialog;
    const QRect r = option.rect;
    const int row = index.row();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    const QColor back = Qc(d.GrpListColor);
    painter->save();
    painter->fillRect(r, back);

    const QFont font = d.GrpListFont.ToQFont();
    // The checkbox side is 14 when the magnitude of the font height exceeds 13, and 12 otherwise.
    const int s = std::abs(d.GrpListFont.Height()) > 13 ? 14 : 12;
    // Centred in the row: a 12-pixel box in a 16-pixel row starts 2 pixels below the top.
    const QRect box(r.left() + 2, r.top() + (r.height() - s) / 2, s, s);
    // The first two rows are shown as checked, with a style checkbox. Later rows get a plain box
    // in the list colour and the off text colour.
    if (row <= 1) {
        QStyleOptionButton check;
        check.rect = box;
        check.state = QStyle::State_Enabled | QStyle::State_On;
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, mList);
    } else {
        painter->setPen(pal.color(QPalette::Dark));
        painter->setBrush(back);
        painter->drawRect(box.adjusted(0, 0, -1, -1));
    }

    QColor textBack = back;
    QColor textColor = row <= 1 ? Qc(d.GrpListFont.Color) : Qc(d.WColor.GroupListOFF);
    // Selection recolours only the text area, so the checkbox part keeps the list background.
    if (selected) {
        textBack = pal.color(QPalette::Highlight);
        textColor = pal.color(QPalette::HighlightedText);
    }
    const int textLeft = r.left() + s + 4;
    painter->fillRect(QRect(textLeft, r.top(), r.right() - textLeft + 1, r.height()), textBack);
    painter->setFont(font);
    painter->setPen(textColor);
    // The caption starts 14 pixels past textLeft, leaving room for the two 6-pixel colour chips of
    // the checked rows.
    painter->drawText(textLeft + 14, r.top() + QFontMetrics(font).ascent(), index.data().toString());
    if (row <= 1) {
        // Colour chips: the group frame colour and the name plate background.
        painter->fillRect(QRect(textLeft, r.top() + 1, 6, r.height() - 2), Qc(d.GrpFrmShapePen.Color));
        painter->fillRect(QRect(textLeft + 6, r.top() + 1, 6, r.height() - 2), Qc(d.PlateImage.Brush.Color));
    }
    painter->restore();
}

TSampleStatusBar::TSampleStatusBar(TOptionDlg* dialog) : QWidget(dialog), mDialog(dialog) {}

void TSampleStatusBar::ApplyFont(const TFont& font)
{
    setFont(font.ToQFont());
    // The text height of the sample word plus 4, plus 2 more for the one-pixel margins above and
    // below the panels drawn in paintEvent.
    setFixedHeight(QFontMetrics(font.ToQFont()).boundingRect(QStringLiteral("断片")).height() + 4 + 2);
    update();
}

void TSampleStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Window));
    // The text is drawn in the dialog's StatusBarFont as it stands at paint time.
    painter.setFont(mDialog->StatusBarFont.ToQFont());
    const QFontMetrics metrics(painter.font());
    const char16_t* texts[] = {u"1/1", u"断片数=   2"};
    int x = 0;
    for (int i = 0; i < 2; ++i) {
        // The first panel is 50 pixels wide. The second is the text's advance plus 8, but at least
        // 50: a 90-pixel text gives 98.
        const int w = i == 0 ? 50 : std::max(50, metrics.horizontalAdvance(QString::fromUtf16(texts[i])) + 8);
        // Two pixels are cut from each panel's width to leave a gap before the next one.
        const QRect panel(x, 1, w - 2, height() - 2);
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawRect(panel.adjusted(0, 0, -1, -1));
        painter.setPen(Qc(mDialog->StatusBarFont.Color));
        painter.drawText(panel.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf16(texts[i]));
        x += w;
    }
}

void TSampleStatusBar::mousePressEvent(QMouseEvent*)
{
    // Any press anywhere on the bar runs OnClick, if one is set.
    if (OnClick) OnClick();
}

// ---- List rows ----

TColorItemDelegate::TColorItemDelegate(TOptionDlg* dialog) : QStyledItemDelegate(dialog), mDialog(dialog) {}

QSize TColorItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Rows are one and a half font heights tall: a 16-pixel font gives 24.
    return QSize(200, QFontMetrics(option.font).height() * 3 / 2);
}

void TColorItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    const QFontMetrics metrics(option.font);
    // This is the top of the text, vertically centred. The baseline is this value plus the ascent.
    const int y = r.top() + (r.height() - metrics.height()) / 2;
    BeginListRow(painter, option);
    const QRect swatch(r.left(), r.top(), 30, r.height());
    const TColor color = mDialog->GetItemColor(index.row());
    painter->setFont(option.font);
    // clNone gets a button-coloured swatch with the text "無効" written over it instead of a colour.
    if (color == clNone) {
        painter->fillRect(swatch, pal.color(QPalette::Button));
        painter->setPen(pal.color(QPalette::WindowText));
        painter->drawText(r.left() + 2, y + metrics.ascent(), QStringLiteral("無効"));
    } else {
        // A colour swatch is inset by one pixel and given a mid-tone frame.
        painter->fillRect(swatch.adjusted(1, 1, -1, -1), Qc(color));
        // A frame keeps a swatch in the list's own colour visible.
        painter->setPen(pal.color(QPalette::Mid));
        painter->drawRect(swatch.adjusted(1, 1, -2, -2));
    }
    // The pen is set after the swatch, so the caption uses the text or highlighted-text colour.
    painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    painter->drawText(r.left() + 34, y + metrics.ascent(), index.data().toString());
    painter->restore();
}

TFontItemDelegate::TFontItemDelegate(TOptionDlg* dialog) : QStyledItemDelegate(dialog), mDialog(dialog) {}

void TFontItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    BeginListRow(painter, option);
    const QFontMetrics metrics(option.font);
    const int x = r.left() + 2;
    const int base = r.top() + (r.height() - metrics.height()) / 2 + metrics.ascent();
    painter->drawText(x, base, index.data().toString());
    const int item = index.row();
    // Rows beyond FontItemCount show only their caption, without a size or face name.
    if (item >= 0 && item < FontItemCount) {
        // Columns are measured in widths of 口 in the list font: the size at 8 widths, the face
        // name at 10.
        const int w = metrics.horizontalAdvance(QStringLiteral("口"));
        const TFont& holder = mDialog->FontHolder(item);
        painter->drawText(x + 8 * w, base, QString::number(holder.Size()));
        // The face name in its own typeface, at the list's size.
        QFont face = holder.ToQFont();
        // A font set in pixels reports a point size of -1, so 9 points is used then. Every row
        // keeps the list's size.
        face.setPointSizeF(option.font.pointSizeF() > 0 ? option.font.pointSizeF() : 9);
        painter->setFont(face);
        painter->drawText(x + 10 * w, base, holder.Name);
    }
    painter->restore();
}

TShortCutDelegate::TShortCutDelegate(TOptionDlg* dialog) : QStyledItemDelegate(dialog), mDialog(dialog) {}

QSize TShortCutDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const int fontHeight = QFontMetrics(option.font).height();
    // Halved first and then tripled in integer steps: a font height of 15 gives 21, and 13 gives
    // 18, which is raised to the minimum of 20.
    return QSize(200, std::max(20, 3 * (fontHeight / 2)));
}

void TShortCutDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    const QPalette& pal = option.palette;
    BeginListRow(painter, option);
    // Each row's data is expected as name, shortcut and image index, separated by tabs. With any
    // other field count only the category line can be drawn.
    const QStringList fields = index.data().toString().split(QLatin1Char('\t'));
    if (fields.size() == 3) {
        const int x = r.left() + 2;
        bool ok = false;
        const int image = fields[2].toInt(&ok);
        // The icon comes from MainKeys at the same row. It is drawn only when the third field
        // parses as a number other than -1 and the row lies within MainKeys.
        if (ok && image != -1 && index.row() < mDialog->MainKeys.size()) {
            const QIcon& icon = mDialog->MainKeys[index.row()].Image;
            // Icons are at most 16 pixels square and shrink to the row height in shorter rows.
            const int side = std::min(16, r.height());
            icon.paint(painter, QRect(x, r.top() + (r.height() - side) / 2, side, side));
        }
        const QFontMetrics metrics(option.font);
        const int base = r.top() + (r.height() - metrics.height()) / 2 + metrics.ascent();
        // The name starts 24 pixels, scaled by ScaleByDpi, after the icon's left edge.
        const int nameX = x + ScaleByDpi(24);
        // The shortcut column: 30 dialog base units right of the name; the base unit is an average
        // character of the list font, at least the 8 pixels of the classic system font.
        const int keyX = nameX + 30 * std::max(8, metrics.averageCharWidth());
        // The name is clipped 4 pixels before the shortcut column, so a long name cannot run into
        // it.
        painter->drawText(QRect(nameX, r.top(), keyX - nameX - 4, r.height()), Qt::AlignVCenter | Qt::AlignLeft, fields[0]);
        painter->drawText(keyX, base, fields[1]);
    }
    // A row flagged under NewCategoryRole gets a line along its top edge in the disabled text
    // colour.
    if (index.data(NewCategoryRole).toBool()) {
        painter->setPen(QPen(pal.color(QPalette::Disabled, QPalette::Text), 1));
        painter->drawLine(r.left() + 2, r.top(), r.right() - 2, r.top());
    }
    // This pairs with the save done in BeginListRow.
    painter->restore();
}
