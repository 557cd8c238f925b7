/*
 * Test fixture that builds a main window with its tool windows on a settings file the test writes,
 * opens untitled documents, adds shown cards to them and forces the views to refresh. StartViews
 * has to run before NewDoc, StartWithDoc, AddFrag's window use and Refresh, since they all use
 * Form.
 */
#include "SideViewsFixture.h"

#include "AppEntry.h"
#include "ChildWin.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragset.h"

using namespace Qt::StringLiterals;

void SideViews::TearDown()
{
    // The tool windows go first, as at the program's end: the group list returns to the main window.
    Forms.clear();
    MainShell::TearDown();
}

QString SideViews::WriteIni(const QString& text) { return WriteFile(u"Mindtes.INI"_s, text.toUtf8()); }

TMindtesMainForm* SideViews::StartViews(const QString& ini, const QStringList& args)
{
    // The settings file is passed as "-I" plus its path, ahead of any extra arguments.
    Form = new TMindtesMainForm(QStringList{u"-I"_s + ini} + args);
    Forms = CreateSecondaryForms(Form);
    Form->resize(900, 700);
    Form->show();
    Settle();
    return Form;
}

void SideViews::CloseViews()
{
    Form->close();
    Settle();
    // The tool windows are freed before the main window, the same order TearDown uses.
    Forms.clear();
    delete Form;
    Form = nullptr;
}

TFragSet* SideViews::NewDoc()
{
    TMDIChild* child = Form->OpenDocWindow(UntitledName);
    Settle();
    // Gives null when no document window was opened.
    return child ? child->FragSet : nullptr;
}

void SideViews::StartWithDoc()
{
    StartViews(WriteIni(u"[General]\r\n"_s));
    Doc = NewDoc();
    ASSERT_TRUE(Doc);
}

TFragment* SideViews::AddFrag(TFragSet& doc, const QString& text, TGroupList groups, int kind, int x, int y)
{
    TFragment* f = doc.NewFragment(true);
    f->Kind = kind;
    f->TX = text;
    f->Groups = groups;
    // Each card is 60 by 20, so the defaults give the rectangle (20, 20)-(80, 40).
    f->Rect = TRect(x, y, x + 60, y + 20);
    f->Shown = true;
    return f;
}

void SideViews::Refresh(TFragSet& doc)
{
    doc.UpdateGroups();
    Form->RefreshViews();
    Settle();
}
