// The File menu's commands beyond opening and saving: merge, save all and quit, text import,
// the exports, printing and saving the sheet as an image.
#include "Main.h"

#include "ChildWin.h"
#include "Envdata.h"
#include "Fragset.h"
#include "Guard.h"
#include "MessageBoxes.h"
#include "PrinterProbe.h"
#include "WaitCursor.h"
#include "Userfunc_link.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <functional>

namespace {

TMindtesMainForm::FileDialogChooser& FileChooser()
{
    static TMindtesMainForm::FileDialogChooser chooser;
    return chooser;
}

TMindtesMainForm::PrintDialogRunner& PrintRunner()
{
    static TMindtesMainForm::PrintDialogRunner runner;
    return runner;
}


/**
 * Qt's name filters of a "text|pattern|text|pattern" filter. The patterns match in either
 * letter case, as they do on the desktop the files may come from.
 */
QStringList NameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i];
        // The text names its pattern already, and Qt appends the pattern list itself.
        if (const qsizetype open = text.lastIndexOf(QLatin1Char('(')); open > 0 && text.endsWith(QLatin1Char(')')))
            text = text.left(open).trimmed();
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'))) {
            for (const QString& variant : {p.toLower(), p.toUpper()})
                if (!patterns.contains(variant)) patterns.append(variant);
        }
        filters.append(text + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return filters;
}

QString ShowFileDialog(QWidget* parent, TMindtesMainForm::TFileDialogRequest& request)
{
    QFileDialog dialog(parent, request.Title);
    const QStringList filters = NameFilters(request.Filter);
    dialog.setNameFilters(filters);
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.DefaultExt);
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.FilterIndex - 1]);
    // A proposal that is only a pattern ("*.MTD") leaves the name box empty.
    if (!request.FileName.contains(QLatin1Char('*'))) dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    request.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles().constFirst();
}

/** The document's file name with another extension (ext with its dot); just ext for an untitled one. */
QString WithExtension(const QString& fileName, const QString& ext)
{
    if (fileName.isEmpty()) return ext;
    const QFileInfo info(fileName);
    const QString base = info.suffix().isEmpty() ? fileName : fileName.left(fileName.size() - info.suffix().size() - 1);
    return base + ext;
}

/** The image filter index of a file name: by its extension, 1 (bitmap) for anything else. */
int ImageFilterIndexOf(const QString& name)
{
    const QString ext = QFileInfo(name).suffix().toUpper();
    if (ext == QLatin1String("JPG")) return 2;
    if (ext == QLatin1String("PNG")) return 3;
    if (ext == QLatin1String("GIF")) return 4;
    if (ext == QLatin1String("TIF")) return 5;
    return 1;
}

const QString DocFilter = QStringLiteral("データファイル(*.MTD)|*.MTD");

} // namespace

void TMindtesMainForm::SetFileDialogChooser(FileDialogChooser chooser) { FileChooser() = std::move(chooser); }

void TMindtesMainForm::SetPrintDialogRunner(PrintDialogRunner runner) { PrintRunner() = std::move(runner); }

QString TMindtesMainForm::ChooseFile(TFileDialogRequest& request)
{
    return FileChooser() ? FileChooser()(this, request) : ShowFileDialog(this, request);
}

void TMindtesMainForm::FileMergeExecute()
{
    TMDIChild* child = ActiveChild();
    TFragSet* doc = child ? child->FragSet : nullptr;
    // Not in the middle of a drag: the file dialog would take the pointer from it.
    if (!doc || doc->WaitsForRelease()) return;
    TFileDialogRequest request{false, QStringLiteral("マージ"), DocFilter, QStringLiteral("MTD"), QStringLiteral("*.MTD")};
    const QString name = ChooseFile(request);
    if (name.isEmpty()) return;
    if (!IsDocLink(name)) {
        WarningBox(QLatin1Char('[') + name + QStringLiteral("]はデータファイルではありません"), QStringLiteral("警告"));
        return;
    }
    // One undo step for the whole merge; a read that fails part-way leaves the document as it was.
    doc->ChangeAllOrNothing([&] { doc->LoadFromFile(name, true); });
    child->Invalidate();
}

void TMindtesMainForm::FileAllSaveEndExecute()
{
    const TFragSet* active = ActiveDoc();
    mExitLastFile = active ? active->FileName : QString();
    mExitLastFileSet = true;
    const QList<TMDIChild*> windows = DocWindows();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        TMDIChild* child = *it;
        if (child->FragSet) child->FragSet->CloseNoAsk = true;
        child->CloseWindow();
    }
    close();
    // A window that stayed open kept the program running: the next exit notes its own last file.
    mExitLastFileSet = false;
}

void TMindtesMainForm::TextImportExecute()
{
    TMDIChild* child = ActiveChild();
    TFragSet* doc = child ? child->FragSet : nullptr;
    if (!doc || doc->WaitsForRelease()) return;
    TFileDialogRequest request{false, QStringLiteral("テキスト取り込み"), QStringLiteral("テキスト (*.txt)|*.TXT"),
                               QStringLiteral("TXT"), QStringLiteral("*.TXT")};
    const QString name = ChooseFile(request);
    if (name.isEmpty()) return;
    TWaitCursor wait;
    doc->ChangeAllOrNothing([&] { doc->ImportTextFile(name); });
    child->Invalidate();
}

