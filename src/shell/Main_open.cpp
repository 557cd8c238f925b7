#include "Main.h"

#include "BusyScope.h"
#include "ChildWin.h"
#include "DocFormat.h"
#include "Envdata.h"
#include "Errors.h"
#include "Fragset.h"
#include "Guard.h"
#include "MessageBoxes.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

// Opening documents, the active document, and the File and Jump commands that open and save them.

namespace {

TMindtesMainForm::OpenNameChooser& OpenChooser()
{
    static TMindtesMainForm::OpenNameChooser chooser;
    return chooser;
}

/** The extension of the last path part, with its dot; empty when it has none. */
QString Extension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > name.lastIndexOf(QLatin1Char('/')) ? name.mid(dot) : QString();
}

QMdiSubWindow* SubWindowOf(const TMDIChild* child)
{
    return child ? qobject_cast<QMdiSubWindow*>(child->parentWidget()) : nullptr;
}

} // namespace

QString MenuItemPrefix(int n)
{
    return n <= 9 ? QStringLiteral("&%1: ").arg((n + 1) % 10) : QStringLiteral("   ");
}

QString DocFileKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

void TMindtesMainForm::SetOpenNameChooser(OpenNameChooser chooser) { OpenChooser() = std::move(chooser); }

QList<TMDIChild*> TMindtesMainForm::DocWindows() const
{
    QList<TMDIChild*> windows;
    for (QMdiSubWindow* sub : MdiArea->subWindowList(QMdiArea::CreationOrder)) {
        // A closed window waits hidden for its deletion; it no longer counts.
        if (sub->isHidden()) continue;
        if (auto* child = qobject_cast<TMDIChild*>(sub->widget())) windows.append(child);
    }
    return windows;
}

TMDIChild* TMindtesMainForm::ActiveChild() const
{
    QMdiSubWindow* sub = MdiArea->currentSubWindow();
    // While another top-level window has the focus the area may report none; the window last
    // activated is still the current one then, as long as it is open.
    if (!sub && mLastChild) sub = qobject_cast<QMdiSubWindow*>(mLastChild.data());
    if (!sub || sub->isHidden() || !MdiArea->subWindowList().contains(sub)) return nullptr;
    return qobject_cast<TMDIChild*>(sub->widget());
}

TFragSet* TMindtesMainForm::ActiveDoc() const
{
    // A window being destroyed has already freed its document: null then.
    TMDIChild* child = ActiveChild();
    return child ? child->FragSet : nullptr;
}

TMDIChild* TMindtesMainForm::NewDocWindow(const QString& caption)
{
    auto* child = new TMDIChild;
    child->SetCaption(caption);
    QMdiSubWindow* sub = MdiArea->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    ShowDocWindow(child);
    child->Tag = static_cast<int>(DocWindows().size());
    return child;
}

void TMindtesMainForm::ShowDocWindow(TMDIChild* child)
{
    QMdiSubWindow* sub = SubWindowOf(child);
    if (!sub) return;
    const bool alone = DocWindows().size() <= 1;
    if (alone && EnvData->ChildWinMaximize)
        sub->showMaximized();
    else if (sub->isMinimized())
        sub->showNormal();
    else
        sub->show();
    MdiArea->setActiveSubWindow(sub);
    mLastChild = sub;
}

TMDIChild* TMindtesMainForm::OpenDocWindow(const QString& fileName)
{
    TBusyScope busy;
    if (fileName == UntitledName) {
        if (DocWindows().size() >= MaxDocWindows) return nullptr;
        return NewDocWindow(UntitledName);
    }

    QString name = fileName;
    QString anchor;
    bool hasAnchor = false;
    if (const qsizetype p = name.toUpper().lastIndexOf(QStringLiteral(".MTD#")); p >= 0) {
        anchor = name.mid(p + 5);
        name = name.left(p + 4);
        hasAnchor = true;
    }
    const QString ext = Extension(name);
    if (ext.isEmpty() && name.startsWith(QLatin1Char('#'))) {
        anchor = name.mid(1);
        hasAnchor = true;
        const TFragSet* active = ActiveDoc();
        name = active ? active->FileName : QString();
    }
    if (name.isEmpty()) return nullptr;

    // One window per file: names compare as the files they lead to, so a relative and an
    // absolute name (or a name through a link) find the same window.
    const QString key = DocFileKey(name);
    const QList<TMDIChild*> windows = DocWindows();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        TMDIChild* child = *it;
        if (!child->FragSet || child->FragSet->FileName.isEmpty() || DocFileKey(child->FragSet->FileName) != key) continue;
        ShowDocWindow(child);
        if (hasAnchor) child->FragSet->JumpToAnchor(anchor);
        return child;
    }

    if (windows.size() >= MaxDocWindows) return nullptr;
    if (ext.compare(QLatin1String(".MTD"), Qt::CaseInsensitive) != 0) {
        WarningBox(DocFormat::NotDocumentMessage(name), QStringLiteral("警告"));
        return nullptr;
    }
    if (!QFileInfo::exists(name) &&
        !AskYesNo(QStringLiteral("[%1]は存在しません\n新たに作成しますか?").arg(name), QStringLiteral("確認")))
        return nullptr;

    // The document keeps an absolute name, so saving and relative links do not depend on the
    // current folder.
    const QString path = QDir::cleanPath(QFileInfo(name).absoluteFilePath());
    // The file is checked before a window is made for it: a file that cannot be read or holds no
    // document leaves the windows as they are (a window made and taken away again would leave
    // the others restored from maximised).
    try {
        TFragSet::CheckDocumentFile(path);
    } catch (const ENotDocument& error) {
        WarningBox(error.Message(), QStringLiteral("警告"));
        return nullptr;
    } catch (const EMindtesError& error) {
        ErrorBox(error.Message(), QStringLiteral("エラー"));
        return nullptr;
    }
    TMDIChild* child = NewDocWindow(path);
    TFragSet* doc = child->FragSet;
    try {
        doc->LoadFromFile(path, false);
    } catch (...) {
        // A document read part-way must not stay bound to its file, where a save would replace
        // the whole file with the part: the window goes without any question.
        doc->FileName.clear();
        doc->Modified = false;
        delete SubWindowOf(child);
        try {
            throw;
        } catch (const EMindtesError& error) {
            ErrorBox(error.Message(), QStringLiteral("エラー"));
            return nullptr;
        }
    }

    if (hasAnchor) {
        RefreshViews();
        doc->JumpToAnchor(anchor);
    } else if (EnvData->RestoreScrPos) {
        child->HorzScrollBar.SetPosition(doc->LastHPos);
        child->VertScrollBar.SetPosition(doc->LastVPos);
    }
    return child;
}

