/*
 * Tests the per-document options dialog, TOptIndDlg, on the document of the property-dialog
 * fixture. Each test loads the dialog from Doc with FormShow, drives widgets or calls handlers
 * directly, then ends with OKBtnClick or reject and checks Doc, the window or the saved file.
 * SetUp pins a 2000 x 1500 sheet in both the document and the defaults, which fixes the numbers
 * below: the 1.3333 ratio, and the 1000-line limit that allows one line every 2 pixels. Message
 * boxes go through SetBoxResponder, so warnings are collected instead of shown.
 */
#include "OptIdDlg.h"

#include "DivPattern.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "MessageBoxes.h"
#include "PropDlgEnv.h"
#include "SheetWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

/** The per-document options dialog on the shown document window of the property-dialog fixture. */
class OptIdDlgTest : public PropDlgTest {
protected:
    void SetUp() override
    {
        PropDlgTest::SetUp();
        // The sheet size the clamping and ratio cases are computed from: 2000 / 1500 shows as
        // 1.3333, and 2000 / 2 gives the 1000-line limit.
        Doc->ScrWidth = 2000;
        Doc->ScrHeight = 1500;
        EnvData->DefScrWidth = 2000;
        EnvData->DefScrHeight = 1500;
        EnvData->IndFixRatio = false;
        // Created after the base SetUp so that Doc exists when SetDoc binds the dialog to it.
        Opt = std::make_unique<TOptIndDlg>();
        Opt->SetDoc(Doc.get());
    }
    void TearDown() override
    {
        // The dialog goes first because the base TearDown destroys the Doc it was given through
        // SetDoc.
        Opt.reset();
        PropDlgTest::TearDown();
    }
    /** Chooses a division type as the user does. */
    void ChooseDivMode(int mode)
    {
        Opt->DivModComboBox->setCurrentIndex(mode);
        Opt->DivModComboBoxChange(false);
    }

    std::unique_ptr<TOptIndDlg> Opt;
};

// The width edit turns red on an out-of-range value. Moving focus to the height edit gives exactly
// one warning and returns focus to the width edit. Moving focus to Cancel by mouse gives no second
// warning.
TEST_F(OptIdDlgTest, LeavingARedSizeEditWarnsUnlessTowardsCancel)
{
    QStringList warnings;
    // Only warnings captioned 警告 are recorded; every box is answered with mrOk so nothing blocks.
    SetBoxResponder([&warnings](TBoxKind kind, const QString& text, const QString& caption) {
        if (kind == TBoxKind::Warning && caption == u"警告"_s) warnings.append(text);
        return mrOk;
    });
    Opt->show();
    QApplication::setActiveWindow(Opt.get());
    Opt->ScrWdEdit->setFocus(Qt::TabFocusReason);
    // Focus changes arrive as events, so they are processed before the text is changed or checked.
    Settle();
    Opt->ScrWdEdit->setText(u"50"_s);
    EXPECT_EQ(Opt->ScrWdEdit->palette().color(QPalette::Text), QColor(255, 0, 0));
    Opt->ScrHiEdit->setFocus(Qt::TabFocusReason);
    Settle();
    // This dialog's warning has no blank before the bracket.
    EXPECT_EQ(warnings, QStringList{u"入力した数値[50]は範囲を超えています"_s});
    EXPECT_EQ(QApplication::focusWidget(), Opt->ScrWdEdit);
    Opt->CancelBtn->setFocus(Qt::MouseFocusReason);
    Settle();
    EXPECT_EQ(warnings.size(), 1);
    Opt->ScrWdEdit->setText(u"2000"_s);
    EXPECT_NE(Opt->ScrWdEdit->palette().color(QPalette::Text), QColor(255, 0, 0));
    // Cleared so the responder and its captured list do not outlive this test.
    SetBoxResponder({});
}

