// The runs of the search window: new, add and narrow, over the open documents or a folder.
#include "FindEx.h"

#include "Envdata.h"
#include "Errors.h"
#include "FindExGrid.h"
#include "FindExScan.h"
#include "FindTerm.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Userfunc_search.h"
#include "Userfunc_text.h"
#include "inistore.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableView>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace {

/** The hourglass and the progress bar of a run, put back on every way out of it. */
class TRunScope {
public:
    explicit TRunScope(QProgressBar* bar) : mBar(bar)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        mBar->setValue(0);
        mBar->show();
        mBar->raise();
    }
    ~TRunScope()
    {
        HideBar();
        QApplication::restoreOverrideCursor();
    }
    /** The run's work is done: the bar goes before anything else is shown. */
    void HideBar() { mBar->hide(); }
    TRunScope(const TRunScope&) = delete;
    TRunScope& operator=(const TRunScope&) = delete;

private:
    QProgressBar* mBar;
};

/** Why the folder cannot be listed; empty when it can. */
QString FolderError(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.exists()) return QStringLiteral("フォルダがありません");
    if (!info.isDir()) return QStringLiteral("フォルダではありません");
    errno = 0;
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (dir) {
        closedir(dir);
        return QString();
    }
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

int TFindExForm::ScanFile(const QString& path, TSearchRun& search)
{
    const bool add = ExeModeComboBox->currentIndex() == 1;
    return ::ScanFile(path, search, Results, add ? &mListed : nullptr, mBadDates);
}

void TFindExForm::SetProgress(int position)
{
    ProgressBar->setValue(position);
}

void TFindExForm::ShowCount()
{
    SetStatusText(0, QString::number(Results.Count()) + QStringLiteral("個発見"));
}

QString TFindExForm::RowFolder() const
{
    const int target = ObjModeComboBox->currentIndex();
    if (target != 1 && target != 2) return QString();
    // The files of a run carry absolute paths, so a relative folder is made absolute as well.
    const QString folder = ObjDirComboBox->currentText();
    return folder.isEmpty() ? folder : QDir(folder).absolutePath();
}

void TFindExForm::StartActionExecute()
{
    // The progress bar lies over panel 1 while the run lasts.
    const QRect panel1 = mPanels[1]->geometry();
    ProgressBar->setGeometry(panel1.left() + 2, 2, panel1.width() - 2, std::max(4, StatusBar1->height() - 4));
    TRunScope busy(ProgressBar);

    const int run = ExeModeComboBox->currentIndex();
    const int target = ObjModeComboBox->currentIndex();
    const int mode = FindModeComboBox->currentIndex();
    if (run == 0) ClrListActionExecute();

    const QString term = CommitTermBox(FindComboBox);
    EnvData->SearchText = term;
    IniStore->WriteInteger(SecFindEx, QStringLiteral("FindMode"), mode);
    ApplySearchMode(mode);
    EnvData->SearchCase = CaseChkBox->isChecked();
    IniStore->WriteBool(SecFindEx, QStringLiteral("CaseSw"), CaseChkBox->isChecked());
    IniStore->WriteInteger(SecFindEx, QStringLiteral("ObjMode"), target);
    const QString folder = ObjDirComboBox->currentText();

    // Compiled once for the whole run.
    const TTextSearch search = TTextSearch::FromSettings(term);
    if (!search.IsValid())
        throw EMindtesError(QStringLiteral("正規表現が正しくありません [%1]\n%2").arg(term, search.ErrorText()));

    mListed.clear();
    if (run == 1)
        for (const TQFrag* r : Results.List()) mListed.insert(ResultKey(r->ID, r->FileName, r->Window));
    mUnreadable = 0;
    mBadDates = 0;
    mFirstError.clear();
    bool noFiles = false;
    // A pattern slow on every text would otherwise hold the window for hours.
    TSearchRun matching(search, RunTimeLimit);
    if (run == 2) RunNarrow(matching);
    else if (target == 1 || target == 2) noFiles = !RunFolder(matching, folder, target == 2);
    else RunOpenDocs(matching);
    mListed.clear();

    SetProgress(ProgressBar->maximum());
    StatusBar1->repaint();
    if (EndPauseMs > 0) QThread::msleep(static_cast<unsigned long>(EndPauseMs));
    busy.HideBar();

    if (Results.IsEmpty()) {
        SetStatusText(1, noFiles ? QStringLiteral("データファイルがありません") : QStringLiteral("該当する断片は見つかりません"));
    } else {
        Results.Sort();
        const int row = std::max(0, ResultGrid->currentIndex().row());
        mFilling = true;
        ResultModel->Fill(Results, RowFolder());
        ResultGrid->setCurrentIndex(ResultModel->index(row < Results.Count() ? row : 0, 0));
        mFilling = false;
        ResultGridClick();
        SetStatusText(1, QStringLiteral("検索が完了しました"));
    }
    // What the run had to leave out is said, not hidden.
    if (mUnreadable > 0 || mBadDates > 0 || matching.Unsearched() > 0) {
        QStringList trouble;
        if (matching.Unsearched() > 0)
            trouble.append(QStringLiteral("照合が複雑すぎて検索できなかった断片 %1 件").arg(matching.Unsearched()));
        if (mUnreadable > 0) trouble.append(QStringLiteral("読めないファイル %1 件").arg(mUnreadable));
        if (mBadDates > 0) trouble.append(QStringLiteral("不正な日時 %1 件").arg(mBadDates));
        SetStatusText(2, trouble.join(QStringLiteral("、")));
        mPanels[2]->setToolTip(mFirstError);
    } else {
        mPanels[2]->setToolTip(QString());
    }
}

