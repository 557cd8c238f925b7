// Opening documents: over a maximised window by every way in, and files that hold no document.
#include "Main.h"

#include "ChildWin.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragset.h"
#include "MainShellFixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>

using namespace Qt::StringLiterals;

namespace {

/** The ways a document window comes up: File/New, File/Open, the recent list, a second start. */
enum class OpenWay { FileNew, FileOpen, RecentFile, HandOver };

class OpenMaximised : public MainShell, public ::testing::WithParamInterface<OpenWay> {
protected:
    void OpenBy(OpenWay way, const QString& file)
    {
        switch (way) {
        case OpenWay::FileNew: Form->Action(u"FileNew"_s)->trigger(); break;
        case OpenWay::FileOpen:
            OpenName = file;
            Form->Action(u"FileOpen"_s)->trigger();
            break;
        case OpenWay::RecentFile:
            EnvData->FileHistory.prepend(file);
            Form->File1Click();
            Form->FileHstItemClick(0);
            break;
        case OpenWay::HandOver: Form->WMCopyData(u"mindtessel2 \""_s + file + u"\""_s); break;
        }
    }
};

bool Maximised(const TMDIChild* child)
{
    const auto* sub = qobject_cast<const QMdiSubWindow*>(child->parentWidget());
    return sub && sub->isMaximized();
}

TEST_P(OpenMaximised, NewWindowOpensMaximisedOverAMaximisedOne)
{
    const QString first = WriteDoc(u"first.MTD"_s, QString(), 1);
    const QString second = WriteDoc(u"second.MTD"_s, QString(), 2);
    Start({first}, u"ChildWinMaximize=1\r\n"_s);
    ASSERT_EQ(Form->DocWindows().size(), 1);
    TMDIChild* old = Form->DocWindows()[0];
    ASSERT_TRUE(Maximised(old));
    old->FragSet->Modified = true; // the document that the overflow would have taken down

    OpenBy(GetParam(), second);
    Settle();

    const QList<TMDIChild*> windows = Form->DocWindows();
    ASSERT_EQ(windows.size(), 2);
    TMDIChild* opened = Form->ActiveChild();
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, old);
    // An MDI program keeps the maximised state for the window that comes up.
    EXPECT_TRUE(Maximised(opened));
    EXPECT_EQ(Form->MdiArea->activeSubWindow(), opened->parentWidget());
    EXPECT_TRUE(old->FragSet->Modified);
    EXPECT_EQ(EnvData->BusyCount, 0);

    // And back to the first window: it is brought up maximised as well.
    Form->OpenDocWindow(first);
    Settle();
    EXPECT_EQ(Form->ActiveChild(), old);
    EXPECT_TRUE(Maximised(old));
    EXPECT_EQ(Form->DocWindows().size(), 2);
}

std::string WayName(const ::testing::TestParamInfo<OpenWay>& info)
{
    switch (info.param) {
    case OpenWay::FileNew: return "FileNew";
    case OpenWay::FileOpen: return "FileOpen";
    case OpenWay::RecentFile: return "RecentFile";
    case OpenWay::HandOver: return "HandOver";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(EveryWayIn, OpenMaximised,
                         ::testing::Values(OpenWay::FileNew, OpenWay::FileOpen, OpenWay::RecentFile, OpenWay::HandOver),
                         WayName);

TEST_F(MainShell, FilesWithoutAnyDocumentSectionAreRefusedAndKept)
{
    struct Case {
        QString Name;
        QByteArray Bytes;
    };
    const Case refused[] = {
        {u"text.MTD"_s, "just some notes\r\nsecond line\r\n"},
        {u"binary.MTD"_s, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)},
        {u"blanks.mtd"_s, "   \r\n"},
        {u"unknown.MTD"_s, "\xEF\xBB\xBF[Settings]\r\nMaxID=3\r\n"},
    };
    // Over a maximised window, which stays as it is.
    const QString doc = WriteDoc(u"doc.MTD"_s, QString(), 1);
    Start({doc}, u"ChildWinMaximize=1\r\n"_s);
    ASSERT_EQ(Form->DocWindows().size(), 1);
    TMDIChild* shown = Form->DocWindows()[0];
    ASSERT_TRUE(Maximised(shown));
    for (const Case& c : refused) {
        SCOPED_TRACE(c.Name.toStdString());
        const QString path = WriteFile(c.Name, c.Bytes);
        Boxes.clear();
        EXPECT_EQ(Form->OpenDocWindow(path), nullptr);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Kind, TBoxKind::Warning);
        EXPECT_EQ(Boxes[0].Text, u"["_s + path + u"]は断片ファイルではありません\n"_s);
        EXPECT_EQ(Boxes[0].Caption, u"警告"_s);
        Settle();
        EXPECT_EQ(Form->DocWindows(), QList<TMDIChild*>{shown});
        EXPECT_TRUE(Maximised(shown));
        EXPECT_EQ(ReadBytes(path), c.Bytes);
    }

    // An empty file (or one of blank lines, or only the byte-order mark) is an empty document.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\r\n\r\n"), QByteArray("\xEF\xBB\xBF")}) {
        const QString path = WriteFile(u"empty.MTD"_s, bytes);
        Boxes.clear();
        TMDIChild* w = Form->OpenDocWindow(path);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(Boxes.empty());
        EXPECT_EQ(w->FragSet->FileName, path);
        EXPECT_EQ(w->FragSet->Frags->Count(), 0);
        EXPECT_TRUE(Maximised(w));
        w->CloseWindow();
        Settle();
    }
}

} // namespace
