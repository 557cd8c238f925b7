/*
 * Tests for the fragment property dialog. Each test fills a TPropDlgRequest, calls Prepare, sets
 * controls as a user would, and ends with OkActionExecute, reject or a modal Execute. It then
 * checks the document's fragments, undo count, Modified flag and what was drawn on the sheet.
 * Prepare must run before any control is touched, because it loads the controls from the request
 * and the current selection. The fixture supplies Dlg, Doc, Window, EnvData and IniStore, plus the
 * helpers Card, Select, NewRequest, EditRequest and PixelAt.
 */
#include "PropDlgEnv.h"

#include "Envdata.h"
#include "Fraglist.h"
#include "Grpinfs.h"
#include "PropMemo.h"
#include "SheetWindow.h"
#include "UpDownButtons.h"
#include "inistore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

namespace {

// qRgb sets a full alpha byte; masking with 0xFFFFFF drops it, so a comparison looks only at red,
// green and blue.
QRgb Rgb(TColor c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
}

} // namespace

// A default-constructed request with only NewFrag set is refused: both Prepare and Execute return
// false, and no fragment appears.
TEST_F(PropDlgTest, RequestWithoutDocumentChangesNothing)
{
    TPropDlgRequest r;
    r.NewFrag = true;
    EXPECT_FALSE(Dlg->Prepare(r));
    EXPECT_FALSE(Dlg->Execute(r));
    EXPECT_EQ(Doc->Frags->size(), 0);
}

// OK on a new fragment adds exactly one fragment with the dialog's defaults (width 10, height 3,
// black on white) and takes one undo point. It also lays out and paints the fragment right away.
TEST_F(PropDlgTest, NewFragmentOkMakesOneUndoPointAndDrawsIt)
{
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    EXPECT_EQ(Dlg->windowTitle(), QStringLiteral("新規断片の作成"));
    EXPECT_TRUE(Dlg->NormalRadioBtn->isChecked());
    Dlg->Memo1->SetText(QStringLiteral("一行目\r\n二行目"));
    Dlg->LinkNameEdit->setText(QStringLiteral("/tmp/notes.txt"));
    Dlg->OkActionExecute();

    EXPECT_EQ(Dlg->result(), QDialog::Accepted);
    ASSERT_EQ(Doc->Frags->size(), 1);
    TFragment* f = Doc->Frags->first();
    // The memo's CR LF is stored as the default line-break string "＼", so two lines become one
    // stored string.
    EXPECT_EQ(f->TX, QStringLiteral("一行目＼二行目"));
    EXPECT_EQ(f->LK, QStringLiteral("/tmp/notes.txt"));
    EXPECT_EQ(f->Kind, fkText);
    EXPECT_EQ(f->WD, 10);
    EXPECT_EQ(f->HI, 3);
    EXPECT_EQ(f->FG, clBlack);
    EXPECT_EQ(f->BG, clWhite);
    EXPECT_TRUE(Doc->Modified);
    EXPECT_EQ(Doc->UndoCount, 1);
    EXPECT_TRUE(f->LaidOut);
    // Drawn at once: its white background is on the sheet.
    const TRect r = f->WinRect;
    // The pixel sampled is 3 pixels inside the bottom-right corner of the window rectangle, which
    // lies within the fragment's own background.
    EXPECT_EQ(PixelAt(r.Right - 3, r.Bottom - 3), Rgb(clWhite));

    // One Undo removes the fragment again, which shows the single undo point covered the whole
    // creation.
    Doc->Undo();
    EXPECT_EQ(Doc->Frags->size(), 0);
}

TEST_F(PropDlgTest, CancelLeavesTheDocumentAlone)
{
    TFragment* card = Card(10, 10, QStringLiteral("keep"));
    ASSERT_TRUE(Dlg->Prepare(EditRequest(card)));
    Dlg->Memo1->SetText(QStringLiteral("changed"));
    Dlg->reject();
    EXPECT_EQ(Dlg->result(), QDialog::Rejected);
    EXPECT_EQ(card->TX, QStringLiteral("keep"));
    EXPECT_EQ(Doc->UndoCount, 0);
    EXPECT_FALSE(Doc->Modified);
    // Rejecting ends the request, so the dialog holds no target fragment after it closes.
    EXPECT_EQ(Dlg->TargetFrag, nullptr); // the request ends with the showing
}

