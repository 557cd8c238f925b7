// Where the group list lives: docked at an edge of the main window, docked in the fragment list
// window, or floating; and what section "GroupList" remembers of it.
#include "Main.h"

#include "Envdata.h"
#include "FrgGrid.h"
#include "GroupList.h"
#include "inistore.h"

#include <QDockWidget>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace {

/**
 * Keeps the active document window while the group list changes place: the focus that leaves
 * with the list must not wake another document window.
 */
class TKeepActiveDocWindow {
public:
    explicit TKeepActiveDocWindow(QMdiArea* area) : mArea(area), mActive(area->activeSubWindow()) {}
    ~TKeepActiveDocWindow()
    {
        if (mArea && mActive && mArea->activeSubWindow() != mActive) mArea->setActiveSubWindow(mActive);
    }
    TKeepActiveDocWindow(const TKeepActiveDocWindow&) = delete;
    TKeepActiveDocWindow& operator=(const TKeepActiveDocWindow&) = delete;

private:
    QPointer<QMdiArea> mArea;
    QPointer<QMdiSubWindow> mActive;
};

} // namespace

bool TMindtesMainForm::GroupListShown() const
{
    if (!GroupListDock || GroupListDock->isHidden()) return false;
    // Docked in the fragment list window, the list is seen only while that window is.
    const QWidget* host = GroupListDock->parentWidget();
    return GroupListDock->isFloating() || host == this || (host && host->isVisible());
}

bool TMindtesMainForm::GroupListDockedIn(const QWidget* window) const
{
    return window && GroupListDock && GroupListDock->parentWidget() == window && !GroupListDock->isFloating();
}

void TMindtesMainForm::MoveGroupListDock(QMainWindow* host)
{
    QWidget* from = GroupListDock->parentWidget();
    if (from == host) return;
    const TKeepActiveDocWindow keep(MdiArea);
    const bool shown = !GroupListDock->isHidden();
    if (auto* old = qobject_cast<QMainWindow*>(from)) old->removeDockWidget(GroupListDock);
    GroupListDock->setParent(host);
    // The fragment list window takes the list at its left side only.
    GroupListDock->setAllowedAreas(host == this ? Qt::AllDockWidgetAreas : Qt::LeftDockWidgetArea);
    host->addDockWidget(Qt::LeftDockWidgetArea, GroupListDock);
    GroupListDock->setVisible(shown);
}

void TMindtesMainForm::SizeGroupListDock(QMainWindow* host, int size, Qt::Orientation orientation)
{
    host->resizeDocks({GroupListDock}, {size}, orientation);
    // A window not laid out yet (before its first showing) takes the size once it is.
    QTimer::singleShot(0, host, [this, host, size, orientation] {
        if (GroupListDock->parentWidget() == host && !GroupListDock->isFloating())
            host->resizeDocks({GroupListDock}, {size}, orientation);
    });
}

void TMindtesMainForm::DockGroupList(int align)
{
    const Qt::DockWidgetArea area = GroupListArea(align);
    if (area == Qt::NoDockWidgetArea) return;
    const TKeepActiveDocWindow keep(MdiArea);
    GroupListDock->hide();
    MoveGroupListDock(this);
    GroupListDock->setFloating(false);
    addDockWidget(area, GroupListDock);
    GroupListDock->show();
    // The panel takes its remembered size, leaving the document windows at least 120 pixels.
    const bool across = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    const int room = (across ? width() : height()) - 120;
    const int size = std::max(20, std::min(IniStore->ReadInteger(GroupListSection, across ? QStringLiteral("Width") : QStringLiteral("Height"), across ? GroupList->DefaultWidth() : 120), room));
    SizeGroupListDock(this, size, across ? Qt::Horizontal : Qt::Vertical);
    EnvData->Align = static_cast<std::uint8_t>(align);
    EnvData->DockHost = this;
    if (FragGrid) FragGrid->UpdateCaption();
    UpdateGroupList();
}

