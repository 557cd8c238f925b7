#pragma once

#include "TColor.h"
#include "TFont.h"
#include "Userfunc_ui.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TFragSet;
class TSheetWindow;
class TNumberEdits;
class TUpDownButtons;

/** The sheet size range of the size edits; OK keeps the size inside it. */
inline constexpr int MinSheetSize = 100;
inline constexpr int MaxSheetSize = 30000;

/**
 * The per-document options dialog ("個別設定"): title and its place, sheet size with a ratio
 * lock, division pattern, seven document colours and five document fonts, each colour and
 * font either its own or following the settings. Loads from the document when shown, writes
 * back only on OK; no undo snapshot.
 */
class TOptIndDlg : public QDialog {
    Q_OBJECT
public:
    explicit TOptIndDlg(QWidget* parent = nullptr);
    ~TOptIndDlg() override;

    /** The document to edit; set before showing. Not owned. */
    void SetDoc(TFragSet* doc);
    TFragSet* Doc() const { return mDoc; }

    /** Loads every control from the document (nothing without a document). */
    void FormShow();
    /** Writes the controls into the document (nothing without a document). */
    void OKBtnClick();
    /** Width / height of the size edits; 0 when either is below 1. Shown as "(%6.4f)". */
    void UpdateRatio();

    /** Both parameters read 0: the type becomes "無し". */
    void DivEditChange();
    /** The division type changed; fromDocument: the parameters come from the document. */
    void DivModComboBoxChange(bool fromDocument);

    void ColComboBoxChange();
    void DefColBtnClick();
    void ColButtonClick();
    void FontComboBoxChange();
    void DefFontBtnClick();
    void FontButtonClick();

    /** The colour a colour row is drawn with: its own, or the setting's while it follows it. */
    TColor ShownColor(int row) const;
    /** The working colour and font of a row (0x1FFFFFFF: follows the setting). */
    TColor WorkingColor(int row) const { return mColors[row]; }
    const TFont& WorkingFont(int row) const { return mFonts[row]; }

    /** Replaceable pickers (tests answer without a modal dialog). */
    std::function<std::optional<TColor>(TColor)> ChooseColor;
    std::function<std::optional<TFont>(const TFont&)> ChooseFont;

    QLineEdit* TitleEdit = nullptr;
    QComboBox* TitPosComboBox = nullptr;
    QLineEdit* ScrWdEdit = nullptr;
    QLineEdit* ScrHiEdit = nullptr;
    TUpDown ScrWdUpDown;
    TUpDown ScrHiUpDown;
    QCheckBox* FixRatioCheckBox = nullptr;
    QLabel* RatioLabel = nullptr;
    QComboBox* DivModComboBox = nullptr;
    QLabel* DivPrm1Label = nullptr;
    QLabel* DivPrm2Label = nullptr;
    QLineEdit* DivPrm1Edit = nullptr;
    QLineEdit* DivPrm2Edit = nullptr;
    TUpDown DivPrm1UpDown;
    TUpDown DivPrm2UpDown;
    QComboBox* DivLwComboBox = nullptr;
    QListWidget* ColComboBox = nullptr;
    QPushButton* ColButton = nullptr;
    QPushButton* DefColBtn = nullptr;
    QListWidget* FontComboBox = nullptr;
    QPushButton* FontButton = nullptr;
    QPushButton* DefFontBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    /** Fills the line-width list and shows width, adding it in order when the list lacks it. */
    void ShowLineWidth(int width);
    /** The ratio lock after a change of the width (isWidth) or height edit; other is the up-down it may set. */
    void SizeEditChanged(TUpDown& other, bool isWidth);
    /** Enables or disables one parameter edit with its label and up-down. */
    void SetParamEnabled(QLineEdit* edit, QLabel* label, TUpDown& updown, TUpDownButtons* buttons,
                         const QString& caption, bool enabled);

    QPointer<TSheetWindow> mOwner; // the document's window: the document lives as long as it
    TFragSet* mDoc = nullptr;      // not owned
    double mRatio = 0.0;
    bool mUpdating = false;        // the dialog itself writes the size edits
    bool mDivUpdating = false;     // the dialog itself writes the division parameters
    std::array<TColor, 7> mColors{};
    std::array<TFont, 5> mFonts;
    TNumberEdits* mSizeEdits = nullptr; // range check of the two size edits, with their buttons
    TUpDownButtons* mDivPrm1Btns = nullptr;
    TUpDownButtons* mDivPrm2Btns = nullptr;
};

/** The dialog's one instance, made at first use (null until then and after it is gone). */
extern QPointer<TOptIndDlg> OptIndDlg;

/**
 * Clamps what OK writes so that the sheet stays drawable: the size to 100..30000, the
 * division parameters to at most one line per 2 pixels, the title position to 0..9.
 */
void ClampDocumentOptions(TFragSet& doc);