// An edited fragment's fields appear in the dialog: "＼" is shown as CR LF, and group 2 is shown at
// list index 1 (index = group − 1). After OK, every field shown is written back.
TEST_F(PropDlgTest, SingleModeShowsAndWritesEveryField)
{
    TFragment* card = Card(20, 20, QStringLiteral("上＼下"), fkText, {2});
    card->FG = clRed;
    card->BG = clYellow;
    card->WD = 6;
    card->HI = 4;
    card->LK = QStringLiteral("/data/a.txt");
    ASSERT_TRUE(Dlg->Prepare(EditRequest(card)));
    EXPECT_EQ(Dlg->windowTitle(), QStringLiteral("プロパティ   - [ID:%1]").arg(card->ID));
    EXPECT_EQ(Dlg->Memo1->Text(), QStringLiteral("上\r\n下"));
    EXPECT_EQ(Dlg->FrgWdEdit->text(), QStringLiteral("6"));
    EXPECT_EQ(Dlg->FrgHiEdit->text(), QStringLiteral("4"));
    EXPECT_EQ(Dlg->LinkNameEdit->text(), QStringLiteral("/data/a.txt"));
    EXPECT_EQ(Dlg->GroupComboBox->currentIndex(), 1);
    EXPECT_EQ(Dlg->MemoFontColor(), clRed);
    EXPECT_EQ(Dlg->MemoColor(), clYellow);

    Dlg->Memo1->SetText(QStringLiteral("新しい"));
    Dlg->FrgWdEdit->setText(QStringLiteral("12"));
    // Choosing a group from the list replaces the whole group path with that one group, so the old
    // path {2} becomes {5, -1, …}.
    Dlg->GroupComboBox->setCurrentIndex(4); // group 5
    Dlg->LinkNameEdit->setText(QStringLiteral("https://example.org/"));
    // ChooseColor replaces the colour dialog. The lambda answers blue, so triggering CharColAction
    // sets the text colour without any user input.
    Dlg->ChooseColor = [](TColor) { return std::optional<TColor>(clBlue); };
    Dlg->CharColAction->trigger();
    Dlg->OkActionExecute();

    EXPECT_EQ(card->TX, QStringLiteral("新しい"));
    EXPECT_EQ(card->WD, 12);
    EXPECT_EQ(card->FG, clBlue);
    EXPECT_EQ(card->BG, clYellow);
    EXPECT_EQ(card->LK, QStringLiteral("https://example.org/"));
    EXPECT_EQ(card->Groups, (TGroupList{5, -1, -1, -1, -1, -1}));
    EXPECT_TRUE(card->Selected);
    EXPECT_EQ(Doc->UndoCount, 1);
    EXPECT_TRUE(Doc->Modified);

    // The ID is kept before Undo because Undo swaps in the snapshot's fragments, and the old
    // pointer may no longer be in the list.
    const int id = card->ID;
    Doc->Undo(); // the document's fragments are replaced by the snapshot's
    TFragment* back = Doc->Frags->FindByID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->TX, QStringLiteral("上＼下"));
    EXPECT_EQ(back->Groups[0], 2);
}

// With ShowDstGrp on, moving a fragment into a hidden group makes that group visible. Here index 6
// is group 7, whose VS flag was cleared beforehand.
TEST_F(PropDlgTest, EditingIntoAnotherGroupShowsItWithShowDstGrp)
{
    EnvData->ShowDstGrp = true;
    TFragment* card = Card(20, 20, QStringLiteral("a"), fkText, {2, 3});
    Card(60, 60, QStringLiteral("b"), fkText, {7});
    Doc->GrpInfs->Slots[7].VS = false;
    ASSERT_TRUE(Dlg->Prepare(EditRequest(card)));
    Dlg->GroupComboBox->setCurrentIndex(6);
    Dlg->OkActionExecute();
    EXPECT_EQ(card->Groups, (TGroupList{7, -1, -1, -1, -1, -1}));
    EXPECT_TRUE(Doc->GrpInfs->Slots[7].VS);
}

