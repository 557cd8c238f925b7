#include "ChildWin.h"

#include "Envdata.h"
#include "Fragset.h"
#include "Guard.h"
#include "MessageBoxes.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSessionManager>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString DocExt = QStringLiteral("MTD");

QString ShowSaveDialog(QWidget* parent, const QString& proposed, const QString& title)
{
    QFileDialog dialog(parent, title);
    dialog.setNameFilter(QStringLiteral("データファイル(*.MTD *.mtd)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The suffix is added before the overwrite question, so it asks about the real file.
    dialog.setDefaultSuffix(DocExt);
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

TMDIChild::SaveNameChooser& Chooser()
{
    static TMDIChild::SaveNameChooser chooser;
    return chooser;
}

} // namespace

QString FixDocSaveName(const QString& typed)
{
    const QString name = typed.mid(typed.lastIndexOf(u'/') + 1);
    if (name.isEmpty() || name == u"." || name == u"..") return typed;
    if (name.endsWith(u'.')) return typed + DocExt;
    // A leading dot starts a hidden name, not an extension.
    if (name.lastIndexOf(u'.') > 0) return typed;
    return typed + u'.' + DocExt;
}

void TMDIChild::SetSaveNameChooser(SaveNameChooser chooser)
{
    Chooser() = std::move(chooser);
}

void TMDIChild::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    // A handler that failed keeps the window: nothing may be lost by an error.
    if (!RunGuarded([&] { FormCloseQuery(canClose); })) canClose = false;
    if (!canClose) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TMDIChild::FormClose()
{
    ScrollTimer->stop();
}

void TMDIChild::FormCloseQuery(bool& canClose)
{
    canClose = true;
    TFragSet* doc = FragSet;
    if (!doc) return;

    const bool scrolled = HorzScrollBar.Position() != doc->LastHPos || VertScrollBar.Position() != doc->LastVPos;
    if (EnvData->RestoreScrPos && scrolled && !doc->FileName.isEmpty() && !doc->ReadOnly && !doc->Modified) {
        // Only the scroll position changed: write it without a question, keeping the file's date.
        doc->CloseNoAsk = true;
        doc->Modified = true;
        if (!doc->SaveToFile(doc->FileName, true)) {
            // The error box has been shown; no work of the user is at stake, so the window
            // closes as it would have without the setting.
            doc->Modified = false;
            doc->CloseNoAsk = false;
        }
    } else if (!doc->ReadOnly && doc->Modified) {
        if (!doc->CloseNoAsk) {
            const QString name = doc->FileName.isEmpty() ? QStringLiteral("無題") : doc->FileName;
            const int answer = AskYesNoCancel(u'[' + name + u"]変更内容を保存しますか"_s, QStringLiteral("確認"));
            if (answer == mrCancel) {
                canClose = false;
                return;
            }
            if (answer == mrYes) doc->CloseNoAsk = true;
        }
        if (doc->CloseNoAsk && !SaveOnClose()) {
            // Cancelled or failed: the window stays, and the next close asks again.
            doc->CloseNoAsk = false;
            canClose = false;
        }
    }

    if (canClose && !doc->FileName.isEmpty()) EnvData->AddFileHistory(doc->FileName);
}

QString TMDIChild::ChooseSaveName(QWidget* parent, const QString& proposed, const QString& title)
{
    const QString chosen = Chooser() ? Chooser()(parent, proposed) : ShowSaveDialog(parent, proposed, title);
    return chosen.isEmpty() ? QString() : FixDocSaveName(chosen);
}

bool TMDIChild::SaveOnClose()
{
    TFragSet* doc = FragSet;
    if (!doc->FileName.isEmpty()) return doc->SaveToFile(doc->FileName, false);

    const QString chosen = ChooseSaveName(this, u"*."_s + DocExt, QString());
    if (chosen.isEmpty()) return false;
    // SaveToFile names the document only when the file was written, so a failure leaves it untitled.
    return doc->SaveToFile(chosen, false);
}

bool TMDIChild::CloseWindow()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    return sub ? sub->close() : close();
}

bool TMDIChild::CloseForSessionEnd(const QList<TMDIChild*>& windows)
{
    QList<QPointer<TMDIChild>> pending(windows.begin(), windows.end());
    for (const QPointer<TMDIChild>& window : pending)
        if (window && !window->CloseWindow()) return false;
    return true;
}

bool TMDIChild::CommitSessionData(QSessionManager& manager, const QList<TMDIChild*>& windows)
{
    if (!manager.allowsInteraction()) return false;
    const bool closed = CloseForSessionEnd(windows);
    manager.release();
    if (!closed) manager.cancel();
    return closed;
}