// Each row loads a type and its parameters, then switches type as the user would. From pixels 400
// x 400 to counts, 2 x 2 is proposed; from counts 2 x 3 to a one-parameter type, 400 and 0 are
// proposed and the second edit is disabled.
TEST_F(OptIdDlgTest, DivisionTypeSwitchesProposeParametersThatFitTheType)
{
    struct Case {
        int FromMode, FromX, FromY, ToMode;
        QString X, Y;
        int ModeAfter;
        bool SecondEnabled;
    };
    const Case cases[] = {
        {dmPXN, 400, 400, dmDVN, QStringLiteral("2"), QStringLiteral("2"), dmDVN, true},
        {dmDVN, 2, 3, dmPXN, QStringLiteral("400"), QStringLiteral("400"), dmPXN, true},
        {dmDVN, 2, 3, dmTRH, QStringLiteral("400"), QStringLiteral("0"), dmTRH, false},
        {dmPXN, 150, 600, dmHXV, QStringLiteral("150"), QStringLiteral("0"), dmHXV, false},
        // From "無し" both parameters are 0: a count of 0 stays, and the type is kept.
        {dmNone, 0, 0, dmDVN, QStringLiteral("0"), QStringLiteral("0"), dmDVN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ToMode);
        // FormShow is called again for every row, so each switch starts from this row's document
        // values.
        Doc->ScrDivMode = c.FromMode;
        Doc->ScrDivX = c.FromX;
        Doc->ScrDivY = c.FromY;
        Opt->FormShow();
        ChooseDivMode(c.ToMode);
        EXPECT_EQ(Opt->DivPrm1Edit->text(), c.X);
        EXPECT_EQ(Opt->DivPrm2Edit->text(), c.Y);
        EXPECT_EQ(Opt->DivModComboBox->currentIndex(), c.ModeAfter);
        EXPECT_EQ(Opt->DivPrm2Edit->isEnabled(), c.SecondEnabled);
        EXPECT_TRUE(Opt->DivLwComboBox->isEnabled());
    }
}

// Typing 0 into the only parameter of a one-parameter type switches to 無し and disables the
// parameter and line-width controls.
TEST_F(OptIdDlgTest, TypingZeroIntoTheLastParameterSwitchesToNone)
{
    Doc->ScrDivMode = dmTRH;
    Doc->ScrDivX = 40;
    Opt->FormShow();
    Opt->DivPrm1Edit->setText(QStringLiteral("0"));
    EXPECT_EQ(Opt->DivModComboBox->currentIndex(), dmNone);
    EXPECT_FALSE(Opt->DivPrm1Edit->isEnabled());
    EXPECT_FALSE(Opt->DivLwComboBox->isEnabled());

    // A count type keeps going while one parameter is left.
    Doc->ScrDivMode = dmDVN;
    Doc->ScrDivX = 4;
    Doc->ScrDivY = 3;
    Opt->FormShow();
    Opt->DivPrm1Edit->setText(QStringLiteral("0"));
    // With Y still 3, the count type stays.
    EXPECT_EQ(Opt->DivModComboBox->currentIndex(), dmDVN);
}

// With the lock on, width 1000 gives height 1000 / 1.3333 = 750, and height 3000 gives width 4000.
TEST_F(OptIdDlgTest, RatioLockMirrorsTheOtherEdit)
{
    Opt->FormShow();
    EXPECT_EQ(Opt->RatioLabel->text(), QStringLiteral("(1.3333)"));
    Opt->FixRatioCheckBox->setChecked(true);
    Opt->ScrWdEdit->setText(QStringLiteral("1000"));
    EXPECT_EQ(Opt->ScrHiEdit->text(), QStringLiteral("750"));
    Opt->ScrHiEdit->setText(QStringLiteral("3000"));
    EXPECT_EQ(Opt->ScrWdEdit->text(), QStringLiteral("4000"));
    EXPECT_EQ(Opt->RatioLabel->text(), QStringLiteral("(1.3333)")); // not recomputed while locked

    // A size below 1 when the ratio was last computed: nothing is mirrored.
    Opt->FixRatioCheckBox->setChecked(false);
    // Unlocked, a height of 0 makes the label show (0.0000). Once locked on that ratio, width 1200
    // leaves the height at 0.
    Opt->ScrHiEdit->setText(QStringLiteral("0"));
    EXPECT_EQ(Opt->RatioLabel->text(), QStringLiteral("(0.0000)"));
    Opt->FixRatioCheckBox->setChecked(true);
    Opt->ScrWdEdit->setText(QStringLiteral("1200"));
    EXPECT_EQ(Opt->ScrHiEdit->text(), QStringLiteral("0"));
}

