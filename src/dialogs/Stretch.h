#pragma once

#include <QDialog>
#include <QPointer>
#include <array>

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QSlider;
class QWidget;
class TFragSet;
class TSheetWindow;

/**
 * The stretch dialog: spreads or draws together the selected fragments (fragment mode) or whole
 * groups (group mode) by one factor (bar position / 100), previewed on the sheet. Showing takes
 * an undo snapshot that every preview starts from, so previews never accumulate; Apply makes the
 * current arrangement the new base; OK keeps the result; Cancel, Esc and the close box undo back
 * to the last base (a redo brings the preview back).
 */
class TStretchDlg : public QDialog {
    Q_OBJECT
public:
    explicit TStretchDlg(QWidget* parent = nullptr);

    /** Shows the dialog modally on the document; groupMode 0 the selection, 1 the groups. */
    int Execute(TFragSet* doc, int groupMode);

    /** Request fields, set before showing. Doc is not owned. */
    TFragSet* Doc = nullptr;
    int GroupMode = 0;

    /** The preparations of showing: snapshot, caption, panels, the bar at its neutral place. */
    void FormShow();
    /** Stores the choices; keeps the arrangement when accepted, else undoes to the last base. */
    void FormClose(bool accepted);
    void RadioGroup1Click();
    /** A preset: the bar to tag * 100 - 200. */
    void SetBtnXClick(int tag);
    void ApplyBtnClick();
    /** The direction 0 radial, 1 diagonal, 2 horizontal, 3 vertical, 4 rotation, 5 line up. */
    int Direction() const;
    void SetDirection(int direction);

    QSlider* TrackBar1 = nullptr;
    std::array<QPushButton*, 5> SetBtn{};
    QWidget* Panel2 = nullptr; // fragment mode: the directions
    QWidget* Panel3 = nullptr; // group mode: the check box
    QButtonGroup* RadioGroup1 = nullptr;
    QCheckBox* Grp0CheckBox = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* ApplyBtn = nullptr;

public slots:
    void done(int result) override;

private:
    /** Applies the bar to the document. */
    void TrackBar1Change();
    /** The bar position where the arrangement is unchanged: 0 for rotation and line up, else 100. */
    int NeutralPosition() const;
    /** The document, while its window is still open; null once it closed. */
    TFragSet* LiveDoc() const;

    QPointer<TSheetWindow> mOwner; // the document's window: the document lives as long as it
    bool mShowing = false;          // between FormShow and FormClose
    bool mBaseModified = false;     // the document's modified flag at the base of the preview
};

/** The dialog's one instance, made at first use (null until then and after it is gone). */
extern QPointer<TStretchDlg> StretchDlg;