// Two new fragments without a given position are placed 2 pixels right and 2 pixels down from the
// previous one, and each takes its own undo point.
TEST_F(PropDlgTest, NewFragmentsCascadeWithoutPosition)
{
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Dlg->Prepare(NewRequest()));
        Dlg->Memo1->SetText(QStringLiteral("x"));
        Dlg->OkActionExecute();
    }
    ASSERT_EQ(Doc->Frags->size(), 2);
    const TRect a = Doc->Frags->at(0)->Rect;
    const TRect b = Doc->Frags->at(1)->Rect;
    EXPECT_EQ(b.Left, a.Left + 2);
    EXPECT_EQ(b.Top, a.Top + 2);
    EXPECT_EQ(Doc->UndoCount, 2);
}

// A given position is in window coordinates, so the horizontal scroll of 100 is added: PosX 30
// becomes Left 130, while Top stays 40. A given group selects its list entry (group 5 at index 4),
// and leaving that entry unchanged keeps the full given path.
TEST_F(PropDlgTest, NewFragmentAtAGivenPointKeepsItsGivenGroups)
{
    Window->HorzScrollBar.SetPosition(100);
    TPropDlgRequest r = NewRequest();
    r.PosGiven = true;
    r.PosX = 30;
    r.PosY = 40;
    r.GroupGiven = true;
    r.GroupNo = 5;
    r.GroupPath = {5, 2, -1, -1, -1, -1};
    ASSERT_TRUE(Dlg->Prepare(r));
    EXPECT_EQ(Dlg->GroupComboBox->currentIndex(), 4);
    Dlg->OkActionExecute();
    TFragment* f = Doc->Frags->last();
    EXPECT_EQ(f->Groups, (TGroupList{5, 2, -1, -1, -1, -1}));
    EXPECT_EQ(f->Rect.Left, 130);
    EXPECT_EQ(f->Rect.Top, 40);

    // Another group chosen in the list: that group alone.
    ASSERT_TRUE(Dlg->Prepare(r));
    // Index 8 is group 9. Because it differs from the given group, the given path is dropped and
    // only {9} is stored.
    Dlg->GroupComboBox->setCurrentIndex(8);
    Dlg->OkActionExecute();
    EXPECT_EQ(Doc->Frags->last()->Groups, (TGroupList{9, -1, -1, -1, -1, -1}));
}

// A given group path does not carry over to the next request. Picking group 5 by hand afterwards
// stores only {5}, not the earlier {5, 2}.
TEST_F(PropDlgTest, NewFragmentWithoutGivenGroupDoesNotInheritOuterGroups)
{
    TPropDlgRequest r = NewRequest();
    r.GroupGiven = true;
    r.GroupNo = 5;
    r.GroupPath = {5, 2, -1, -1, -1, -1};
    ASSERT_TRUE(Dlg->Prepare(r));
    Dlg->reject();

    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    Dlg->GroupComboBox->setCurrentIndex(4); // group 5 again, by hand
    Dlg->OkActionExecute();
    EXPECT_EQ(Doc->Frags->last()->Groups, (TGroupList{5, -1, -1, -1, -1, -1}));
}

// A new fragment starts with the colours of a selected text card. A selected plate does not pass
// on its colours, so the defaults of black on white apply.
TEST_F(PropDlgTest, NewFragmentStartsWithColoursOfTheSelectedTextCard)
{
    TFragment* card = Card(10, 10, QStringLiteral("c"));
    card->FG = clRed;
    card->BG = clYellow;
    Select({card});
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    EXPECT_EQ(Dlg->MemoFontColor(), clRed);
    EXPECT_EQ(Dlg->MemoColor(), clYellow);
    Dlg->reject();

    TFragment* plate = Card(50, 50, QStringLiteral("p"), fkPlate, {3});
    Select({plate});
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    EXPECT_EQ(Dlg->MemoFontColor(), clBlack);
    EXPECT_EQ(Dlg->MemoColor(), clWhite);
}

// The loop runs once with transparency ticked and once without. For an image, the size box becomes
// a magnification, the default size is 1 by 2, and BG records transparency: clNone when ticked,
// clWhite otherwise.
TEST_F(PropDlgTest, NewImageStoresTransparencyAsBackground)
{
    for (bool transparent : {true, false}) {
        ASSERT_TRUE(Dlg->Prepare(NewRequest()));
        Dlg->TypeImgAction->trigger();
        EXPECT_EQ(Dlg->SizeGroupBox->title(), QStringLiteral("倍率(&S)"));
        // OK stays disabled while the link is empty, because an image needs a file. UpdateActions
        // recomputes the enabled state after the link is filled in.
        EXPECT_FALSE(Dlg->OkAction->isEnabled()); // an image needs a link
        Dlg->LinkNameEdit->setText(QStringLiteral("/nonexistent/pic.png"));
        Dlg->UpdateActions();
        EXPECT_TRUE(Dlg->OkAction->isEnabled());
        Dlg->TrnsChkBox->setChecked(transparent);
        Dlg->OkActionExecute();
        TFragment* f = Doc->Frags->last();
        EXPECT_EQ(f->Kind, fkImage);
        EXPECT_EQ(f->WD, 1);
        EXPECT_EQ(f->HI, 2);
        EXPECT_EQ(f->BG, transparent ? clNone : clWhite);
    }
}