// Out-of-range values are shown neutrally and written back as 0. The title is trimmed. Width 0 and
// height 99999 are stored as MinSheetSize and MaxSheetSize. The scroll ranges follow the stored
// sizes, each plus 20.
TEST_F(OptIdDlgTest, OkWritesTheDocumentAndKeepsItDrawable)
{
    Doc->ScrDivMode = 9;   // unknown: shown as "無し", written as 0
    Doc->TitlePos = 12;    // shows no position
    Opt->FormShow();
    EXPECT_EQ(Opt->DivModComboBox->currentIndex(), dmNone);
    EXPECT_EQ(Opt->TitPosComboBox->currentIndex(), -1);
    Opt->TitleEdit->setText(QStringLiteral("  構想メモ\t"));
    Opt->ScrWdEdit->setText(QStringLiteral("0"));
    Opt->ScrHiEdit->setText(QStringLiteral("99999"));
    Opt->OKBtnClick();
    EXPECT_EQ(Doc->DataTitle, QStringLiteral("構想メモ"));
    EXPECT_EQ(Doc->ScrDivMode, dmNone);
    EXPECT_EQ(Doc->TitlePos, 0);
    EXPECT_EQ(Doc->ScrWidth, MinSheetSize);
    EXPECT_EQ(Doc->ScrHeight, MaxSheetSize);
    EXPECT_EQ(Window->HorzScrollBar.Range(), MinSheetSize + 20);
    EXPECT_EQ(Window->VertScrollBar.Range(), MaxSheetSize + 20);
}

// Blanks and control characters are removed only at the ends. A full-width space at the ends is
// kept, and so is a tab inside the text.
TEST_F(OptIdDlgTest, TitleLosesBlanksAndControlCharactersAtItsEndsOnly)
{
    struct Case {
        const char16_t* Typed;
        const char16_t* Stored;
    };
    const Case cases[] = {
        {u"  構想メモ\t", u"構想メモ"},
        {u"\x01\x1f題名\r\n", u"題名"},           // control characters go
        {u"\u3000題名\u3000", u"\u3000題名\u3000"}, // a full-width space is text
        {u"a\tb", u"a\tb"},
    };
    for (const Case& c : cases) {
        // Each case reloads the dialog, so titles from earlier cases do not carry over.
        Opt->FormShow();
        Opt->TitleEdit->setText(QString::fromUtf16(c.Typed));
        Opt->OKBtnClick();
        EXPECT_EQ(Doc->DataTitle, QString::fromUtf16(c.Stored)) << QString::fromUtf16(c.Typed).toStdString();
    }
}

// Widths that are not among the combo's items (2, 4, 0, 12) are still shown and written back
// unchanged.
TEST_F(OptIdDlgTest, ALineWidthOutsideTheListIsShownAndKeptUntilAnotherIsChosen)
{
    Doc->ScrDivMode = dmDVN;
    for (const int width : {2, 4, 0, 12}) {
        Doc->ScrDivLw = width;
        Opt->FormShow();
        EXPECT_EQ(Opt->DivLwComboBox->currentText(), QString::number(width));
        Opt->OKBtnClick();
        EXPECT_EQ(Doc->ScrDivLw, width);
    }
    // The own width sits among the others in order, and a chosen width replaces it.
    Doc->ScrDivLw = 2;
    Opt->FormShow();
    QStringList items;
    for (int i = 0; i < Opt->DivLwComboBox->count(); ++i) items.append(Opt->DivLwComboBox->itemText(i));
    // 2 is inserted in order among the listed widths 1, 3, 5, 7, 9.
    EXPECT_EQ(items, QStringList({u"1"_s, u"2"_s, u"3"_s, u"5"_s, u"7"_s, u"9"_s}));
    Opt->DivLwComboBox->setCurrentIndex(Opt->DivLwComboBox->findText(u"5"_s));
    Opt->OKBtnClick();
    EXPECT_EQ(Doc->ScrDivLw, 5);
    Opt->FormShow(); // a listed width adds nothing
    // Back to the five listed widths: the inserted 2 is gone and 5 is already an item.
    EXPECT_EQ(Opt->DivLwComboBox->count(), 5);
    EXPECT_EQ(Opt->DivLwComboBox->currentText(), u"5"_s);
}

