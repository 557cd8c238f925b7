#include "Fragset.h"

#include "DocHooks.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "MessageBoxes.h"
#include "ShellOpen.h"
#include "Userfunc_link.h"
#include "Userfunc_ui.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

/** "file#ID<TAB>label": where the user was, for the back command. */
QString JumpEntry(const QString& fileName, const TFragment& frag)
{
    const QString label = frag.TX.size() <= 10 ? frag.TX : frag.TX.left(10) + QStringLiteral("...");
    return QStringLiteral("%1#%2\t%3").arg(fileName).arg(static_cast<unsigned>(frag.ID)).arg(label);
}

/**
 * Waits while Shift is held: a link is often followed with Shift and a double-click, and the
 * program the desktop starts would otherwise see Shift still down. A key that never comes up
 * (a lost release) ends the wait after a few seconds, so the window cannot hang.
 */
void WaitForShiftRelease()
{
    constexpr int VK_SHIFT = 0x10;
    constexpr qint64 LongestWaitMs = 5000;
    QElapsedTimer clock;
    clock.start();
    while (IsKeyDown(VK_SHIFT) && clock.elapsed() < LongestWaitMs) QThread::msleep(10);
}

/** Tells the user why a link handed to the desktop led nowhere; nothing when it was opened. */
void ReportOpenFailure(TShellOpenResult result, const QString& link, const QString& program)
{
    switch (result) {
    case TShellOpenResult::Opened: return;
    case TShellOpenResult::MissingFile:
        ErrorBox(QStringLiteral("リンク先のファイル[%1]が見つかりません").arg(link), QStringLiteral("エラー"));
        return;
    case TShellOpenResult::NoProgram:
        ErrorBox(QStringLiteral("リンク先[%1]を開くプログラムがありません").arg(link), QStringLiteral("エラー"));
        return;
    case TShellOpenResult::ProgramFailed:
        ErrorBox(QStringLiteral("リンク先[%1]を開くプログラム[%2]を起動できません").arg(link, program),
                 QStringLiteral("エラー"));
        return;
    }
}

} // namespace

void TFragSet::OpenLink(TFragment* frag)
{
    if (!frag || !frag->Shown) return;
    if (frag->Selected) {
        frag->Selected = false;
        frag->Dirty = true;
    }
    frag->Draw();
    SelFrags->removeAll(frag);
    if (frag->LK.isEmpty()) return;

    // Record the place the link is followed from; going back and then following a link
    // overwrites the entry at the cursor.
    QStringList& history = EnvData->JumpList;
    const QString entry = JumpEntry(FileName, *frag);
    EnvData->JumpIndex = std::clamp(EnvData->JumpIndex, 0, static_cast<int>(history.size()));
    if (EnvData->JumpIndex == history.size()) history.append(entry);
    else history[EnvData->JumpIndex] = entry;
    ++EnvData->JumpIndex;

    const QString link = frag->LK;
    if (link.startsWith(QLatin1Char('#'))) JumpToAnchor(link);
    else if (IsDocLink(link)) DocHooks().OpenDocument(link);
    else {
        WaitForShiftRelease();
        const QString program = EnvData->GetAssociation(link);
        ReportOpenFailure(ShellOpen(link, program), link, program);
    }
}

void TFragSet::OpenSelectedLinks()
{
    const QList<TFragment*> links = *SelFrags;
    for (TFragment* frag : links) OpenLink(frag);
}
