// The design tab of the options dialog: the live preview drawn with the values being edited,
// choosing items by clicking the preview, and the colour, font and size pickers.
#include "OptDlg.h"

#include "Envdata.h"
#include "Guard.h"
#include "OptDlg_design.h"
#include "OptDlg_widgets.h"
#include "TCanvas.h"
#include "Userfunc_draw.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The order of these captions sets the colour item numbers. The row of ColListBox is the index
// that GetItemColor and SetItemColor take, so an entry added or moved here must also be added or
// moved in both of them.
const char16_t* const ColorCaptions[ColorItemCount] = {
    u"断片の文字(デフォルト)", u"断片の背景(デフォルト)", u"選択中断片の文字", u"選択中断片の背景",
    u"表札の文字(デフォルト)", u"表札の背景(デフォルト)", u"断片の輪郭", u"注目断片の輪郭",
    u"標識の文字(デフォルト)", u"ウィンドウの背景", u"タイトル", u"断片関係線",
    u"グループ枠", u"グループ関係線", u"関係線ラベル", u"グループリストの文字",
    u"非表示グループの文字", u"グループリストの背景", u"全体図の背景", u"全体図のエリア枠",
    u"画面分割線", u"配置グリッド", u"拡張検索リストの文字", u"拡張検索リストの背景",
    u"オプション設定の検索結果強調"};

// AddDelimitedItems splits these ten captions at "|". Their positions 0 to 9 are the indexes
// FontHolder switches on, and the last caption falls through to its default branch.
const QString FontCaptions = QStringLiteral("断片|表札|標識|関係線ラベル|タイトル|グループリスト|断片リスト|拡張検索リスト|ステータスバー|ダイアログ");
// These are six captions separated by "|", which become the SizSpComboBox rows.
const QString SizeCaptions = QStringLiteral("グループ枠の線幅|グループ枠の最大丸み|グループリストの行間|断片リストの行間|拡張検索リストの行間|断片の余白");

// Returns a copy of the font with only its colour replaced. The environment keeps font faces and
// text colours in separate fields, and this joins them into one sample font.
TFont WithColor(const TFont& font, TColor color)
{
    TFont f = font;
    f.Color = color;
    return f;
}

} // namespace

// Copies every font property from source except the colour, which target keeps. StoreDesignTab
// writes text colours to their own environment fields, so the stored fonts' colours stay as they
// were.
void AssignFontFace(TFont& target, const TFont& source)
{
    const TColor color = target.Color;
    target = source;
    target.Color = color;
}


