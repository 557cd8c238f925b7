#include "Main.h"

#include "ChildWin.h"
#include "Envdata.h"
#include "FindDlg.h"
#include "FindEx.h"
#include "FindExGrid.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Guard.h"
#include "MainShellFixture.h"
#include "inistore.h"

#include <QComboBox>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

class MainFind : public MainShell {
protected:
    void TearDown() override
    {
        SetErrorReporter({});
        // The search window made by the tool command belongs to the main window.
        MainShell::TearDown();
    }
    /** Answers the next find dialog with the term in the mode and OK. */
    static void AnswerFind(const QString& term, int mode = 0)
    {
        QTimer::singleShot(0, [term, mode] {
            FindSetDlg->FindModeComboBox->setCurrentIndex(mode);
            FindSetDlg->FindComboBox->setEditText(term);
            FindSetDlg->StartActionExecute();
        });
    }
    TAction* A(const char* name) const { return Form->Action(QString::fromLatin1(name)); }
    void Update(const char* name) const { A(name)->OnUpdate(); }
};

TEST_F(MainFind, FindIsEnabledWithADocumentWindowAndReportsItsHits)
{
    Start({});
    Update("EditFind");
    EXPECT_FALSE(A("EditFind")->isEnabled());
    A("ToolFindEx")->OnUpdate();
    EXPECT_TRUE(A("ToolFindEx")->isEnabled()) << "the search window can always be shown";

    const QString path = WriteDoc(u"a.MTD"_s, QString(), 3);
    ASSERT_NE(Form->OpenDocWindow(path), nullptr);
    TFragSet* doc = Form->ActiveDoc();
    Update("EditFind");
    EXPECT_TRUE(A("EditFind")->isEnabled());

    AnswerFind(u"  frag\u3000"_s);
    A("EditFind")->trigger();
    EXPECT_EQ(Form->StatusText(3), u"3枚の断片が見つかりました [frag]"_s);
    EXPECT_EQ(EnvData->SearchText, u"frag"_s);
    EXPECT_EQ(doc->SelFrags->Count(), 3);
    EXPECT_EQ(EnvData->FindHistory.value(0), u"frag"_s);

    // With several selected the find looks only among them.
    doc->Frags->Items(2)->Selected = false;
    doc->UpdateSelection(false);
    AnswerFind(u"frag [12]"_s, 4);
    A("EditFind")->trigger();
    EXPECT_EQ(Form->StatusText(3), u"1枚の断片が見つかりました [frag [12]]"_s);
    EXPECT_EQ(doc->SingleSelected(), doc->Frags->FindByID(1));

    // A single selected fragment is no scope: the whole document is searched.
    AnswerFind(u"frag\\s2"_s);
    A("EditFind")->trigger();
    EXPECT_EQ(doc->SingleSelected(), doc->Frags->FindByID(2));

    AnswerFind(u"kiwi"_s);
    A("EditFind")->trigger();
    EXPECT_EQ(Form->StatusText(3), u"[kiwi]が見つかりません"_s);
    EXPECT_TRUE(doc->SelFrags->isEmpty());
}

TEST_F(MainFind, AFindThatLeftFragmentsOutShowsItsHitsAndSaysSo)
{
    QStringList errors;
    SetErrorReporter([&errors](const QString& message) { errors.append(message); });
    Start({});
    const QString path = WriteDoc(u"a.MTD"_s, QString(), 3);
    ASSERT_NE(Form->OpenDocWindow(path), nullptr);
    TFragSet* doc = Form->ActiveDoc();
    // The pattern backtracks on this card; with the find's time spent only it is left out.
    doc->Frags->Items(0)->TX = QString(60, u'a');
    doc->FindTimeLimit = std::chrono::milliseconds(-1);

    Update("EditFind");
    AnswerFind(u"(a|aa){1,12}[bc]|frag"_s, 4);
    A("EditFind")->trigger();
    EXPECT_EQ(Form->StatusText(3), u"2枚の断片が見つかりました [(a|aa){1,12}[bc]|frag]"_s);
    EXPECT_EQ(errors, QStringList{u"正規表現の照合が複雑すぎるため、1枚の断片を検索できませんでした [(a|aa){1,12}[bc]|frag]"_s});
    EXPECT_EQ(doc->SelFrags->Count(), 2);
}

TEST_F(MainFind, TheToolCommandTogglesTheSearchWindowWhichOpensItsHits)
{
    const QString a = WriteDoc(u"a.MTD"_s, QString(), 2);
    WriteDoc(u"b.MTD"_s, u"題"_s, 3);
    Start({});
    A("ToolFindEx")->trigger();
    ASSERT_TRUE(FindExForm);
    EXPECT_TRUE(FindExForm->isVisible());

    TFindExForm* f = FindExForm;
    f->EndPauseMs = 0;
    f->ObjModeComboBox->setCurrentIndex(1);
    f->ExeModeComboBox->setCurrentIndex(0);
    f->FindModeComboBox->setCurrentIndex(0);
    f->FindComboBox->setEditText(u"frag\\s1"_s);
    f->ObjDirComboBox->setEditText(Dir.path());
    f->StartActionUpdate();
    ASSERT_TRUE(f->StartAction->isEnabled());
    f->StartAction->trigger();
    ASSERT_EQ(f->Results.Count(), 2);
    // The first hit's document was opened through the one document-opening operation, its fragment selected.
    ASSERT_EQ(FileNames(), QStringList{a});
    EXPECT_EQ(Form->ActiveDoc()->SingleSelected(), Form->ActiveDoc()->Frags->FindByID(1));
    EXPECT_TRUE(f->ResultIsCurrent());

    f->ResultGrid->setCurrentIndex(f->ResultModel->index(1, 0));
    f->ResultGridClick();
    EXPECT_EQ(FileNames().size(), 2);
    EXPECT_EQ(Form->ActiveDoc()->DataTitle, u"題"_s);

    // A search of the open documents finds the same two, and an add run lists neither again.
    f->ObjModeComboBox->setCurrentIndex(0);
    f->ExeModeComboBox->setCurrentIndex(1);
    f->StartActionUpdate();
    f->StartAction->trigger();
    EXPECT_EQ(f->Results.Count(), 2);

    A("ToolFindEx")->trigger();
    EXPECT_FALSE(FindExForm->isVisible());
    EXPECT_TRUE(IniStore->ReadString(u"FindEx"_s, u"WinWidth"_s, QString()).size() > 0);
}

} // namespace