void TMindtesMainForm::DockGroupListToFragList()
{
    const TKeepActiveDocWindow keep(MdiArea);
    TFragGrid* grid = EnsureFragGrid(*this);
    MoveGroupListDock(grid);
    GroupListDock->setFloating(false);
    // A list shown in a hidden window would vanish: the window comes up with it, leaving the
    // focus where it is.
    if (!GroupListDock->isHidden() && !grid->isVisible()) {
        grid->setAttribute(Qt::WA_ShowWithoutActivating);
        grid->show();
        grid->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    SizeGroupListDock(grid, std::max(20, IniStore->ReadInteger(GroupListSection, QStringLiteral("Width"), GroupList->DefaultWidth())), Qt::Horizontal);
    EnvData->DockHost = grid;
    // Stored once the window has given the list its width.
    QTimer::singleShot(0, this, [this] { SaveGroupListDock(); });
    grid->UpdateCaption();
    UpdateGroupList();
}

void TMindtesMainForm::FloatGroupList()
{
    if (GroupListDock->isFloating()) return;
    const TKeepActiveDocWindow keep(MdiArea);
    // A floating list belongs to the main window, whatever window it was docked in.
    MoveGroupListDock(this);
    GroupListDock->setFloating(true);
    const TIniStore& ini = *IniStore;
    const int left = ini.ReadInteger(GroupListSection, QStringLiteral("FLeft"), 0);
    const int top = ini.ReadInteger(GroupListSection, QStringLiteral("FTop"), 0);
    const int right = ini.ReadInteger(GroupListSection, QStringLiteral("FRight"), 200);
    const int bottom = ini.ReadInteger(GroupListSection, QStringLiteral("FBottom"), 200);
    const QSize least = GroupListDock->minimumSizeHint();
    GroupListDock->setGeometry(HoldToScreens(left, top, std::max<qint64>(qint64(right) - left, least.width()),
                                             std::max<qint64>(qint64(bottom) - top, least.height())));
    if (FragGrid) FragGrid->UpdateCaption();
}

void TMindtesMainForm::SaveGroupListDock()
{
    if (!GroupListShown()) return;
    TIniStore& ini = *IniStore;
    if (GroupListDock->isFloating()) {
        const QRect r = GroupListDock->geometry();
        ini.WriteInteger(GroupListSection, QStringLiteral("FLeft"), r.left());
        ini.WriteInteger(GroupListSection, QStringLiteral("FTop"), r.top());
        ini.WriteInteger(GroupListSection, QStringLiteral("FRight"), r.left() + r.width());
        ini.WriteInteger(GroupListSection, QStringLiteral("FBottom"), r.top() + r.height());
        mUnDockSize = r.size();
    } else if (FragGrid && GroupListDockedIn(FragGrid)) {
        ini.WriteString(GroupListSection, QStringLiteral("DockSite"), QStringLiteral("FragList"));
        // A window never laid out has no width to remember yet.
        if (GroupListDock->isVisible()) ini.WriteInteger(GroupListSection, QStringLiteral("Width"), GroupListDock->width());
    } else {
        ini.WriteString(GroupListSection, QStringLiteral("DockSite"), QStringLiteral("Main"));
        const int align = GroupListAlign(dockWidgetArea(GroupListDock));
        if (align == 1 || align == 2) ini.WriteInteger(GroupListSection, QStringLiteral("Height"), GroupListDock->height());
        else if (align == 3 || align == 4) ini.WriteInteger(GroupListSection, QStringLiteral("Width"), GroupListDock->width());
    }
    ini.WriteInteger(GroupListSection, QStringLiteral("UnDockWidth"), mUnDockSize.width());
    ini.WriteInteger(GroupListSection, QStringLiteral("UnDockHeight"), mUnDockSize.height());
}

void TMindtesMainForm::ShowGrpLstExecute()
{
    if (GroupListShown()) {
        SaveGroupListDock();
        GroupListDock->hide();
        activateWindow();
        setFocus();
        return;
    }
    GroupListDock->show();
    UpdateGroupList();
    if (GroupListDock->isFloating()) {
        GroupListBox->setFocus();
    } else if (FragGrid && EnvData->DockHost == FragGrid.data()) {
        const bool gridWasShown = FragGrid->isVisible();
        DockGroupListToFragList();
        if (gridWasShown) GroupListBox->setFocus();
    } else {
        DockGroupList(EnvData->Align);
        GroupListBox->setFocus();
    }
}

void TMindtesMainForm::GroupListDragEnded(const QPoint& globalPos)
{
    // Qt docks the list only in the window that holds it.
    if (!GroupListDock->isFloating()) return;
    const TKeepActiveDocWindow keep(MdiArea);
    const bool overFragList = FragGrid && FragGrid->isVisible() && FragGrid->frameGeometry().contains(globalPos);
    if (overFragList && GroupListDock->parentWidget() != FragGrid) {
        DockGroupListToFragList();
        return;
    }
    if (GroupListDock->parentWidget() == this) return;
    if (!overFragList && OwnerFrame(this).contains(globalPos)) {
        DockGroupList(EnvData->Align);
        return;
    }
    // Floated out of the fragment list window: it belongs to the main window again, where it is.
    const QRect place = GroupListDock->geometry();
    MoveGroupListDock(this);
    GroupListDock->setFloating(true);
    GroupListDock->setGeometry(place);
    GroupListDock->show();
    if (FragGrid) FragGrid->UpdateCaption();
}

void TMindtesMainForm::ReclaimGroupList()
{
    if (!GroupListDock || GroupListDock->parentWidget() == this) return;
    MoveGroupListDock(this);
    const Qt::DockWidgetArea area = GroupListArea(EnvData ? EnvData->Align : 3);
    addDockWidget(area == Qt::NoDockWidgetArea ? Qt::LeftDockWidgetArea : area, GroupListDock);
    if (EnvData) EnvData->DockHost = this;
}