void TOptionDlg::BuildDesignTab()
{
    QWidget* s = TabSheet1;
    auto* root = new QHBoxLayout(s);

    // SamplePanel: the drawn samples above the group list and the status bar.
    auto* panel = new QWidget(s);
    panel->setObjectName(QStringLiteral("SamplePanel"));
    // The fixed height of 396 is the total that the splitter sizes below are worked out from.
    panel->setFixedSize(249, 396);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    auto* splitter = new QSplitter(Qt::Vertical, panel);
    splitter->setHandleWidth(4);
    SamplePanel = new TSampleArea(this);
    SamplePanel->setParent(splitter);
    GrpCheckListBox = new TGroupSampleList(this);
    GrpCheckListBox->setParent(splitter);
    splitter->addWidget(SamplePanel);
    splitter->addWidget(GrpCheckListBox);
    splitter->setChildrenCollapsible(false);
    // The sample area gets 396 - 109 - 4 - 22 = 261 pixels and the group list gets 109. The 4 is
    // the handle width set above, and 22 more is held back from the panel height for the status
    // bar added underneath.
    splitter->setSizes({396 - 109 - 4 - 22, 109});
    StatusBar1 = new TSampleStatusBar(this);
    StatusBar1->setParent(panel);
    panelLayout->addWidget(splitter, 1);
    panelLayout->addWidget(StatusBar1);
    // These are fixed rows for the group list preview. Only their text comes from here; the list's
    // font and row height are applied later by UpdateGroupListRowHeight.
    for (const char16_t* item : {u" 10: グループ 1", u" 20: グループ 2", u"  7: グループ 3", u"___: グループ 4", u" 12: グループ 5",
                                 u"  5: グループ 6", u" 24: グループ 7", u"___: グループ 8", u"___: グループ 9"})
        GrpCheckListBox->addItem(QString::fromUtf16(item));
    // AlignTop keeps the fixed-size panel at the top when the tab is taller than 396.
    root->addWidget(panel, 0, Qt::AlignTop);

    // The preview's elements, in panel coordinates.
    GrpFrmShapeBounds = TRect(20, 18, 20 + 201, 18 + 153);
    // PlateImage starts as 70 by 70, but SizePlateSample resizes it from its font and margin every
    // time the tab is shown.
    PlateImage.Bounds = TRect(38, 32, 38 + 70, 32 + 70);
    NrmFrgImage.Bounds = TRect(124, 36, 124 + 70, 36 + 42);
    SelFrgImage.Bounds = TRect(84, 112, 84 + 70, 112 + 42);
    FLinePBoxBounds = TRect(119, 80, 119 + 41, 80 + 30);
    // ShowDesignTab uses this 120 by 60 box to place the group line sample's end points.
    GLinePBoxBounds = TRect(28, 174, 28 + 120, 174 + 60);
    SymLabelBounds = TRect(154, 184, 154 + 16, 184 + 16);

    auto* pickers = new QVBoxLayout;
    QGroupBox* colors = new QGroupBox(QStringLiteral("配色(&C)"), s);
    {
        auto* l = new QHBoxLayout(colors);
        ColListBox = new QListWidget(colors);
        ColListBox->setItemDelegate(new TColorItemDelegate(this));
        ColListBox->setUniformItemSizes(true);
        ColListBox->setMinimumSize(240, 200);
        // The row index here equals the colour item index used everywhere else in this tab.
        for (const char16_t* caption : ColorCaptions) ColListBox->addItem(QString::fromUtf16(caption));
        l->addWidget(ColListBox, 1);
        auto* buttons = new QVBoxLayout;
        ColButton = new QPushButton(QStringLiteral("..."), colors);
        // The button shares the action's caption. Its enabled state follows the action through the
        // connection made in ConnectDesignTab.
        DisColBtn = new QPushButton(DisableColAction->text(), colors);
        for (QPushButton* b : {ColButton, DisColBtn}) {
            b->setFixedWidth(48);
            buttons->addWidget(b);
        }
        buttons->addStretch();
        l->addLayout(buttons);
    }
    pickers->addWidget(colors, 1);
    QGroupBox* fonts = new QGroupBox(QStringLiteral("フォント(&T)"), s);
    {
        auto* l = new QHBoxLayout(fonts);
        FontComboBox = new QComboBox(fonts);
        FontComboBox->setItemDelegate(new TFontItemDelegate(this));
        FontComboBox->setMaxVisibleItems(12);
        AddDelimitedItems(FontComboBox, FontCaptions, QStringLiteral("|"));
        // No font item is selected at first, so FontButton starts disabled. TabSheet1Show
        // re-enables it once a row has been picked.
        FontComboBox->setCurrentIndex(-1);
        FontButton = new QPushButton(QStringLiteral("..."), fonts);
        FontButton->setFixedWidth(32);
        FontButton->setEnabled(false);
        l->addWidget(FontComboBox, 1);
        l->addWidget(FontButton);
    }
    pickers->addWidget(fonts);
    QGroupBox* sizes = new QGroupBox(QStringLiteral("サイズ(&S)"), s);
    {
        auto* l = new QHBoxLayout(sizes);
        SizSpComboBox = new QComboBox(sizes);
        AddDelimitedItems(SizSpComboBox, SizeCaptions, QStringLiteral("|"));
        SizSpComboBox->setCurrentIndex(-1);
        SizValComboBox = new QComboBox(sizes);
        SizValComboBox->setFixedWidth(71);
        l->addWidget(SizSpComboBox, 1);
        l->addWidget(SizValComboBox);
    }
    pickers->addWidget(sizes);
    root->addLayout(pickers, 1);
    // The connections need every widget created above, so they come last.
    ConnectDesignTab();
}

