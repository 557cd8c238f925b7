// Handlers of the option tabs beyond plain one-to-one settings: home window, numeric edits, print
// options, export columns, image plug-ins, programs per extension and the file-type registration.
#include "OptDlg.h"

#include "Envdata.h"
#include "Errors.h"
#include "FileAssoc.h"
#include "MessageBoxes.h"
#include "OptDlg_widgets.h"
#include "UpDownButtons.h"
#include "Userfunc_link.h"
#include "Userfunc_text.h"
#include "spiunit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

namespace {

QString ColumnName(const TExportColumn& column) { return QString::fromUtf16(column.Name); }

/** Moves the selected items of from to the end of to, keeping their order. */
void MoveSelected(QListWidget* from, QListWidget* to)
{
    for (int i = 0; i < from->count();) {
        if (from->item(i)->isSelected()) {
            to->addItem(from->takeItem(i)); // the item itself moves
        } else {
            ++i;
        }
    }
}

/** Swaps the texts of two rows and selects only the second one. */
void SwapRows(QListWidget* list, int from, int to)
{
    const QString text = list->item(from)->text();
    list->item(from)->setText(list->item(to)->text());
    list->item(to)->setText(text);
    list->clearSelection();
    list->setCurrentRow(to);
    list->item(to)->setSelected(true);
}

/** The association line of an extension and a program: lower case, one leading dot dropped. */
QString AssociationLine(const QString& extension, const QString& program)
{
    QString ext = extension.toLower();
    if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    return ext + QStringLiteral("=\"") + program + QLatin1Char('"');
}

/** The extension of an association line: the text before its first "=". */
QString LineExtension(const QString& line) { return line.section(QLatin1Char('='), 0, 0); }

} // namespace

// ---- Home window ----

void TOptionDlg::HomWinBtnClick()
{
    const QString file = ChooseFile(QStringLiteral("ホームウィンドウ"), QStringLiteral("データファイル(*.MTD *.mtd)"));
    if (file.isEmpty()) return;
    if (IsDocLink(file)) {
        HomeWinEdit->setText(file);
    } else {
        WarningBox(QStringLiteral("[") + file + QStringLiteral("]はデータファイルではありません"), QStringLiteral("警告"));
    }
}

void TOptionDlg::SetCurHomBtnClick() { HomeWinEdit->setText(CurDocName); }

// ---- Numeric edits ----

void TOptionDlg::NumberEditExit(QLineEdit* edit, QWidget* newFocus) { mNumberEdits->EditLeft(edit, newFocus); }

void TOptionDlg::PrintMonoCheckBoxClick() { PrintBgCheckBox->setEnabled(!PrintMonoCheckBox->isChecked()); }

void TOptionDlg::JpgQTrackBarChange() { JpgQLabel->setText(QStringLiteral("JPEG保存品質 %1").arg(JpgQTrackBar->value())); }

// ---- Export columns ----

void TOptionDlg::FillExportColumns(const QString& csvFormat)
{
    ExpItemListBox1->clear();
    for (const TExportColumn& column : ExportColumns) ExpItemListBox1->addItem(ColumnName(column));
    QString names = csvFormat;
    for (const TExportColumn& column : ExportColumns) names.replace(QLatin1String(column.Code), ColumnName(column));
    ExpItemListBox2->clear();
    for (const QString& field : SplitCsvFields(names, 20)) {
        const QList<QListWidgetItem*> found = ExpItemListBox1->findItems(field, Qt::MatchExactly);
        if (field.isEmpty() || found.isEmpty()) continue; // unknown codes and repeats are dropped
        ExpItemListBox2->addItem(ExpItemListBox1->takeItem(ExpItemListBox1->row(found.first())));
    }
}

QString TOptionDlg::ExportColumnsFormat() const
{
    QStringList names;
    for (int i = 0; i < ExpItemListBox2->count(); ++i) names.append(ExpItemListBox2->item(i)->text());
    QString format = names.join(QLatin1Char(','));
    for (const TExportColumn& column : ExportColumns) format.replace(ColumnName(column), QLatin1String(column.Code));
    return format;
}

void TOptionDlg::AddExpItemActionExecute()
{
    MoveSelected(ExpItemListBox1, ExpItemListBox2);
    OkActionUpdate();
}

void TOptionDlg::DelExpItemActionExecute()
{
    MoveSelected(ExpItemListBox2, ExpItemListBox1);
    OkActionUpdate();
}

void TOptionDlg::UpExpItemActionExecute()
{
    const int i = ExpItemListBox2->currentRow();
    if (i > 0) SwapRows(ExpItemListBox2, i, i - 1);
    OkActionUpdate();
}

void TOptionDlg::DowExpItemActionExecute()
{
    const int i = ExpItemListBox2->currentRow();
    if (i >= 0 && i < ExpItemListBox2->count() - 1) SwapRows(ExpItemListBox2, i, i + 1);
    OkActionUpdate();
}