TEST_F(OptIdDlgTest, DivisionParametersAreClampedToOneLinePerTwoPixels)
{
    struct Case {
        int Mode, X, Y, WantX, WantY;
    };
    const Case cases[] = {
        {dmDVN, 5000, 40, 1000, 40}, // at most a line every 2 pixels of a 2000 x 1500 sheet
        {dmPXN, 1, 0, 2, 0},         // 0 draws no lines that way and stays
        {dmTRV, 2, 0, 3, 0},
        {dmHXH, 80, 0, 80, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode);
        Doc->ScrWidth = 2000;
        Doc->ScrHeight = 1500;
        Doc->ScrDivMode = c.Mode;
        Doc->ScrDivX = c.X;
        Doc->ScrDivY = c.Y;
        ClampDocumentOptions(*Doc);
        EXPECT_EQ(Doc->ScrDivX, c.WantX);
        EXPECT_EQ(Doc->ScrDivY, c.WantY);
    }
}

// Background and label font are set back to default. The title colour is set through a replaced
// colour chooser. The test checks the document, the window and the saved and reloaded file.
TEST_F(OptIdDlgTest, ColoursAndFontsBackToDefaultStayOutOfTheFile)
{
    EnvData->Background = 0x808000;
    Doc->ColBackground = 0x0000FF;
    Doc->ColTitle = 0x00FF00;
    Doc->FontLbl.Name = QStringLiteral("IPAMincho");
    Doc->FontIsDefault[3] = false;
    Card(10, 10, QStringLiteral("a"));
    Opt->FormShow();
    // No colour row is chosen yet, so the colour button starts disabled.
    EXPECT_FALSE(Opt->ColButton->isEnabled());

    Opt->ColComboBox->setCurrentRow(0);
    EXPECT_TRUE(Opt->DefColBtn->isEnabled());
    Opt->DefColBtnClick();
    // The working value becomes clNone while the swatch shows the environment's background.
    EXPECT_EQ(Opt->WorkingColor(0), clNone);
    EXPECT_EQ(Opt->ShownColor(0), EnvData->Background);
    // Replaces the colour dialog, so choosing returns 0x123456 without any user input.
    Opt->ChooseColor = [](TColor) { return std::optional<TColor>(0x123456); };
    Opt->ColComboBox->setCurrentRow(6);
    Opt->ColButtonClick();

    Opt->FontComboBox->setCurrentRow(3);
    EXPECT_TRUE(Opt->DefFontBtn->isEnabled());
    Opt->DefFontBtnClick();
    EXPECT_FALSE(Opt->DefFontBtn->isEnabled());
    Opt->OKBtnClick();

    EXPECT_EQ(Doc->ColBackground, clNone);
    EXPECT_EQ(Doc->ColTitle, 0x123456u);
    // With clNone stored, the window takes the environment's background colour.
    EXPECT_EQ(Window->Color(), EnvData->Background);
    EXPECT_TRUE(Doc->FontIsDefault[3]);
    // The card made before OK now points at the document's own fragment font.
    EXPECT_EQ(Doc->Frags->Items(0)->TextFont, &Doc->FontFrg);

    const QString path = Dir.filePath(QStringLiteral("opt.MTD"));
    ASSERT_TRUE(Doc->SaveToFile(path, false));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The background is written as the value that reads back as clNone. The default label font is
    // written not at all.
    EXPECT_TRUE(bytes.contains("ColBackground=0x1fffffff"));
    EXPECT_FALSE(bytes.contains("FontLbl"));
    EXPECT_TRUE(bytes.contains("ColTitle=0x00123456"));

    TFragSet reloaded(nullptr);
    reloaded.LoadFromFile(path, false);
    EXPECT_EQ(reloaded.ColTitle, 0x123456u);
    EXPECT_EQ(reloaded.ColBackground, clNone);
}

// Edits to the title and a colour reset are dropped on reject.
TEST_F(OptIdDlgTest, CancelLeavesTheDocumentUntouched)
{
    Doc->DataTitle = QStringLiteral("元");
    Doc->ColGrpFrame = 0x00FF00;
    Opt->FormShow();
    Opt->TitleEdit->setText(QStringLiteral("新"));
    Opt->ColComboBox->setCurrentRow(2);
    Opt->DefColBtnClick();
    Opt->reject();
    EXPECT_EQ(Doc->DataTitle, QStringLiteral("元"));
    EXPECT_EQ(Doc->ColGrpFrame, 0x00FF00u);
    // The next showing starts from the document again.
    Opt->FormShow();
    // FormShow reloads working colours from the document, not from the rejected edits.
    EXPECT_EQ(Opt->WorkingColor(2), 0x00FF00u);
}

} // namespace
