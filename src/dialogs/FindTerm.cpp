/*
 * Helpers for the search-term combo box, all working on EnvData's find history, which is kept most
 * recent first with no two entries equal ignoring case. ApplySearchMode turns a mode index into
 * EnvData's three search flags. LoadTermBoxFromHistory fills a box from the history, and
 * CommitTermBox trims the typed term, moves it to the front of the history and refreshes the list.
 * TTermBoxMenu gives an editable box a context menu that can sort, delete from or clear that
 * history, run cut, copy and paste on the box's line edit, and insert regular-expression tokens at
 * the caret.
 */
#include "FindTerm.h"

#include "Envdata.h"
#include "Guard.h"
#include "MessageBoxes.h"
#include "Userfunc_text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

#include <algorithm>

namespace {

// The search-mode table: the three flags by mode.
constexpr bool ModeAllTerms[5] = {false, true, false, true, false};
// Indexed in the order of SearchModeItems: mode 3 sets both SearchAll and SearchNegate, mode 4
// sets only SearchRegex, and mode 0 sets none of the three.
constexpr bool ModeNegate[5] = {false, false, true, true, false};
constexpr bool ModeRegex[5] = {false, false, false, false, true};

// QComboBox::clear() also empties the edit text, so the text is saved first and written back after
// the items are reloaded.
void ReloadItems(QComboBox* box)
{
    // The text stays what the user typed: only the list changes.
    const QString text = box->currentText();
    box->clear();
    box->addItems(EnvData->FindHistory);
    box->setEditText(text);
}

} // namespace

QStringList SearchModeItems()
{
    return {QStringLiteral("いずれかを含む"), QStringLiteral("全てを含む"), QStringLiteral("いずれかを含まない"),
            QStringLiteral("全てを含まない"), QStringLiteral("正規表現")};
}

void ApplySearchMode(int mode)
{
    // An index outside the table, such as the -1 of a combo box with no current item, leaves all
    // three flags unchanged.
    if (mode < 0 || mode > 4) return;
    EnvData->SearchAll = ModeAllTerms[mode];
    EnvData->SearchNegate = ModeNegate[mode];
    EnvData->SearchRegex = ModeRegex[mode];
}