namespace {

/**
 * Asks how to write an export that code page 932 cannot hold whole: Yes writes UTF-8 with a
 * byte-order mark, No writes "?" in place of the characters, Cancel writes nothing.
 */
TExportFallback AskExportFallback(qsizetype unencodable)
{
    const QString text = QStringLiteral("書き出すテキストに、シフトJISで表せない文字が %1 文字あります。\n\n"
                                        "はい：UTF-8（BOM付き）で書き出します。すべての文字が残ります。\n"
                                        "いいえ：表せない文字を「?」に置き換えて、シフトJISで書き出します。\n"
                                        "キャンセル：書き出しを中止します。")
                             .arg(unencodable);
    // The question wants the ordinary pointer, not the export's hourglass.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = AskYesNoCancel(text, QStringLiteral("確認"));
    QApplication::restoreOverrideCursor();
    switch (answer) {
    case mrYes: return TExportFallback::Utf8WithBom;
    case mrNo: return TExportFallback::Replace;
    default: return TExportFallback::Cancel;
    }
}

/** The common steps of the exports: the save dialog proposing the document's name with ext, then the export. */
void RunExport(TFragSet* doc, const std::function<QString(TMindtesMainForm::TFileDialogRequest&)>& choose,
               const QString& title, const QString& filter, const QString& ext,
               const std::function<void(TFragSet&, const QString&)>& exportTo)
{
    if (!doc) return;
    TMindtesMainForm::TFileDialogRequest request{true, title, filter, ext, WithExtension(doc->FileName, QLatin1Char('.') + ext)};
    const QString name = choose(request);
    if (name.isEmpty()) return;
    TWaitCursor wait;
    // The export writes through a temporary file and reports its own failure.
    exportTo(*doc, name);
}

} // namespace

void TMindtesMainForm::TextExportExecute()
{
    RunExport(ActiveDoc(), [this](TFileDialogRequest& r) { return ChooseFile(r); }, QStringLiteral("テキスト書き出し"),
              QStringLiteral("テキスト (*.txt)|*.TXT"), QStringLiteral("TXT"),
              [](TFragSet& doc, const QString& name) { doc.ExportText(name, AskExportFallback); });
}

void TMindtesMainForm::CsvExportExecute()
{
    RunExport(ActiveDoc(), [this](TFileDialogRequest& r) { return ChooseFile(r); }, QStringLiteral("CSVファイル出力"),
              QStringLiteral("CSVファイル (*.csv)|*.CSV"), QStringLiteral("CSV"),
              [](TFragSet& doc, const QString& name) { doc.ExportDelimited(name, QStringLiteral(","), AskExportFallback); });
}

void TMindtesMainForm::TsvExportExecute()
{
    RunExport(ActiveDoc(), [this](TFileDialogRequest& r) { return ChooseFile(r); }, QStringLiteral("TAB区切りファイル出力"),
              QStringLiteral("TAB区切りファイル (*.txt)|*.TXT"), QStringLiteral("TXT"),
              [](TFragSet& doc, const QString& name) { doc.ExportDelimited(name, QStringLiteral("\t"), AskExportFallback); });
}

void TMindtesMainForm::FliePrintExecute()
{
    TFragSet* doc = ActiveDoc();
    if (!doc || !EnvData->HasPrinter) return;
    SetStatusText(3, QStringLiteral("プリンタ設定中..."));
    statusBar()->repaint();
    // Setting up the printer can take a moment the first time: it loads the print support here.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    // Printers not listed beforehand are listed now that the support is loaded.
    const bool hasPrinter = !mPrinterProbe || mPrinterProbe->ConfirmAtFirstUse();
    SetStatusText(3, QString());
    statusBar()->repaint();
    if (!hasPrinter) {
        // Found only now: the command is disabled from here on, and this once it says why.
        WarningBox(QStringLiteral("プリンタがインストールされていません。"), QStringLiteral("警告"));
        return;
    }
    bool ok = false;
    if (PrintRunner()) {
        ok = PrintRunner()(this, printer);
    } else {
        QPrintDialog dialog(&printer, this);
        ok = dialog.exec() == QDialog::Accepted;
    }
    if (ok) doc->PrintDocument(printer);
}

void TMindtesMainForm::FileImgOutExecute()
{
    TFragSet* doc = ActiveDoc();
    if (!doc) return;
    static const char* const Extensions[] = {"BMP", "JPG", "PNG", "GIF", "TIF"};
    TFileDialogRequest request;
    request.Save = true;
    request.Title = QStringLiteral("画像として保存");
    request.Filter = QStringLiteral("ビットマップ (*.bmp)|*.bmp|JPEGファイル(*.JPG)|*.JPG|PNGファイル(*.PNG)|*.PNG"
                                    "|GIFファイル(*.GIF)|*.GIF|TIFファイル(*.TIF)|*.TIF");
    request.FilterIndex = EnvData->ImgFilterIdx;
    const int index = EnvData->ImgFilterIdx >= 2 && EnvData->ImgFilterIdx <= 5 ? EnvData->ImgFilterIdx : 1;
    request.DefaultExt = QLatin1String(Extensions[index - 1]);
    request.FileName = WithExtension(doc->FileName, QLatin1Char('.') + request.DefaultExt);
    const QString name = ChooseFile(request);
    if (name.isEmpty()) return;

    // The dialog leaves the screen before the long work starts.
    QCoreApplication::processEvents();
    {
        TWaitCursor wait;
        SetStatusText(3, QStringLiteral("画像保存中..."));
        statusBar()->repaint();
        QString error;
        const bool saved = doc->SaveImage(name, &error);
        // The format follows the name, and so does the filter offered next time, saved or not.
        EnvData->ImgFilterIdx = ImageFilterIndexOf(name);
        if (!saved) ErrorBox(WithReason(QStringLiteral("保存に失敗しました"), error), QStringLiteral("エラー"));
    }
    SetStatusText(3, QString());
}
