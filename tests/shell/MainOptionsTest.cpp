// The options command: the dialog run modally, the settings re-applied to every document after OK,
// the application font settled either way, and the property dialog's shortcuts kept at exit.
#include "MainShellFixture.h"

#include "Envdata.h"
#include "Fragset.h"
#include "OptDlg.h"
#include "PropDlg.h"
#include "ShortCutText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

/** Runs the options command; while the dialog is open, act runs and then closes it with OK or Cancel. */
void RunOptions(TMindtesMainForm* form, std::function<void(TOptionDlg&)> act, bool ok)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ASSERT_NE(OptionDlg, nullptr);
        ASSERT_TRUE(OptionDlg->isVisible());
        act(*OptionDlg);
        ran = true;
        if (ok) {
            OptionDlg->OkAction->trigger();
        } else {
            OptionDlg->reject();
        }
    });
    form->Action(u"OptionSetup"_s)->trigger();
    EXPECT_TRUE(ran);
}

} // namespace

TEST_F(MainShell, OptionsOkReappliesTheSettingsToEveryDocumentButTheirOwnValues)
{
    const QString a = WriteDoc(u"a.MTD"_s, QString(), 2);
    const QString b = WriteDoc(u"b.MTD"_s, QString(), 2);
    Start({a, b});
    ASSERT_EQ(Form->DocWindows().size(), 2);
    TMDIChild* plain = Form->DocWindows()[0];
    TMDIChild* own = Form->DocWindows()[1];
    own->FragSet->ColBackground = clRed;
    own->SetColor(clRed);
    own->FragSet->FontIsDefault[0] = false;
    own->FragSet->FontFrg.Name = u"OwnFace"_s;

    RunOptions(Form, [](TOptionDlg& dlg) {
        dlg.SetItemColor(9, clLime);         // the window background
        dlg.FontHolder(0).Name = u"IPAMincho"_s; // the fragment font
        dlg.FontHolder(5).Name = u"IPAGothic"_s; // the group list font
    }, true);

    EXPECT_EQ(EnvData->Background, clLime);
    EXPECT_EQ(plain->Color(), clLime);
    EXPECT_EQ(plain->FragSet->FontFrg.Name, u"IPAMincho"_s);
    EXPECT_EQ(own->Color(), clRed);
    EXPECT_EQ(own->FragSet->FontFrg.Name, u"OwnFace"_s);
    EXPECT_EQ(own->FragSet->FontNam.Name, EnvData->Fonts[fnNamePlate].Name); // its other fonts follow
    EXPECT_EQ(Form->GroupListBox->font().family(), EnvData->Fonts[fnGroupList].ToQFont().family());
}

TEST_F(MainShell, OptionsCancelLeavesDocumentsAndPutsBackTheApplicationFont)
{
    const QString a = WriteDoc(u"a.MTD"_s, QString(), 1);
    Start({a});
    TMDIChild* child = Form->DocWindows()[0];
    const TColor before = child->Color();
    const TColor background = EnvData->Background;
    RunOptions(Form, [](TOptionDlg& dlg) {
        dlg.SetItemColor(9, clLime);
        dlg.NoGrpCheckBox->setChecked(!dlg.NoGrpCheckBox->isChecked());
        // A dialog font tried in the dialog is applied at once.
        dlg.FontComboBox->setCurrentIndex(9);
        dlg.ChooseFont = [](const TFont& current, bool) -> std::optional<TFont> {
            TFont f = current;
            f.Name = u"IPAMincho"_s;
            f.SetSize(9);
            return f;
        };
        dlg.FontButtonClick();
        EXPECT_EQ(QApplication::font().family(), u"IPAMincho"_s);
    }, false);
    EXPECT_EQ(EnvData->Background, background);
    EXPECT_EQ(child->Color(), before);
    EXPECT_EQ(QApplication::font().family(), EnvData->Fonts[fnDialog].ToQFont().family());
    EXPECT_NE(EnvData->Fonts[fnDialog].Name, u"IPAMincho"_s);
}

TEST_F(MainShell, OptionsListTheMainActionsForTheShortCutEditor)
{
    const QString a = WriteDoc(u"a.MTD"_s, QString(), 1);
    Start({a});
    RunOptions(Form, [this, a](TOptionDlg& dlg) {
        EXPECT_EQ(dlg.MainKeys.size(), Form->ActionList1->Actions().size());
        EXPECT_EQ(dlg.CurDocName, Form->ActiveDoc()->FileName);
        EXPECT_FALSE(dlg.CurDocName.isEmpty());
        EXPECT_FALSE(dlg.PropKeys.isEmpty());
    }, false);
    Form->FileNewExecute(); // an untitled document has no file to offer
    RunOptions(Form, [](TOptionDlg& dlg) { EXPECT_TRUE(dlg.CurDocName.isEmpty()); }, false);
}

TEST_F(MainShell, PropertyDialogShortCutsAreReadAtFirstUseAndWrittenAtExit)
{
    const QString ini = WriteFile(u"Mindtes.INI"_s, "[General]\r\n[ShortCut2]\r\nFitWdActionItem=Alt+W\r\n");
    // The first screen does not make the dialog; a program ended before it was made keeps the keys
    // (on a slow machine the timer after the first screen may have made it: the keys stay too).
    Form = new TMindtesMainForm(QStringList{u"-I"_s + ini});
    Form->show();
    Settle();
    Form->close();
    delete Form;
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(ini)).contains(u"FitWdActionItem=Alt+W"_s));

    // A dialog made before the first showing, as one asked for early: its keys are read too.
    Form = new TMindtesMainForm(QStringList{u"-I"_s + ini});
    FrgPropDlg = new TFrgPropDlg(Form);
    Form->show();
    Settle();
    EXPECT_EQ(KeySequenceToText(FrgPropDlg->FitWdAction->shortcut()), u"Alt+W"_s);
    Form->close();
    delete Form;

    // Made at its first use, after the start: the keys are there.
    Form = new TMindtesMainForm(QStringList{u"-I"_s + ini});
    Form->show();
    Settle();
    Form->EnsurePropertyDialog();
    ASSERT_NE(FrgPropDlg, nullptr);
    EXPECT_EQ(KeySequenceToText(FrgPropDlg->FitWdAction->shortcut()), u"Alt+W"_s);
    FrgPropDlg->FitHiAction->setShortcut(TextToKeySequence(u"Shift+Alt+H"_s));
    Form->close();
    const QString text = QString::fromUtf8(ReadBytes(ini));
    EXPECT_TRUE(text.contains(u"[ShortCut2]"_s)) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"FitWdActionItem=Alt+W"_s));
    EXPECT_TRUE(text.contains(u"FitHiActionItem=Shift+Alt+H"_s));
    EXPECT_TRUE(text.contains(u"OkActionItem=\r\n"_s));
}
