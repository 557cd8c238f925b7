#include "Main.h"

#include "LazyIcon.h"

#include <QActionGroup>
#include <QDockWidget>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

// Resources of a static library are registered by hand; Q_INIT_RESOURCE must be outside a namespace.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace {

/** One tool bar: object name, caption, and its buttons as "Button=Action" words, "-" a separator. */
struct TToolBarDef {
    const char* Name;
    const char16_t* Caption;
    const char* Buttons;
};

const TToolBarDef ToolBarDefs[] = {
    {"ToolBar1", u"標準",
     "NewBtn=FileNew OpenBtn=FileOpen SaveBtn=FileSave - PrintBtn=FilePrint - CutBtn=EditCut CopyBtn=EditCopy "
     "PasteBtn=EditPaste"},
    {"ToolBar2", u"断片操作",
     "EditNewBtn=EditNew - EditGatherBtn=EditGather EditSpreadBtn=EditSpread EditStretchBtn=EditStretch "
     "EditGStretchBtn=EditGrpStretch EditAwayBtn=EditAway - EditUndoPosBtn=EditUndo EditRedoPosBtn=EditRedo - "
     "EditFindBtn=EditFind EditPrevSelBtn=EditPrevSel EditNextSelBtn=EditNextSel - GoBackBtn=GoBack "
     "GoForwardBtn=GoForward GoHomeBtn=GoHome"},
    {"ToolBar3", u"モード切替",
     "EditNormalBtn=ToolNrm EditGroupBtn=ToolGruop EditGLineBtn=ToolGLine EditBrushBtn=ToolBrush -"},
};

constexpr int ButtonImageSize = 20;
const QSize ButtonSize(27, 26);

} // namespace

namespace {

void RegisterIcons()
{
    static const bool registered = (InitIconResources(), true);
    Q_UNUSED(registered);
}

} // namespace

QIcon ProgramIcon()
{
    RegisterIcons();
    return LazyFileIcon(QStringLiteral(":/icons/mindtessel2.svg"));
}

QIcon BtnImgIcon(int index)
{
    RegisterIcons();
    if (index < 0 || index >= BtnImgCount) return QIcon();
    // Most are menu icons, first needed when their menu opens.
    return LazyFileIcon(QStringLiteral(":/icons/btn%1.svg").arg(index, 2, 10, QLatin1Char('0')));
}

void TMindtesMainForm::CreateToolBars()
{
    QToolBar* bars[3] = {};
    for (int b = 0; b < 3; ++b) {
        const TToolBarDef& def = ToolBarDefs[b];
        auto* bar = new QToolBar(QString::fromUtf16(def.Caption), this);
        bar->setObjectName(QLatin1String(def.Name));
        bar->setIconSize(QSize(ButtonImageSize, ButtonImageSize));
        // Three bars do not fit one row of the designed width: the mode switches start a second.
        if (b == 2) addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
        for (const QString& word : QLatin1String(def.Buttons).toString().split(QLatin1Char(' '))) {
            if (word == QLatin1String("-")) {
                bar->addSeparator();
                continue;
            }
            TAction* action = Action(word.section(QLatin1Char('='), 1));
            Q_ASSERT(action);
            bar->addAction(action);
            QWidget* button = bar->widgetForAction(action);
            button->setObjectName(word.section(QLatin1Char('='), 0, 0));
            button->setFixedSize(ButtonSize);
        }
        // Hidden until the first showing restores the tool bars from the settings.
        bar->hide();
        bars[b] = bar;
    }
    ToolBar1 = bars[0];
    ToolBar2 = bars[1];
    ToolBar3 = bars[2];

    // The four canvas tools: exactly one is down.
    auto* tools = new QActionGroup(this);
    tools->setExclusive(true);
    for (const char* name : {"ToolNrm", "ToolGruop", "ToolGLine", "ToolBrush"}) {
        TAction* tool = Action(QLatin1String(name));
        tool->setCheckable(true);
        tools->addAction(tool);
    }

    BrushPanel = new QToolButton(ToolBar3);
    BrushPanel->setObjectName(QStringLiteral("BrushPanel"));
    BrushPanel->setFixedSize(ButtonSize);
    BrushPanel->setToolTip(QStringLiteral("背景塗り色"));
    BrushPanel->setAutoFillBackground(true);
    ToolBar3->addWidget(BrushPanel);
}

void TMindtesMainForm::CreateDockAndStatusBar()
{
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(MdiArea);

    // The group list: docked at an edge of the frame or floating in a window of its own.
    GroupListDock = new QDockWidget(this);
    GroupListDock->setObjectName(QStringLiteral("GroupListDock"));
    GroupListBox = new QListWidget(GroupListDock);
    GroupListBox->setObjectName(QStringLiteral("GroupListBox"));
    GroupListBox->setFrameShape(QFrame::NoFrame);
    GroupListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GroupListBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { GlistPopupMenu->popup(GroupListBox->viewport()->mapToGlobal(pos)); });
    GroupListDock->setWidget(GroupListBox);
    addDockWidget(Qt::LeftDockWidgetArea, GroupListDock);
    GroupListDock->hide();

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(true);
    for (int p = 0; p < int(mStatusPanels.size()); ++p) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(p));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setAlignment((p == 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        // Panel 3 takes the rest of the width.
        bar->addWidget(panel, p == 3 ? 1 : 0);
        mStatusPanels[p] = panel;
    }
    setStatusBar(bar);
}
