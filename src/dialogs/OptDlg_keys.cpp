// The shortcut tab of the options dialog: the commands of the main window and of the property
// dialog by category, each change written straight into the live action.
#include "OptDlg.h"

#include "Guard.h"
#include "MessageBoxes.h"
#include "OptDlg_widgets.h"
#include "PropDlg.h"
#include "ShortCutText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The single category that every property-dialog row gets; it is the text the category combo shows
// for them and the one ParentComboClick matches to find their first row.
const QString PropDlgCategory = QStringLiteral("<プロパティ・ダイアログ>");

// The shortcut text of a row comes from the action itself, so the list, the key controls and the
// duplicate check all read the same live value.
QString ActionShortCutText(const QAction* action) { return KeySequenceToText(action->shortcut()); }

/** The row text with its second field replaced. */
QString WithShortCutField(const QString& row, const QString& shortCut)
{
    // Missing fields are padded so a row with fewer than two tabs still rebuilds; for example
    // "Open\tCtrl+O\t5" with an empty shortcut becomes "Open\t\t5", and any field after the third
    // is dropped.
    QStringList fields = row.split(QLatin1Char('\t'));
    while (fields.size() < 3) fields.append(QString());
    return fields[0] + QLatin1Char('\t') + shortCut + QLatin1Char('\t') + fields[2];
}

} // namespace

// Creates the widgets on TabSheet3 and wires them; it has to run before FillShortCutTab, which
// fills ParentCombo and ShortCutList.
void TOptionDlg::BuildShortCutTab()
{
    QWidget* s = TabSheet3;
    auto* root = new QVBoxLayout(s);
    ParentCombo = new QComboBox(s);
    ParentCombo->setMaxVisibleItems(10);
    ParentCombo->setMinimumWidth(200);
    auto* top = new QHBoxLayout;
    top->addWidget(ParentCombo);
    top->addStretch();
    root->addLayout(top);
    ShortCutList = new QListWidget(s);
    ShortCutList->setItemDelegate(new TShortCutDelegate(this));
    ShortCutList->setUniformItemSizes(true);
    root->addWidget(ShortCutList, 1);

    KeyGroupBox = new QGroupBox(QStringLiteral("キー(&K)"), s);
    auto* keys = new QHBoxLayout(KeyGroupBox);
    CtrlCheckBox = new QCheckBox(QStringLiteral("Ctrl"), KeyGroupBox);
    ShiftCheckBox = new QCheckBox(QStringLiteral("Shift"), KeyGroupBox);
    AltCheckBox = new QCheckBox(QStringLiteral("Alt"), KeyGroupBox);
    KeyComboBox = new QComboBox(KeyGroupBox);
    KeyComboBox->setMaxVisibleItems(12);
    KeyComboBox->setMinimumWidth(90);
    KeyComboBox->setAttribute(Qt::WA_InputMethodEnabled, false);
    QStringList names;
    FillKeyNameList(names);
    KeyComboBox->addItems(names);
    // No key is chosen until a row is selected and ShortCutListClick reads its shortcut.
    KeyComboBox->setCurrentIndex(-1);
    for (QWidget* w : std::initializer_list<QWidget*>{CtrlCheckBox, ShiftCheckBox, AltCheckBox, KeyComboBox}) keys->addWidget(w);
    keys->addStretch();
    SKChgBtn = new QPushButton(QStringLiteral("変更(&C)"), KeyGroupBox);
    ClrBtn = new QPushButton(QStringLiteral("解除(&R)"), KeyGroupBox);
    keys->addWidget(SKChgBtn);
    keys->addWidget(ClrBtn);
    root->addWidget(KeyGroupBox);

    connect(ParentCombo, &QComboBox::activated, this, [this] { RunGuarded([this] { ParentComboClick(); }); });
    // The key controls show the chosen row however it is chosen (mouse, keys, category, a new showing).
    connect(ShortCutList, &QListWidget::itemClicked, this, [this] { RunGuarded([this] { ShortCutListClick(); }); });
    // currentRowChanged also fires on keyboard moves and on setCurrentRow from code; itemClicked
    // still re-reads a row that was already current.
    connect(ShortCutList, &QListWidget::currentRowChanged, this, [this] { RunGuarded([this] { ShortCutListClick(); }); });
    connect(SKChgBtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { SKChgBtnClick(); }); });
    connect(ClrBtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { ClrBtnClick(); }); });
}

// Rows hold every MainKeys entry first, then every PropKeys entry, in the order FillShortCutTab
// adds them. With 30 main keys, row 32 maps to PropKeys[2]; a negative or too large row gives
// nullptr.
QAction* TOptionDlg::RowAction(int row) const
{
    if (row < 0) return nullptr;
    if (row < MainKeys.size()) return MainKeys[row].Action;
    row -= MainKeys.size();
    return row < PropKeys.size() ? PropKeys[row].Action : nullptr;
}

