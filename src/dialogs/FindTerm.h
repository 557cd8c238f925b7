#pragma once

// What the find dialog and the search window share: the search-mode table, the search history
// and the term box with its pop-up menu of history commands and regular-expression snippets.

#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QMenu;
class QWidget;

/** The five search modes in mode order: any term, all terms, not all terms, no term, regular expression. */
QStringList SearchModeItems();
/** Sets SearchAll, SearchNegate and SearchRegex of the settings object for mode 0..4; another mode changes nothing. */
void ApplySearchMode(int mode);

/**
 * Puts a term at the top of the shared search history FindHistory: an entry equal to it without
 * regard to case moves up and takes the term as typed now; an empty term is never stored.
 * Returns true when the history changed.
 */
bool PutOnFindHistory(const QString& term);
/** Index of the entry equal to the term without regard to case; -1 when none. */
int IndexOfFindHistory(const QString& term);
/**
 * Makes the combo box editable so that its text is only ever what the user typed or chose from
 * its list: no completion from its items while typing, and Enter never trades the text for an
 * item that differs from it in letter case.
 */
void MakeTypedTextBox(QComboBox* box);
/** The box's items become a copy of the history and its text the newest entry (empty without history), selected. */
void LoadTermBoxFromHistory(QComboBox* box);
/**
 * The term the box's text runs as (trimmed), put on the search history: the box's items follow
 * the history when it changed, and its text becomes the term.
 */
QString CommitTermBox(QComboBox* box);
/**
 * Whether the term box's text can run as a pattern: the trimmed term (the text that runs) is
 * empty, which finds everything, or compiles.
 */
bool PatternRuns(const QString& boxText);
/** Red text in the term box marks a pattern that does not compile; otherwise the window text colour. */
void SetTermBoxInvalid(QComboBox* box, bool invalid);
/** The text a snippet item inserts: its caption up to the first blank. */
QString SnippetToken(const QString& caption);
/** The captions of the 23 snippet items in menu order; an empty entry stands for a separator. */
QStringList SnippetCaptions();

/**
 * The term box's pop-up menu (SrcPopupMenu) and its commands, one per window: cut, copy and
 * paste, sorting, deleting from and clearing the search history, and the snippet submenu
 * (RegExpItem) whose items insert their token at the caret, leaving the clipboard alone.
 */
class TTermBoxMenu : public QObject {
    Q_OBJECT
public:
    /** Builds the menu for the editable combo box; owner holds the actions. */
    TTermBoxMenu(QComboBox* box, QWidget* owner);

    QComboBox* Box;
    QMenu* SrcPopupMenu;
    QAction* SrcCutItem;
    QAction* SrcCopyItem;
    QAction* SrcPasteItem;
    QAction* SortFindHistAction;
    QAction* DelFromHistAction;
    QAction* ClrFindHistAction;
    QMenu* RegExpItem;           // the snippet submenu
    QAction* RegExpItemAction;   // its item in SrcPopupMenu (shown or hidden)

    void SortFindHistActionExecute();
    void DelFromHistActionExecute();
    void ClrFindHistActionExecute();
    /** Inserts the token of a snippet caption at the caret of the term box. */
    void RefRegItemClick(const QString& caption);
    /** The enabling of the history commands and of cut, copy and paste. */
    void UpdateActions();
};