// A symbol with empty text disables OK. OkActionExecute is then a no-op with no fragment and no
// undo point, and typing text enables OK again.
TEST_F(PropDlgTest, SymbolNeedsText)
{
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    Dlg->TypeSymAction->trigger();
    EXPECT_FALSE(Dlg->OkAction->isEnabled());
    Dlg->OkActionExecute();
    EXPECT_EQ(Doc->Frags->size(), 0);
    EXPECT_EQ(Doc->UndoCount, 0);
    Dlg->Memo1->SetText(QStringLiteral("★"));
    EXPECT_TRUE(Dlg->OkAction->isEnabled());
}

// Plate creation is allowed only where it would be the group's first plate. Group 4 already has
// one, and the MaxGroupNo entry means no group, so both disable OK and refuse the plate.
TEST_F(PropDlgTest, PlateIsRefusedWhereItWouldBeASecondPlateOrHaveNoGroup)
{
    Card(10, 10, QStringLiteral("見出し"), fkPlate, {4});
    TPropDlgRequest r = NewRequest();
    r.GroupGiven = true;
    r.GroupNo = 3;
    r.GroupPath = {3, -1, -1, -1, -1, -1};
    ASSERT_TRUE(Dlg->Prepare(r));
    EXPECT_TRUE(Dlg->TypePltAction->isEnabled());
    Dlg->TypePltAction->trigger();
    ASSERT_EQ(Dlg->Kind, fkPlate);
    Dlg->Memo1->SetText(QStringLiteral("表札"));
    EXPECT_TRUE(Dlg->OkAction->isEnabled());

    Dlg->GroupComboBox->setCurrentIndex(3); // group 4 has a plate
    EXPECT_FALSE(Dlg->OkAction->isEnabled());
    EXPECT_FALSE(Dlg->TypePltAction->isEnabled());
    Dlg->GroupComboBox->setCurrentIndex(MaxGroupNo); // no group
    EXPECT_FALSE(Dlg->OkAction->isEnabled());
    Dlg->OkActionExecute();
    EXPECT_EQ(Doc->Frags->size(), 1);

    // Index 2 is group 3, which has no plate, so OK now succeeds and the new plate becomes the
    // name source of group 3.
    Dlg->GroupComboBox->setCurrentIndex(2);
    Dlg->OkActionExecute();
    EXPECT_EQ(Doc->Frags->size(), 2);
    EXPECT_EQ(Doc->GrpInfs->GetGroupName(3), Doc->Frags->last());
}

// A MakePlate request fixes the kind to plate and locks the group list to the given group. The
// other three kind actions are disabled, and reject clears MakePlate again.
TEST_F(PropDlgTest, PlateRequestLocksGroupAndKind)
{
    TPropDlgRequest r = NewRequest();
    r.GroupGiven = true;
    r.GroupNo = 6;
    r.GroupPath = {6, -1, -1, -1, -1, -1};
    r.MakePlate = true;
    ASSERT_TRUE(Dlg->Prepare(r));
    EXPECT_TRUE(Dlg->PlateRadioBtn->isChecked());
    EXPECT_FALSE(Dlg->GroupComboBox->isEnabled());
    EXPECT_FALSE(Dlg->TypeFrgAction->isEnabled());
    EXPECT_FALSE(Dlg->TypeSymAction->isEnabled());
    EXPECT_FALSE(Dlg->TypeImgAction->isEnabled());
    EXPECT_TRUE(Dlg->TypePltAction->isEnabled());
    Dlg->reject();
    EXPECT_FALSE(Dlg->MakePlate);
}