void TOptionDlg::FillShortCutTab()
{
    // The property dialog's commands: their hints name them.
    PropKeys.clear();
    // Without the property dialog there are no property rows and no property category.
    if (FrgPropDlg) {
        for (QAction* action : FrgPropDlg->ActionList1())
            PropKeys.append({action, PropDlgCategory, action->toolTip(), -1, QIcon()});
    }

    ParentCombo->clear();
    // Each category is added once, in order of first appearance; names that differ only in case
    // count as one.
    auto addCategory = [this](const QString& category) {
        for (int i = 0; i < ParentCombo->count(); ++i)
            if (ParentCombo->itemText(i).compare(category, Qt::CaseInsensitive) == 0) return;
        ParentCombo->addItem(category);
    };
    for (const TKeyAction& key : MainKeys) addCategory(key.Category);
    for (const TKeyAction& key : PropKeys) addCategory(key.Category);
    ParentCombo->setCurrentIndex(ParentCombo->count() > 0 ? 0 : -1);

    ShortCutList->clear();
    for (int i = 0; i < MainKeys.size(); ++i) {
        const TKeyAction& key = MainKeys[i];
        auto* row = new QListWidgetItem(key.Caption + QLatin1Char('\t') + ActionShortCutText(key.Action) + QLatin1Char('\t') +
                                        QString::number(static_cast<unsigned>(key.ImageIndex)));
        // Marks a row whose category differs from the row above; the first main row is never
        // marked.
        row->setData(NewCategoryRole, i > 0 && key.Category != MainKeys[i - 1].Category);
        ShortCutList->addItem(row);
    }
    for (int j = 0; j < PropKeys.size(); ++j) {
        auto* row = new QListWidgetItem(PropKeys[j].Caption + QLatin1Char('\t') + ActionShortCutText(PropKeys[j].Action) +
                                        QStringLiteral("\t-1"));
        // Only the first property row is marked, because every property row shares one category.
        row->setData(NewCategoryRole, j == 0);
        ShortCutList->addItem(row);
    }
    // Selecting row 0 fires currentRowChanged, so the key controls show the first command at once.
    if (ShortCutList->count() > 0) ShortCutList->setCurrentRow(0);
}

void TOptionDlg::ParentComboClick()
{
    const QString category = ParentCombo->currentText();
    int row = -1;
    for (int i = 0; i < MainKeys.size() && row < 0; ++i)
        if (MainKeys[i].Category == category) row = i;
    for (int j = 0; j < PropKeys.size() && row < 0; ++j)
        if (PropKeys[j].Category == category) row = MainKeys.size() + j;
    // A category with no rows leaves the selection as it was.
    if (row < 0) return;
    ShortCutList->setCurrentRow(row);
    // The category's first row goes to the top, so the rows below it are its commands.
    ShortCutList->scrollToItem(ShortCutList->item(row), QAbstractItemView::PositionAtTop);
}

void TOptionDlg::ShortCutListClick()
{
    const int row = ShortCutList->currentRow();
    QAction* action = RowAction(row);
    if (!action) return;
    // A non-null action means the row is in range, so the index into PropKeys cannot run past its
    // end.
    const QString category = row < MainKeys.size() ? MainKeys[row].Category : PropKeys[row - MainKeys.size()].Category;
    ParentCombo->setCurrentIndex(ParentCombo->findText(category, Qt::MatchExactly));

    QString text = ActionShortCutText(action);
    // Each modifier is read and stripped in turn, leaving only the key name; for example
    // "Ctrl+Shift+F5" ticks Shift and Ctrl and leaves "F5" to be looked up in the key combo.
    for (auto [prefix, box] : {std::pair{QStringLiteral("Shift+"), ShiftCheckBox}, std::pair{QStringLiteral("Ctrl+"), CtrlCheckBox},
                               std::pair{QStringLiteral("Alt+"), AltCheckBox}}) {
        box->setChecked(text.contains(prefix, Qt::CaseInsensitive));
        text.remove(prefix, Qt::CaseSensitive);
    }
    KeyComboBox->setCurrentIndex(KeyComboBox->findText(text, Qt::MatchFixedString)); // -1 when there is none
}

void TOptionDlg::SKChgBtnClick()
{
    const int row = ShortCutList->currentRow();
    QAction* own = RowAction(row);
    if (!own) return;
    // Without a key there is no shortcut to give: that is taking the shortcut away.
    if (KeyComboBox->currentIndex() < 0 || KeyComboBox->currentText().isEmpty()) {
        ClrBtnClick();
        return;
    }
    // The text is built in the order Shift, Ctrl, Alt, then the key; for example Ctrl with "A"
    // gives "Ctrl+A". A result of 0 from TextToShortCut counts as no shortcut.
    QString text;
    if (ShiftCheckBox->isChecked()) text += QStringLiteral("Shift+");
    if (CtrlCheckBox->isChecked()) text += QStringLiteral("Ctrl+");
    if (AltCheckBox->isChecked()) text += QStringLiteral("Alt+");
    text += KeyComboBox->currentText();
    const TShortCut wanted = TextToShortCut(text);
    if (wanted == 0) {
        ClrBtnClick();
        return;
    }
    // Every row is checked, main and property alike, and the row's own action is skipped, so
    // giving a row the shortcut it already has passes. On a clash nothing changes.
    for (int r = 0; r < MainKeys.size() + PropKeys.size(); ++r) {
        QAction* other = RowAction(r);
        if (other && other != own && KeySequenceToShortCut(other->shortcut()) == wanted) {
            WarningBox(QStringLiteral("ショートカットキーが重複しています"), QStringLiteral("警告"));
            return;
        }
    }
    QListWidgetItem* item = ShortCutList->item(row);
    // The list text and the live action change together; the action has its new shortcut before
    // the dialog closes.
    item->setText(WithShortCutField(item->text(), ShortCutToText(wanted)));
    own->setShortcut(ShortCutToKeySequence(wanted));
}

// Also reached from SKChgBtnClick when no key is chosen; it empties the row's shortcut field,
// takes the shortcut off the action and resets all four key controls.
void TOptionDlg::ClrBtnClick()
{
    const int row = ShortCutList->currentRow();
    QAction* own = RowAction(row);
    if (!own) return;
    QListWidgetItem* item = ShortCutList->item(row);
    item->setText(WithShortCutField(item->text(), QString()));
    own->setShortcut(QKeySequence());
    for (QCheckBox* box : {CtrlCheckBox, ShiftCheckBox, AltCheckBox}) box->setChecked(false);
    KeyComboBox->setCurrentIndex(-1);
}