// ---- Image plug-ins ----

void TOptionDlg::FillSpiList(const QString& folder)
{
    SpiDirEdit->setText(folder);
    SpiListBox->clear();
    if (!SpiManager) return;
    for (const TSpiPlugin* plugin : SpiManager->Plugins)
        SpiListBox->addItem(QString::asprintf("%-16s %s", plugin->FileName.toUtf8().constData(),
                                              plugin->Description.toUtf8().constData()));
}

void TOptionDlg::SpiRefBtnClick()
{
    const QString folder = ChooseFolder(QStringLiteral("Susie プラグインのフォルダ"), EnvData->SpiDir);
    if (folder.isEmpty()) return;
    // At once, whatever the dialog's outcome: the list shown is the manager's own.
    EnvData->SpiDir = folder;
    delete SpiManager;
    SpiManager = nullptr;
    SpiManager = new TSpiManager(folder);
    FillSpiList(folder);
}

void TOptionDlg::ConfigSpiActionExecute()
{
    QListWidgetItem* row = SpiListBox->currentItem();
    const int i = row && row->isSelected() ? SpiListBox->currentRow() : -1;
    if (!SpiManager || i < 0 || i >= SpiManager->Plugins.size()) return;
    if (SpiConfigurationDlgFunc config = SpiManager->Plugins[i]->ConfigurationDlg)
        config(static_cast<uintptr_t>(winId()), 1);
}

// ---- Programs per extension ----

QListWidgetItem* TOptionDlg::ChosenAssociation() const
{
    QListWidgetItem* item = AssociateListBox->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

void TOptionDlg::AssociateListBoxClick()
{
    // A row that has only the focus is not chosen: what was typed stays.
    QListWidgetItem* item = ChosenAssociation();
    if (!item) return;
    const QString line = item->text();
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) return;
    AsoExtEdit->setText(line.left(equals));
    AsoAppEdit->setText(UnquoteStr(line.mid(equals + 1)));
}

void TOptionDlg::AsoAddBtnClick()
{
    if (AsoExtEdit->text().isEmpty() || AsoAppEdit->text().isEmpty()) return;
    const QString line = AssociationLine(AsoExtEdit->text(), AsoAppEdit->text());
    // One line per extension: only the first line of an extension would ever be used.
    for (int i = 0; i < AssociateListBox->count(); ++i) {
        if (LineExtension(AssociateListBox->item(i)->text()) == LineExtension(line)) {
            AssociateListBox->item(i)->setText(line);
            AssociateListBox->setCurrentRow(i);
            return;
        }
    }
    AssociateListBox->addItem(line);
}

void TOptionDlg::AsoChgBtnClick()
{
    QListWidgetItem* item = ChosenAssociation();
    if (!item || AsoExtEdit->text().isEmpty() || AsoAppEdit->text().isEmpty()) return;
    const QString line = AssociationLine(AsoExtEdit->text(), AsoAppEdit->text());
    item->setText(line);
    // A change to an extension that another line holds leaves one line for it.
    for (int i = AssociateListBox->count() - 1; i >= 0; --i)
        if (AssociateListBox->item(i) != item && LineExtension(AssociateListBox->item(i)->text()) == LineExtension(line))
            delete AssociateListBox->takeItem(i);
}

void TOptionDlg::AsoDelBtnClick()
{
    QListWidgetItem* item = ChosenAssociation();
    if (item) delete AssociateListBox->takeItem(AssociateListBox->row(item));
}

void TOptionDlg::AsoRefBtnClick()
{
    // Programs on this platform seldom carry an extension: every file is offered first.
    const QString file = ChooseFile(QStringLiteral("関連づけ"),
                                    QStringLiteral("すべてのファイル(*);;実行ファイル(*.exe *.com *.bat *.sh)"));
    if (!file.isEmpty()) AsoAppEdit->setText(file);
}

// ---- Document file type ----

void TOptionDlg::RegExtBtnClick()
{
    TFileAssocTarget target = DefaultFileAssocTarget();
    if (AdjustAssocTarget) AdjustAssocTarget(target);
    QString error, notice;
    // What an interrupted earlier registration left is told in the one box of the result.
    if (RegisterFileType(target, &error, &notice))
        PlainBox(WithReason(QStringLiteral("関連付けを行いました"), notice), QStringLiteral("確認"));
    else
        ErrorBox(WithReason(WithReason(QStringLiteral("設定に失敗しました"), error), notice), QStringLiteral("エラー"));
}

void TOptionDlg::DelExtBtnClick()
{
    TFileAssocTarget target = DefaultFileAssocTarget();
    if (AdjustAssocTarget) AdjustAssocTarget(target);
    QString error;
    if (!UnregisterFileType(target, &error)) throw EMindtesError(error);
    PlainBox(QStringLiteral("関連付けを解除しました"), QStringLiteral("確認"));
}
