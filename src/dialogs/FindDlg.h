#pragma once

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TTermBoxMenu;

/**
 * The find dialog: one search term with the shared search history, one of the five search modes,
 * the case switch and the switch that puts the hits first in the fragment list. It searches
 * nothing itself: after OK the trimmed term is in FindComboBox, and the mode and switches are in
 * the settings object (FormClose writes them whatever the result).
 */
class TFindSetDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFindSetDlg(QWidget* parent = nullptr);
    ~TFindSetDlg() override;

    /** FormShow, the modal run and FormClose; returns 1 for OK with a term, 2 otherwise. */
    int Execute();

    QLabel* Label1;
    QComboBox* FindComboBox;
    QComboBox* FindModeComboBox;
    QCheckBox* CaseChkBox;
    QCheckBox* FlUpCheckBox;
    QPushButton* OKBtn;
    QAction* StartAction;
    TTermBoxMenu* TermMenu;

    /** Placement, switches, mode and history from the settings; the term box takes the focus. */
    void FormShow();
    /** Placement and switches to the settings store; switches and mode to the settings object. */
    void FormClose();
    /** OK: an empty box cancels; otherwise the trimmed term enters the history and the dialog ends with 1. */
    void StartActionExecute();
    /** OK is enabled unless the mode is 4 and the term (as it will run, trimmed) does not compile; then the text is red. */
    void StartActionUpdate();
};

/** The one find dialog; made when first needed (ExecuteFindDlg). */
extern TFindSetDlg* FindSetDlg;
/** Shows the find dialog modally (making it, owned by parent, when missing); its result. */
int ExecuteFindDlg(QWidget* parent);