void TFindExForm::RunNarrow(TSearchRun& search)
{
    // One pass: the misses are freed, the hits keep their order.
    const QList<TQFrag*> all = Results.TakeAll();
    const qsizetype n = all.size();
    for (qsizetype i = 0; i < n; ++i) {
        std::unique_ptr<TQFrag> r(all[i]);
        // A text the run had no time to search to the end is no miss: it stays listed.
        const int unsearched = search.Unsearched();
        if (search.Matches(r->TX) || search.Unsearched() > unsearched) Results.Add(r.release());
        if (i % 256 == 0 || i == n - 1) SetProgress(static_cast<int>(100 * (i + 1) / n));
    }
    ShowCount();
}

bool TFindExForm::RunFolder(TSearchRun& search, const QString& folder, bool subfolders)
{
    // A folder that cannot be listed is no folder without documents: it stays in the history.
    if (const QString error = FolderError(folder); !error.isEmpty())
        throw EMindtesError(QStringLiteral("フォルダ [%1] を読めません\n%2").arg(folder, error));

    FolderFiles.clear();
    GetFileList(folder, QStringLiteral("*.MTD"), FolderFiles, subfolders);
    if (FolderFiles.isEmpty()) {
        const int at = ObjDirComboBox->findText(folder, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (at >= 0) ObjDirComboBox->removeItem(at);
        ObjDirComboBox->setEditText(QString());
        SaveFolderHistory();
        return false;
    }
    const qsizetype n = FolderFiles.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QString& path = FolderFiles[i];
        try {
            ScanFile(path, search);
        } catch (const EMindtesError& e) {
            // One unreadable file does not end the run; it is counted and reported at the end.
            if (mUnreadable++ == 0) mFirstError = e.Message();
        }
        SetProgress(static_cast<int>(100 * (i + 1) / n));
        ShowCount();
        SetStatusText(2, path);
        StatusBar1->repaint();
    }
    SetStatusText(2, QString());
    PutFolderOnTop(folder);
    SaveFolderHistory();
    return true;
}

void TFindExForm::RunOpenDocs(TSearchRun& search)
{
    const QList<TFragSet*> docs = Host().OpenDocs ? Host().OpenDocs() : QList<TFragSet*>();
    const bool add = ExeModeComboBox->currentIndex() == 1;
    for (qsizetype i = 0; i < docs.size(); ++i) {
        const TFragSet* doc = docs[i];
        for (const TFragment* f : std::as_const(*doc->Frags)) {
            if (!f->Shown || f->Kind == fkJunction || !search.Matches(f->TX)) continue;
            if (add && mListed.contains(ResultKey(f->ID, doc->FileName, doc->Owner))) continue;
            Results.Add(new TQFrag(TQFrag::FromFragment(*f, doc->FileName, doc->DataTitle)));
        }
        SetProgress(static_cast<int>(100 * (i + 1) / docs.size()));
        ShowCount();
        StatusBar1->repaint();
    }
}