void TOptionDlg::ConnectDesignTab()
{
    // Turns a member handler into a slot that calls it through RunGuarded, so each design-tab
    // handler is wrapped the same way.
    auto guarded = [this](void (TOptionDlg::*handler)()) {
        return [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(ColButton, &QPushButton::clicked, this, guarded(&TOptionDlg::ColButtonClick));
    // The button only triggers the action, so clicking the button and using the action run a
    // single handler.
    connect(DisColBtn, &QPushButton::clicked, DisableColAction, &QAction::trigger);
    // QAction::changed is emitted when the action's enabled state changes, and the button copies
    // that state.
    connect(DisableColAction, &QAction::changed, DisColBtn, [this] { DisColBtn->setEnabled(DisableColAction->isEnabled()); });
    connect(ColListBox, &QListWidget::currentRowChanged, this, [this] { OkActionUpdate(); });
    connect(ColListBox, &QListWidget::itemDoubleClicked, this, guarded(&TOptionDlg::ColButtonClick));
    connect(FontButton, &QPushButton::clicked, this, guarded(&TOptionDlg::FontButtonClick));
    // Only the user's choices act: items chosen by the program do not store anything.
    connect(FontComboBox, &QComboBox::activated, this, guarded(&TOptionDlg::FontComboBoxChange));
    connect(SizSpComboBox, &QComboBox::activated, this, guarded(&TOptionDlg::SizSpComboBoxChange));
    connect(SizValComboBox, &QComboBox::activated, this, guarded(&TOptionDlg::SizValComboBoxChange));
    // itemPressed passes the item, and the handler takes its row number instead.
    connect(GrpCheckListBox, &QListWidget::itemPressed, this,
            [this](QListWidgetItem* item) { RunGuarded([&] { GrpCheckListBoxClick(GrpCheckListBox->row(item)); }); });
    // The sample status bar exposes a callback field rather than a signal, so the wrapped handler
    // is stored directly.
    StatusBar1->OnClick = guarded(&TOptionDlg::StatusBar1Click);
}

// ---- Holders ----

TColor TOptionDlg::GetItemColor(int item) const
{
    // Cases 0 to 24 follow the ColorCaptions order, and any other index yields 0. Item 6 reads
    // only the normal fragment's pen, because SetItemColor keeps all three sample pens equal.
    switch (item) {
    case 0: return NrmFrgImage.Font.Color;
    case 1: return NrmFrgImage.Brush.Color;
    case 2: return SelFrgImage.Font.Color;
    case 3: return SelFrgImage.Brush.Color;
    case 4: return PlateImage.Font.Color;
    case 5: return PlateImage.Brush.Color;
    case 6: return NrmFrgImage.Pen.Color;
    case 7: return WColor.SelectRect;
    case 8: return SymLabelFont.Color;
    case 9: return SamplePanelColor;
    case 10: return WColor.DataTitle;
    case 11: return WColor.FragLine;
    case 12: return GrpFrmShapePen.Color;
    case 13: return WColor.GroupLine;
    case 14: return WColor.LineLabel;
    case 15: return GrpListFont.Color;
    case 16: return WColor.GroupListOFF;
    case 17: return GrpListColor;
    case 18: return WColor.MapView;
    case 19: return WColor.AreaFrame;
    case 20: return WColor.DivLine;
    case 21: return WColor.PosGrid;
    case 22: return WColor.FindExListFG;
    case 23: return WColor.FindExListBG;
    case 24: return WColor.OptFind;
    default: return 0;
    }
}

void TOptionDlg::SetItemColor(int item, TColor color)
{
    // This table must list the same holders in the same order as the switch in GetItemColor.
    TColor* holders[ColorItemCount] = {
        &NrmFrgImage.Font.Color, &NrmFrgImage.Brush.Color, &SelFrgImage.Font.Color, &SelFrgImage.Brush.Color,
        &PlateImage.Font.Color, &PlateImage.Brush.Color, &NrmFrgImage.Pen.Color, &WColor.SelectRect,
        &SymLabelFont.Color, &SamplePanelColor, &WColor.DataTitle, &WColor.FragLine,
        &GrpFrmShapePen.Color, &WColor.GroupLine, &WColor.LineLabel, &GrpListFont.Color,
        &WColor.GroupListOFF, &GrpListColor, &WColor.MapView, &WColor.AreaFrame,
        &WColor.DivLine, &WColor.PosGrid, &WColor.FindExListFG, &WColor.FindExListBG, &WColor.OptFind};
    // The range check comes before the table is indexed, so a row of -1 from an empty selection
    // changes nothing.
    if (item < 0 || item >= ColorItemCount) return;
    // The border item is written to the pens of the normal, selected and name plate samples
    // together, rather than through its single table entry.
    if (item == ciBorder) {
        // One border colour for every sample.
        NrmFrgImage.Pen.Color = SelFrgImage.Pen.Color = PlateImage.Pen.Color = color;
        return;
    }
    *holders[item] = color;
}

// Returns a reference so callers edit the working font in place. Any index outside 0 to 8,
// including -1 for no selection, gives WFont.Dialog.
TFont& TOptionDlg::FontHolder(int item)
{
    switch (item) {
    case 0: return NrmFrgImage.Font;
    case 1: return PlateImage.Font;
    case 2: return SymLabelFont;
    case 3: return WFont.LineLabel;
    case 4: return WFont.DataTitle;
    case 5: return GrpListFont;
    case 6: return WFont.FragList;
    case 7: return WFont.FindEx;
    case 8: return StatusBarFont;
    default: return WFont.Dialog;
    }
}

// An unknown item, such as -1 when no size row is chosen, reads as 0.
int TOptionDlg::SizeHolder(int item) const
{
    switch (item) {
    case siFrameWidth: return GrpFrmShapePen.Width;
    case siRoundness: return WSize.GFrameMaxRnd;
    case siGroupListSpacing: return WSize.GroupListInterLine;
    case siFragListSpacing: return WSize.FragListInterLine;
    case siFindExSpacing: return WSize.FindExInterLine;
    case siMargin: return WSize.Margin;
    default: return 0;
    }
}

// Unknown items are ignored. Only the group list spacing needs an immediate relayout of the
// preview.
void TOptionDlg::SetSizeHolder(int item, int value)
{
    switch (item) {
    case siFrameWidth: GrpFrmShapePen.Width = value; break;
    case siRoundness: WSize.GFrameMaxRnd = value; break;
    case siGroupListSpacing:
        WSize.GroupListInterLine = value;
        UpdateGroupListRowHeight();
        break;
    case siFragListSpacing: WSize.FragListInterLine = value; break;
    case siFindExSpacing: WSize.FindExInterLine = value; break;
    case siMargin: WSize.Margin = value; break;
    default: break;
    }
}

// The font is applied before the row height because the height is computed from that font together
// with the inter-line value.
void TOptionDlg::UpdateGroupListRowHeight()
{
    GrpCheckListBox->setFont(GrpListFont.ToQFont());
    GrpCheckListBox->ApplyRowHeight(FontLineHeightPct(GrpListFont, WSize.GroupListInterLine));
}

// ---- Showing and OK ----

void TOptionDlg::ShowDesignTab()
{
    // Copies the environment into the dialog's working values. All edits act on these copies until
    // StoreDesignTab writes them back.
    const TEnvData& e = *EnvData;
    SamplePanelColor = e.Background;
    NrmFrgImage.Brush.Color = e.DefFrgBG;
    NrmFrgImage.Pen.Color = e.FrgBorder;
    // Normal and selected fragments share the fragment font face and differ only in text colour.
    NrmFrgImage.Font = WithColor(e.Fonts[fnFragment], e.DefFrgFG);
    SelFrgImage.Brush.Color = e.SelFrgBG;
    SelFrgImage.Pen.Color = e.SelectRect;
    SelFrgImage.Font = WithColor(e.Fonts[fnFragment], e.SelFrgFG);
    PlateImage.Brush.Color = e.NamFrgBG;
    PlateImage.Pen.Color = e.FrgBorder;
    PlateImage.Font = WithColor(e.Fonts[fnNamePlate], e.NamFrgFG);
    SymLabelFont = WithColor(e.Fonts[fnSymbol], e.SymbolFG);
    GrpFrmShapePen.Color = e.GroupFrame;
    GrpFrmShapePen.Width = e.GFrameLineWidth;
    StatusBarFont = e.Fonts[fnStatusBar];
    StatusBar1->ApplyFont(StatusBarFont);
    GrpListFont = WithColor(e.Fonts[fnGroupList], e.GroupListFG);
    GrpListColor = e.GroupListBG;

    // Aggregate initialisation is positional, so this list must follow the member order of
    // WColor's type; the same holds for WSize below.
    WColor = {e.MapView, e.AreaFrame, e.GroupListOFF, e.GroupLine, e.DataTitle, e.FragLine, e.LineLabel,
              e.SelectRect, e.DivLine, e.PosGrid, e.FindExListFG, e.FindExListBG, e.OptFind};
    WSize = {e.GFrameMaxRnd, e.GroupListInterLine, e.FragListInterLine, e.FindExInterLine, e.Margin};
    WFont.DataTitle = e.Fonts[fnDataTitle];
    WFont.LineLabel = e.Fonts[fnLineLabel];
    WFont.FragList = e.Fonts[fnFragList];
    WFont.FindEx = e.Fonts[fnFindEx];
    WFont.Dialog = e.Fonts[fnDialog];
    // This has to run after GrpListFont and WSize are set, because the row height depends on both.
    UpdateGroupListRowHeight();

    // The size selection is cleared and the value list emptied, so no size value is shown until a
    // size item is chosen.
    SizSpComboBox->setCurrentIndex(-1);
    SizValComboBox->clear();

    GLineSample.LT = 2;
    // With the 120 by 60 box, the group line runs from (0, 60) at the bottom left to (70, 0), with
    // a label.
    GLineSample.WinFrom = TPoint(0, GLinePBoxBounds.Height());
    GLineSample.WinTo = TPoint(GLinePBoxBounds.Width() - 50, 0);
    GLineSample.TX = QStringLiteral("ラベル");
    FLineSample.LT = 2;
    // With the 41 by 30 box, the fragment line runs from (41, 0) at the top right to (0, 30), with
    // no label.
    FLineSample.WinFrom = TPoint(FLinePBoxBounds.Width(), 0);
    FLineSample.WinTo = TPoint(0, FLinePBoxBounds.Height());
    FLineSample.TX.clear();
}

// The fragment border is stored only from the normal fragment's pen. The selected fragment's pen
// comes back through WColor.SelectRect.
void TOptionDlg::StoreDesignTab()
{
    TEnvData& e = *EnvData;
    e.Background = SamplePanelColor;
    e.DefFrgFG = NrmFrgImage.Font.Color;
    e.DefFrgBG = NrmFrgImage.Brush.Color;
    e.FrgBorder = NrmFrgImage.Pen.Color;
    e.SelFrgFG = SelFrgImage.Font.Color;
    e.SelFrgBG = SelFrgImage.Brush.Color;
    e.NamFrgFG = PlateImage.Font.Color;
    e.NamFrgBG = PlateImage.Brush.Color;
    e.SymbolFG = SymLabelFont.Color;
    e.GroupFrame = GrpFrmShapePen.Color;
    e.GroupListFG = GrpListFont.Color;
    e.GroupListBG = GrpListColor;
    e.MapView = WColor.MapView;
    e.AreaFrame = WColor.AreaFrame;
    e.GroupListOFF = WColor.GroupListOFF;
    e.GroupLine = WColor.GroupLine;
    e.DataTitle = WColor.DataTitle;
    e.FragLine = WColor.FragLine;
    e.LineLabel = WColor.LineLabel;
    e.SelectRect = WColor.SelectRect;
    e.DivLine = WColor.DivLine;
    e.PosGrid = WColor.PosGrid;
    e.FindExListFG = WColor.FindExListFG;
    e.FindExListBG = WColor.FindExListBG;
    e.OptFind = WColor.OptFind;

    // Only font faces are stored here. The text colours were written to their own fields above,
    // and AssignFontFace leaves each stored font's colour untouched.
    AssignFontFace(e.Fonts[fnFragment], NrmFrgImage.Font);
    AssignFontFace(e.Fonts[fnNamePlate], PlateImage.Font);
    AssignFontFace(e.Fonts[fnSymbol], SymLabelFont);
    AssignFontFace(e.Fonts[fnGroupList], GrpListFont);
    AssignFontFace(e.Fonts[fnStatusBar], StatusBarFont);
    AssignFontFace(e.Fonts[fnDataTitle], WFont.DataTitle);
    AssignFontFace(e.Fonts[fnLineLabel], WFont.LineLabel);
    AssignFontFace(e.Fonts[fnFragList], WFont.FragList);
    AssignFontFace(e.Fonts[fnFindEx], WFont.FindEx);
    AssignFontFace(e.Fonts[fnDialog], WFont.Dialog);

    e.GFrameLineWidth = GrpFrmShapePen.Width;
    e.GFrameMaxRnd = WSize.GFrameMaxRnd;
    e.GroupListInterLine = WSize.GroupListInterLine;
    e.FragListInterLine = WSize.FragListInterLine;
    e.FindExInterLine = WSize.FindExInterLine;
    e.Margin = WSize.Margin;
}

// ---- Drawing the preview ----

TPoint TOptionDlg::SampleTextOrigin(const TSampleImage& image) const
{
    // The text is inset by the margin plus one pixel for the outline. For vertical text it starts
    // from the right edge: with a width of 70 and a margin of 3, the origin is (66, 4).
    const int m = WSize.Margin + 1;
    return image.Font.IsVertical() ? TPoint(image.Bounds.Width() - m, m) : TPoint(m, m);
}

QImage TOptionDlg::RenderSampleImage(const TSampleImage& image, const QString& caption) const
{
    // Both sides are clamped to at least 1 so the image is never created with a zero size.
    const int w = std::max(1, image.Bounds.Width()), h = std::max(1, image.Bounds.Height());
    QImage out(w, h, QImage::Format_RGB32);
    TCanvas canvas(&out);
    canvas.Pen = image.Pen;
    canvas.Brush = image.Brush;
    canvas.Font = image.Font;
    // The brush fills the whole image, and then the pen draws a closed outline at w-1 and h-1 so
    // that it stays inside the image.
    canvas.FillRect(TRect(0, 0, w, h));
    canvas.Polyline({TPoint(0, 0), TPoint(w - 1, 0), TPoint(w - 1, h - 1), TPoint(0, h - 1), TPoint(0, 0)});
    const TPoint at = SampleTextOrigin(image);
    if (image.Font.IsVertical()) {
        TextOutVert(canvas, at.x, at.y, caption);
    } else {
        canvas.TextOut(at.x, at.y, caption);
    }
    canvas.Flush();
    return out;
}

void TOptionDlg::SizePlateSample()
{
    // The 1 by 1 image exists only to give a canvas for measuring the plate font's line height.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    canvas.Font = PlateImage.Font;
    const int h = CanvasLineHeight(canvas, 0);
    // The thickness is the line height plus the margin on both sides plus two outline pixels. For
    // example, h = 16 with a margin of 3 gives 24.
    const int thickness = h + 2 * WSize.Margin + 2;
    TRect& b = PlateImage.Bounds;
    // The plate's length always matches the normal fragment's width of 70. Vertical text swaps
    // which side gets the thickness, and Left and Top stay fixed.
    if (PlateImage.Font.IsVertical()) {
        b.Right = b.Left + thickness;
        b.Bottom = b.Top + NrmFrgImage.Bounds.Width();
    } else {
        b.Right = b.Left + NrmFrgImage.Bounds.Width();
        b.Bottom = b.Top + thickness;
    }
}

void TOptionDlg::TabSheet1Show()
{
    // Colour item 7 edits only WColor.SelectRect, so the selected sample's pen is resynced from it
    // before repainting.
    SelFrgImage.Pen.Color = WColor.SelectRect;
    SizePlateSample();
    SamplePanel->update();
    GrpCheckListBox->viewport()->update();
    StatusBar1->update();
    ColListBox->viewport()->update();
    // The font dialog button is usable only while a font item is selected.
    FontButton->setEnabled(FontComboBox->currentIndex() >= 0);
}