// The list holds 101 entries: one per group, then "無所属" for no group at index 100. A plate with
// empty text names its group "グループ" plus the number padded to two places ("グループ 7", "グループ12"). A
// plate with text names it by that text.
TEST_F(PropDlgTest, GroupListNamesPlatesAndBlankGroups)
{
    Card(10, 10, QString(), fkPlate, {7});
    Card(10, 40, QString(), fkPlate, {12});
    Card(10, 80, QStringLiteral("名前"), fkPlate, {13});
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    ASSERT_EQ(Dlg->GroupComboBox->count(), 101);
    EXPECT_EQ(Dlg->GroupComboBox->itemText(6), QStringLiteral("グループ 7"));
    EXPECT_EQ(Dlg->GroupComboBox->itemText(11), QStringLiteral("グループ12"));
    EXPECT_EQ(Dlg->GroupComboBox->itemText(12), QStringLiteral("名前"));
    EXPECT_EQ(Dlg->GroupComboBox->itemText(100), QStringLiteral("無所属"));
}

// Selecting a text card and an image, then sending an edit request with no target, opens multi
// mode. In this mode the memo is read-only, the kind cannot be changed, and the Chg flags start
// false until the user edits a field.
TEST_F(PropDlgTest, MultiModeWritesOnlyChangedFieldsToFittingKinds)
{
    TFragment* card = Card(10, 10, QStringLiteral("card"));
    TFragment* image = Card(100, 10, QString(), fkImage);
    card->WD = 5;
    image->WD = 1;
    image->HI = 1;
    image->BG = clNone;
    Select({card, image});
    ASSERT_TRUE(Dlg->Prepare(EditRequest(nullptr)));
    EXPECT_TRUE(Dlg->MultiMode);
    EXPECT_TRUE(Dlg->NormalRadioBtn->isChecked());
    EXPECT_TRUE(Dlg->Memo1->isReadOnly());
    for (QAction* a : {Dlg->TypeFrgAction, Dlg->TypePltAction, Dlg->TypeSymAction, Dlg->TypeImgAction})
        EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(Dlg->ChgWidth);
    EXPECT_EQ(Dlg->FrgWdEdit->text(), QStringLiteral("5"));

    // Editing the width sets ChgWidth. Only the text card takes the new width: the image keeps WD
    // 1, and neither text nor background is touched.
    Dlg->FrgWdEdit->setText(QStringLiteral("8"));
    EXPECT_TRUE(Dlg->ChgWidth);
    Dlg->OkActionExecute();
    EXPECT_EQ(card->WD, 8);
    EXPECT_EQ(image->WD, 1);
    EXPECT_EQ(card->TX, QStringLiteral("card"));
    EXPECT_EQ(image->BG, clNone);
    EXPECT_EQ(Doc->UndoCount, 1);
}