// Returns the first entry that equals the term ignoring case, so "apple" finds a stored "Apple";
// -1 when none does.
int IndexOfFindHistory(const QString& term)
{
    const QStringList& history = EnvData->FindHistory;
    for (qsizetype i = 0; i < history.size(); ++i)
        if (history[i].compare(term, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

// Returns whether the history changed. For example, with history {"b","a"} the term "A" finds
// index 1, which is removed, and the history becomes {"A","b"}: the new spelling replaces the old
// one. A term that matches entry 0 returns false and keeps that entry's spelling.
bool PutOnFindHistory(const QString& term)
{
    // An empty entry would end the history when the settings file is read again.
    if (term.isEmpty()) return false;
    QStringList& history = EnvData->FindHistory;
    const int at = IndexOfFindHistory(term);
    if (at == 0) return false;
    if (at > 0) history.removeAt(at);
    history.prepend(term);
    return true;
}

void MakeTypedTextBox(QComboBox* box)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // The default completer fills in items while typing and, ignoring case, makes Enter pick an
    // item for the text: "apple" would run as "Apple". Without one, Enter keeps the text exactly.
    box->setCompleter(nullptr);
}

void LoadTermBoxFromHistory(QComboBox* box)
{
    box->clear();
    box->addItems(EnvData->FindHistory);
    // With an empty history the box opens with no text.
    box->setEditText(EnvData->FindHistory.isEmpty() ? QString() : EnvData->FindHistory.first());
    // Offered selected: a term typed at once replaces it, as in any edit box that opens with text.
    if (QLineEdit* edit = box->lineEdit()) edit->selectAll();
}

// The list is reloaded only when the history changed, but the trimmed term is always written back,
// because clear() empties the edit text. The caller gets the same trimmed text it then sees in the
// box.
QString CommitTermBox(QComboBox* box)
{
    const QString term = TrimAll(box->currentText());
    if (PutOnFindHistory(term)) {
        box->clear();
        box->addItems(EnvData->FindHistory);
    }
    box->setEditText(term);
    return term;
}

// An empty term is never reported as a bad pattern; any other term is checked as a regular
// expression, whatever the current mode.
bool PatternRuns(const QString& boxText)
{
    const QString term = TrimAll(boxText);
    return term.isEmpty() || IsValidRegEx(term);
}

void SetTermBoxInvalid(QComboBox* box, bool invalid)
{
    QPalette palette = box->lineEdit()->palette();
    // Text that is not invalid takes the combo box's own text colour, so marking the box valid
    // undoes any earlier red.
    const QColor color = invalid ? QColor(Qt::red) : box->palette().color(QPalette::Text);
    // Setting the palette only when the colour really differs avoids needless repaints when this
    // is called on every edit.
    if (palette.color(QPalette::Text) == color) return;
    palette.setColor(QPalette::Text, color);
    box->lineEdit()->setPalette(palette);
}

QString SnippetToken(const QString& caption) { return StrBefore(caption, QStringLiteral(" ")); }

QStringList SnippetCaptions()
{
    // Each empty string becomes a menu separator in the TTermBoxMenu constructor; each caption
    // starts with the token that SnippetToken takes and RefRegItemClick inserts.
    return {
        QStringLiteral("\\     次のメタ文字をクォート"),
        QStringLiteral("^     行頭"),
        QStringLiteral(".     (改行以外の)すべての文字"),
        QStringLiteral("$     行末"),
        QStringLiteral("|     選択 "),
        QStringLiteral("()    グループ化 "),
        QStringLiteral("[]    文字クラス "),
        QString(),
        QStringLiteral("\\w  　単語の構成文字(英数字と\"_\")"),
        QStringLiteral("\\W    単語の構成文字以外"),
        QStringLiteral("\\s    空白文字"),
        QStringLiteral("\\S    空白文字以外"),
        QStringLiteral("\\d    数字"),
        QStringLiteral("\\D    数字以外"),
        QStringLiteral("\\b    単語の境界"),
        QStringLiteral("\\B    単語の境界以外"),
        QStringLiteral("\\A    文字列の最初"),
        QStringLiteral("\\Z    文字列の最後"),
        QString(),
        QStringLiteral("*      0 回以上"),
        QStringLiteral("+      1 回以上"),
        QStringLiteral("?      1 回または 0 回"),
        QStringLiteral("{n}    ちょうど n 回"),
        QStringLiteral("{n,}   n 回以上"),
        QStringLiteral("{n,m}  n 回以上 m 回以下"),
    };
}

TTermBoxMenu::TTermBoxMenu(QComboBox* box, QWidget* owner) : QObject(owner), Box(box)
{
    // Each action belongs to owner, and its handler runs inside RunGuarded. The action itself is
    // connected with this object as context, so the handler stops firing once this object is
    // destroyed.
    auto make = [owner](const char* name, const QString& caption, void (TTermBoxMenu::*handler)(), TTermBoxMenu* self) {
        auto* action = new QAction(caption, owner);
        action->setObjectName(QLatin1String(name));
        QObject::connect(action, &QAction::triggered, self, [self, handler] { RunGuarded([self, handler] { (self->*handler)(); }); });
        return action;
    };
    SortFindHistAction = make("SortFindHistAction", QStringLiteral("検索履歴をソート(&S)"), &TTermBoxMenu::SortFindHistActionExecute, this);
    DelFromHistAction = make("DelFromHistAction", QStringLiteral("検索語を履歴から削除(&D)"), &TTermBoxMenu::DelFromHistActionExecute, this);
    ClrFindHistAction = make("ClrFindHistAction", QStringLiteral("検索履歴をすべて削除(&A)"), &TTermBoxMenu::ClrFindHistActionExecute, this);

    SrcPopupMenu = new QMenu(owner);
    SrcPopupMenu->setObjectName(QStringLiteral("SrcPopupMenu"));
    // The box must already be editable (see MakeTypedTextBox): lineEdit() is null otherwise, and
    // both the menu items and the context-menu connection below rely on it.
    QLineEdit* edit = box->lineEdit();
    SrcCutItem = SrcPopupMenu->addAction(QStringLiteral("切り取り(&T)"), edit, &QLineEdit::cut);
    SrcCutItem->setObjectName(QStringLiteral("SrcCutItem"));
    SrcCutItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    SrcCutItem->setStatusTip(QStringLiteral("切り取り|選択部分を切り取り、クリップボードに送る"));
    SrcCopyItem = SrcPopupMenu->addAction(QStringLiteral("コピー(&C)"), edit, &QLineEdit::copy);
    SrcCopyItem->setObjectName(QStringLiteral("SrcCopyItem"));
    SrcCopyItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    SrcPasteItem = SrcPopupMenu->addAction(QStringLiteral("貼り付け(&P)"), edit, &QLineEdit::paste);
    SrcPasteItem->setObjectName(QStringLiteral("SrcPasteItem"));
    SrcPasteItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    // The shortcuts are the line edit's own; the menu only shows them.
    for (QAction* a : {SrcCutItem, SrcCopyItem, SrcPasteItem}) a->setShortcutContext(Qt::WidgetShortcut);
    SrcPopupMenu->addSeparator();
    SrcPopupMenu->addAction(SortFindHistAction);
    SrcPopupMenu->addAction(DelFromHistAction);
    SrcPopupMenu->addAction(ClrFindHistAction);
    SrcPopupMenu->addSeparator();
    RegExpItem = new QMenu(QStringLiteral("正規表現(&R)"), SrcPopupMenu);
    RegExpItem->setObjectName(QStringLiteral("RegExpItem"));
    // The captions line their explanations up with blanks: a fixed-pitch face keeps them in
    // columns. Not a Japanese face, which would show the backslash of the tokens as a yen sign.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(RegExpItem->font().pointSizeF());
    RegExpItem->setFont(fixed);
    int n = 0;
    for (const QString& caption : SnippetCaptions()) {
        if (caption.isEmpty()) {
            RegExpItem->addSeparator();
            continue;
        }
        // "&" would become an access key; the captions carry none.
        QAction* item = RegExpItem->addAction(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // Items 8 and 9 were given up long ago; the numbers of the others stay.
        ++n;
        // n counts only the non-separator items. The first seven get 001 to 007, the eighth gets
        // 010, and the last of the 23 items gets 25, giving "PopReg025Item".
        item->setObjectName(QStringLiteral("PopReg%1Item").arg(n > 7 ? n + 2 : n, 3, 10, QLatin1Char('0')));
        // The outer lambda holds its own copy of caption; the inner lambda's reference to it is
        // used only while the outer lambda is running.
        connect(item, &QAction::triggered, this, [this, caption] { RunGuarded([this, &caption] { RefRegItemClick(caption); }); });
    }
    RegExpItemAction = SrcPopupMenu->addMenu(RegExpItem);

    box->setContextMenuPolicy(Qt::CustomContextMenu);
    // The line edit covers most of the box and would otherwise show its own standard menu, so it
    // needs the custom policy as well.
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    auto popup = [this](QWidget* from, const QPoint& at) {
        // The enabled states are worked out just before the menu opens, from the box's selection
        // and the clipboard at that moment.
        UpdateActions();
        SrcPopupMenu->exec(from->mapToGlobal(at));
    };
    connect(box, &QWidget::customContextMenuRequested, this, [box, popup](const QPoint& at) { popup(box, at); });
    connect(edit, &QWidget::customContextMenuRequested, this, [edit, popup](const QPoint& at) { popup(edit, at); });
}

void TTermBoxMenu::SortFindHistActionExecute()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList& history = EnvData->FindHistory;
    // A stable sort with a case-insensitive, locale-aware collator: entries the collator finds
    // equal keep their order.
    std::stable_sort(history.begin(), history.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    ReloadItems(Box);
    Box->setEditText(QString());
}

void TTermBoxMenu::DelFromHistActionExecute()
{
    const QString term = TrimControl(Box->currentText());
    if (term.isEmpty()) return;
    // Matching ignores case, so deleting "apple" removes a stored "Apple". The list is reloaded
    // even when nothing was found.
    const int at = IndexOfFindHistory(term);
    if (at >= 0) EnvData->FindHistory.removeAt(at);
    ReloadItems(Box);
    Box->setEditText(QString());
}

void TTermBoxMenu::ClrFindHistActionExecute()
{
    if (!AskYesNo(QStringLiteral("検索履歴をすべて削除してもいいですか？"), QStringLiteral("確認"))) return;
    EnvData->FindHistory.clear();
    // With the history empty, clearing the box directly gives the same list that a reload would.
    Box->clear();
    Box->setEditText(QString());
}

void TTermBoxMenu::RefRegItemClick(const QString& caption)
{
    // Typed in at the caret (over a selection), as if the user had typed it.
    Box->lineEdit()->insert(SnippetToken(caption));
    Box->setFocus();
}

void TTermBoxMenu::UpdateActions()
{
    // The box's items mirror the history after each reload, so sorting is offered only when there
    // are more than two entries and clearing when there is at least one.
    SortFindHistAction->setEnabled(Box->count() > 2);
    DelFromHistAction->setEnabled(!TrimControl(Box->currentText()).isEmpty());
    ClrFindHistAction->setEnabled(Box->count() >= 1);
    const bool selected = Box->lineEdit()->hasSelectedText();
    SrcCutItem->setEnabled(selected);
    SrcCopyItem->setEnabled(selected);
    // mimeData() can be null, so paste is enabled only when clipboard data exists and holds text.
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    SrcPasteItem->setEnabled(clip && clip->hasText());
}