// ---- File commands ----

void TMindtesMainForm::ConnectFileCommands()
{
    Action(QStringLiteral("FileNew"))->OnExecute = [this] { FileNewExecute(); };
    Action(QStringLiteral("FileOpen"))->OnExecute = [this] { FileOpenExecute(); };
    Action(QStringLiteral("FileSave"))->OnExecute = [this] { FileSaveExecute(); };
    Action(QStringLiteral("FileSaveAs"))->OnExecute = [this] { FileSaveAsExecute(); };
    Action(QStringLiteral("FileClose"))->OnExecute = [this] { FileCloseExecute(); };
    Action(QStringLiteral("GoBack"))->OnExecute = [this] { GoBackExecute(); };
    Action(QStringLiteral("GoForward"))->OnExecute = [this] { GoForwardExecute(); };
    connect(Menu(QStringLiteral("File1")), &QMenu::aboutToShow, this, [this] { RunGuarded([this] { File1Click(); }); });
}

void TMindtesMainForm::FileNewExecute() { OpenDocWindow(UntitledName); }

void TMindtesMainForm::FileOpenExecute()
{
    const QString name = OpenChooser()
                             ? OpenChooser()(this)
                             : QFileDialog::getOpenFileName(this, QStringLiteral("開く"), QString(),
                                                            QStringLiteral("データファイル (*.MTD *.mtd)"));
    if (!name.isEmpty()) OpenDocWindow(name);
}

void TMindtesMainForm::FileSaveExecute()
{
    TFragSet* doc = ActiveDoc();
    if (!doc) return;
    if (doc->FileName.isEmpty()) {
        FileSaveAsExecute();
        return;
    }
    if (doc->SaveToFile(doc->FileName, false)) SetStatusText(3, doc->FileName + QStringLiteral(" を保存しました"));
}

void TMindtesMainForm::FileSaveAsExecute()
{
    TMDIChild* child = ActiveChild();
    TFragSet* doc = child ? child->FragSet : nullptr;
    if (!doc) return;
    const QString name = TMDIChild::ChooseSaveName(this, doc->FileName, QStringLiteral("名前を付けて保存"));
    if (name.isEmpty()) return;
    if (doc->SaveToFile(name, false))
        child->SetCaption(doc->FileName);
    else
        ErrorBox(QStringLiteral("保存できませんでした"), QStringLiteral("エラー"));
}

void TMindtesMainForm::FileCloseExecute()
{
    if (TMDIChild* child = ActiveChild()) child->CloseWindow();
}

void TMindtesMainForm::File1Click()
{
    QMenu* history = Menu(QStringLiteral("FileHistoryItem"));
    if (!history) return;
    const QStringList& files = EnvData->FileHistory;
    const QList<QAction*> items = history->actions();
    for (int i = 0; i < items.size(); ++i) {
        QAction* item = items[i];
        item->setVisible(false);
        if (i < files.size() && !files[i].isEmpty()) {
            item->setText(MenuItemPrefix(i) + files[i]);
            item->setVisible(true);
        }
    }
    history->menuAction()->setEnabled(DocWindows().size() < MaxDocWindows && !files.isEmpty());
}

void TMindtesMainForm::FileHstItemClick(int tag)
{
    if (tag >= 0 && tag < EnvData->FileHistory.size()) OpenDocWindow(EnvData->FileHistory[tag]);
}

// ---- Jump history ----

void TMindtesMainForm::GoBackExecute()
{
    QStringList& list = EnvData->JumpList;
    int& cursor = EnvData->JumpIndex;
    if (cursor < 1) return;
    // The place left behind, so that Forward comes back to it.
    if (const TFragSet* doc = ActiveDoc()) StoreJumpPlace(*doc);
    --cursor;
    OpenDocWindow(list.value(cursor));
}

void TMindtesMainForm::GoForwardExecute()
{
    int& cursor = EnvData->JumpIndex;
    if (cursor + 1 >= EnvData->JumpList.size()) return;
    ++cursor;
    OpenDocWindow(EnvData->JumpList[cursor]);
}

void TMindtesMainForm::StoreJumpPlace(const TFragSet& doc)
{
    QStringList& list = EnvData->JumpList;
    const int cursor = EnvData->JumpIndex;
    QString place = doc.FileName;
    if (!doc.JumpAnchor.isEmpty()) place += QLatin1Char('#') + doc.JumpAnchor;
    if (cursor >= list.size())
        list.append(place);
    else
        list[cursor] = place;
}