// Two images whose backgrounds differ show a partially checked transparency box and "*.*" as a
// mixed link. OK without touching the box leaves each background as it was, while MT is expected
// to grow above 1.0 for both images.
TEST_F(PropDlgTest, MultiModeImagesStartMixedAndKeepBackgroundsUntouched)
{
    TFragment* a = Card(10, 10, QString(), fkImage);
    TFragment* b = Card(100, 10, QString(), fkImage);
    a->BG = clNone;
    b->BG = clWhite;
    a->MT = b->MT = 1.0;
    Select({a, b});
    ASSERT_TRUE(Dlg->Prepare(EditRequest(nullptr)));
    EXPECT_EQ(Dlg->TrnsChkBox->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(Dlg->LinkNameEdit->text(), QStringLiteral("*.*"));
    Dlg->OkActionExecute();
    EXPECT_EQ(a->BG, clNone);
    EXPECT_EQ(b->BG, clWhite);
    EXPECT_GT(a->MT, 1.0);
    EXPECT_GT(b->MT, 1.0);
    EXPECT_EQ(Doc->UndoCount, 1);

    ASSERT_TRUE(Dlg->Prepare(EditRequest(nullptr)));
    // The next state after one click is not fixed here, so the test reads it back and expects both
    // backgrounds to follow it.
    Dlg->TrnsChkBox->click(); // leaves the mixed state: every background is written
    EXPECT_TRUE(Dlg->ChgBackColor);
    const bool ticked = Dlg->TrnsChkBox->checkState() == Qt::Checked;
    Dlg->OkActionExecute();
    EXPECT_EQ(a->BG, ticked ? clNone : clWhite);
    EXPECT_EQ(b->BG, a->BG);
}

// Selected fragments in different groups show no list entry (index -1). Choosing index 5 moves
// both into group 6, and the group change takes its own undo point, for two in total.
TEST_F(PropDlgTest, MultiModeGroupChangeTakesASecondUndoPoint)
{
    TFragment* a = Card(10, 10, QStringLiteral("a"), fkText, {1});
    TFragment* b = Card(100, 10, QStringLiteral("b"), fkText, {2});
    Select({a, b});
    ASSERT_TRUE(Dlg->Prepare(EditRequest(nullptr)));
    EXPECT_EQ(Dlg->GroupComboBox->currentIndex(), -1);
    Dlg->GroupComboBox->setCurrentIndex(5);
    EXPECT_TRUE(Dlg->ChgGroup);
    Dlg->OkActionExecute();
    EXPECT_EQ(a->Groups[0], 6);
    EXPECT_EQ(b->Groups[0], 6);
    EXPECT_EQ(Doc->UndoCount, 2);
}

// Return in the memo goes through DialogKey, which returns true when it consumes the key. With
// Accept_CR off, Return confirms. With Accept_CR and CR_ReturnKey on, Return breaks the line, and
// Ctrl+Return also breaks it unless OK_CtrlReturn is set. With CR_ReturnKey off the roles swap:
// Ctrl+Return breaks the line and a plain Return confirms.
TEST_F(PropDlgTest, EnterConfirmsOrBreaksTheLineAsTheSettingsSay)
{
    auto press = [this](Qt::KeyboardModifiers mods) {
        Dlg->Memo1->setFocus();
        return Dlg->DialogKey(Dlg->Memo1, Qt::Key_Return, mods);
    };
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    Dlg->Memo1->SetText(QStringLiteral("a"));
    EXPECT_TRUE(press(Qt::NoModifier));
    EXPECT_EQ(Doc->Frags->size(), 1); // Accept_CR off: OK

    EnvData->Accept_CR = true;
    EnvData->CR_ReturnKey = true;
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    Dlg->Memo1->SetText(QStringLiteral("a"));
    Dlg->Memo1->CaretToEnd();
    EXPECT_TRUE(press(Qt::NoModifier));
    EXPECT_EQ(Dlg->Memo1->Text(), QStringLiteral("a\r\n"));
    EXPECT_TRUE(press(Qt::ControlModifier)); // OK_CtrlReturn off: still a line break
    EXPECT_EQ(Doc->Frags->size(), 1);
    EnvData->OK_CtrlReturn = true;
    EXPECT_TRUE(press(Qt::ControlModifier));
    EXPECT_EQ(Doc->Frags->size(), 2);

    EnvData->CR_ReturnKey = false;
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    Dlg->Memo1->SetText(QStringLiteral("b"));
    Dlg->Memo1->CaretToEnd();
    EXPECT_TRUE(press(Qt::ControlModifier)); // a line break
    EXPECT_EQ(Dlg->Memo1->Text(), QStringLiteral("b\r\n"));
    EXPECT_TRUE(press(Qt::NoModifier));
    EXPECT_EQ(Doc->Frags->size(), 3);
}

// Up and Down on a kind button step through the enabled kinds in the order text, plate, symbol,
// image, wrapping at both ends. Left on the image button is consumed but keeps the image kind, and
// an arrow in the link edit is left to the edit (false).
TEST_F(PropDlgTest, EscapeCancelsAndArrowsStepThroughEnabledKinds)
{
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    // Down from the text card: the plate (enabled for a group without plate).
    EXPECT_TRUE(Dlg->DialogKey(Dlg->NormalRadioBtn, Qt::Key_Down, Qt::NoModifier));
    EXPECT_EQ(Dlg->Kind, fkPlate);
    EXPECT_TRUE(Dlg->DialogKey(Dlg->PlateRadioBtn, Qt::Key_Down, Qt::NoModifier));
    EXPECT_EQ(Dlg->Kind, fkSymbol);
    // Up from the text card wraps to the image.
    EXPECT_TRUE(Dlg->DialogKey(Dlg->NormalRadioBtn, Qt::Key_Up, Qt::NoModifier));
    EXPECT_EQ(Dlg->Kind, fkImage);
    EXPECT_TRUE(Dlg->DialogKey(Dlg->ImageRadioBtn, Qt::Key_Left, Qt::NoModifier));
    EXPECT_EQ(Dlg->Kind, fkImage);
    EXPECT_FALSE(Dlg->DialogKey(Dlg->LinkNameEdit, Qt::Key_Up, Qt::NoModifier));

    // Escape from the memo rejects the dialog, and nothing is created.
    EXPECT_TRUE(Dlg->DialogKey(Dlg->Memo1, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(Dlg->result(), QDialog::Rejected);
    EXPECT_EQ(Doc->Frags->size(), 0);
}

// Of several dropped URLs only the first is taken, converted to its local path and kept whole. The
// test path is over 300 characters long.
TEST_F(PropDlgTest, DroppedFilesGiveTheFirstWholePath)
{
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    const QString longPath = QStringLiteral("/") + QString(300, u'd') + QStringLiteral("/file.txt");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(longPath), QUrl::fromLocalFile(QStringLiteral("/b.txt")),
                  QUrl::fromLocalFile(QStringLiteral("/c.txt"))});
    Dlg->DropMime(&mime);
    EXPECT_EQ(Dlg->LinkNameEdit->text(), longPath);
}

// With LinkRelPath on, a dropped file is shown relative to the document's folder: /home/u/docs/ is
// removed, leaving pics/a.png. The fragment still stores the absolute path.
TEST_F(PropDlgTest, DroppedFileIsMadeRelativeWithLinkRelPath)
{
    EnvData->LinkRelPath = true;
    Doc->FileName = QStringLiteral("/home/u/docs/map.MTD");
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    Dlg->DropFiles({QStringLiteral("/home/u/docs/pics/a.png")});
    EXPECT_EQ(Dlg->LinkNameEdit->text(), QStringLiteral("pics/a.png"));
    Dlg->TypeImgAction->trigger();
    Dlg->OkActionExecute();
    EXPECT_EQ(Doc->Frags->last()->LK, QStringLiteral("/home/u/docs/pics/a.png")); // held absolute
}

// The limit is 2000 stored characters, and CR LF counts as 2. So 1997 + 2 + "b" fills it, "c" is
// cut, and a later "z" adds nothing.
TEST_F(PropDlgTest, MemoCountsLineBreaksAsTwoCharacters)
{
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    EXPECT_EQ(Dlg->Memo1->MaxLength(), 2000);
    Dlg->Memo1->SetText(QString(1997, u'a'));
    Dlg->Memo1->CaretToEnd();
    Dlg->Memo1->SetSelText(QStringLiteral("\r\nbc"));
    EXPECT_EQ(Dlg->Memo1->StoredLength(), 2000);
    EXPECT_EQ(Dlg->Memo1->Text(), QString(1997, u'a') + QStringLiteral("\r\nb"));
    Dlg->Memo1->SetSelText(QStringLiteral("z"));
    EXPECT_EQ(Dlg->Memo1->StoredLength(), 2000);
}

// Width steps from 39 to 40 and then stays, so 40 is the top of the range. An empty height edit
// steps from the up-down's last Position, and the edit and Position agree afterwards with a result
// of at least 1.
TEST_F(PropDlgTest, UpDownButtonsStepWithinTheRange)
{
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    Dlg->FrgWdEdit->setText(QStringLiteral("39"));
    Dlg->WdUpDownBtns->UpBtn->click();
    Dlg->WdUpDownBtns->UpBtn->click();
    EXPECT_EQ(Dlg->FrgWdEdit->text(), QStringLiteral("40"));
    Dlg->FrgHiEdit->setText(QString());
    Dlg->HiUpDownBtns->DownBtn->click(); // an empty edit steps from the last position
    EXPECT_EQ(Dlg->FrgHiEdit->text(), QString::number(std::max(1, Dlg->HiUpDown.Position)));
    EXPECT_EQ(Dlg->FrgHiEdit->text().toInt(), Dlg->HiUpDown.Position);
}

// ActionList1 must give the actions in this order with these object names, and the dialog's object
// name must be TFrgPropDlg, because the shortcut settings look them up by name.
TEST_F(PropDlgTest, ActionsCarryTheirNamesForTheShortcutSettings)
{
    const QStringList names{QStringLiteral("OkAction"), QStringLiteral("TypeFrgAction"), QStringLiteral("TypePltAction"),
                            QStringLiteral("TypeSymAction"), QStringLiteral("TypeImgAction"), QStringLiteral("FitWdAction"),
                            QStringLiteral("FitHiAction"), QStringLiteral("CharColAction"), QStringLiteral("BackColAction"),
                            QStringLiteral("RefLinkAction"), QStringLiteral("GetLnkInfAction")};
    QStringList got;
    for (QAction* a : Dlg->ActionList1()) got.append(a->objectName());
    EXPECT_EQ(got, names);
    EXPECT_EQ(Dlg->objectName(), QStringLiteral("TFrgPropDlg"));
}

// A link ending in .HTML, in any letter case, shows the page-info items (title, description,
// keywords) together with the path, file and name items. Each item inserts its text at the memo
// caret: the name item puts "page" between the brackets.
TEST_F(PropDlgTest, LinkMenuShowsFittingItemsAndInsertsAtTheCaret)
{
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    Dlg->LinkNameEdit->setText(QStringLiteral("/nowhere/page.HTML"));
    Dlg->PopupMenu1Popup();
    QStringList visible;
    for (QAction* a : Dlg->PopupMenu1->actions())
        if (a->isVisible() && !a->isSeparator()) visible.append(a->objectName());
    EXPECT_EQ(visible, (QStringList{QStringLiteral("PopGetTitItem"), QStringLiteral("PopGetDscItem"),
                                    QStringLiteral("PopGetKeyItem"), QStringLiteral("PopGetPathItem"),
                                    QStringLiteral("PopGetFileItem"), QStringLiteral("PopGetNameItem")}));

    Dlg->Memo1->SetText(QStringLiteral("[]"));
    QTextCursor cursor = Dlg->Memo1->textCursor();
    cursor.setPosition(1);
    Dlg->Memo1->setTextCursor(cursor);
    for (QAction* a : Dlg->PopupMenu1->actions())
        if (a->objectName() == QStringLiteral("PopGetNameItem")) a->trigger();
    EXPECT_EQ(Dlg->Memo1->Text(), QStringLiteral("[page]"));
    // The title of a file that does not exist inserts nothing.
    for (QAction* a : Dlg->PopupMenu1->actions())
        if (a->objectName() == QStringLiteral("PopGetTitItem")) a->trigger();
    EXPECT_EQ(Dlg->Memo1->Text(), QStringLiteral("[page]"));
}

// Choosing a file whose extension is EMF (matched in upper case here) ticks transparency, while a
// PNG leaves it as set. Either choice fills the link, and the file's folder is saved under
// General/FrgPropDlgImageDir.
TEST_F(PropDlgTest, ChosenMetafileTicksTransparencyAndIsRemembered)
{
    ASSERT_TRUE(Dlg->Prepare(NewRequest()));
    Dlg->TypeImgAction->trigger();
    Dlg->TrnsChkBox->setChecked(false);
    Dlg->LinkChosen(QStringLiteral("/pics/logo.png"), true);
    EXPECT_FALSE(Dlg->TrnsChkBox->isChecked());
    Dlg->LinkChosen(QStringLiteral("/pics/chart.EMF"), true);
    EXPECT_TRUE(Dlg->TrnsChkBox->isChecked());
    EXPECT_EQ(Dlg->LinkNameEdit->text(), QStringLiteral("/pics/chart.EMF"));
    EXPECT_EQ(IniStore->ReadString(QStringLiteral("General"), QStringLiteral("FrgPropDlgImageDir"), QString()),
              QStringLiteral("/pics"));
}

// Execute runs the dialog modally. The zero-delay timers fire once its event loop is running and
// press OK or Cancel. Execute returns true for OK and false for Cancel, and Cancel adds neither a
// fragment nor an undo point.
TEST_F(PropDlgTest, ModalRunReportsOkAndCancel)
{
    TPropDlgRequest r = NewRequest();
    QTimer::singleShot(0, Dlg.get(), [this] {
        Dlg->Memo1->SetText(QStringLiteral("modal"));
        Dlg->OkBtn->click();
    });
    EXPECT_TRUE(Dlg->Execute(r));
    ASSERT_EQ(Doc->Frags->size(), 1);
    EXPECT_EQ(Doc->Frags->first()->TX, QStringLiteral("modal"));

    QTimer::singleShot(0, Dlg.get(), [this] { Dlg->CancelBtn->click(); });
    EXPECT_FALSE(Dlg->Execute(r));
    EXPECT_EQ(Doc->Frags->size(), 1);
    EXPECT_EQ(Doc->UndoCount, 1);
}
