/*
 * Tests the start-up path of the application. The cases cover choosing the Qt platform plugin from
 * the requested platform and the display, turning a command line into the text handed to an
 * already running instance, and reading that text back into document names. They also check which
 * secondary windows exist straight after start-up. The last test runs a TSingleInstance listener
 * inside the MainShell fixture while a second start connects to it, so the hand-over reaches a
 * main window that is still being built.
 */
#include "AppEntry.h"
#include "FindDlg.h"
#include "FindEx.h"
#include "FrgGrid.h"
#include "Fragset.h"
#include "Main.h"
#include "MainShellFixture.h"
#include "SingleInstance.h"
#include "platform/SocketFile.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(AppEntry, PrefersX11UnlessThePlatformIsChosen)
{
    struct TCase {
        const char* Chosen;
        const char* Display;
        const char* Expected;
    };
    // "xcb" comes back only when no platform was chosen and a display is named; a platform the
    // user chose, or no display at all, gives an empty value.
    const TCase cases[] = {
        {"", ":0", "xcb"},
        {"wayland", ":0", ""},
        {"offscreen", ":0", ""},
        {"", "", ""}, // Wayland only, or nothing: Qt chooses
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PreferredPlatform(c.Chosen, c.Display), QByteArray(c.Expected)) << c.Chosen << " " << c.Display;
}

TEST(AppEntry, HandOverCommandLineMakesNamesAbsolute)
{
    const QString dir = QStringLiteral("/home/user/docs");
    struct TCase {
        QStringList Args;
        QString Text;
    };
    // Relative names are resolved against dir, so "../up" climbs out of docs, and the "#12" ending
    // and letter case pass through unchanged. A name with a blank, and an empty argument, are
    // quoted. Arguments starting with '-' are passed on as they stand, without being resolved.
    const TCase cases[] = {
        {{}, QString()},
        {{QStringLiteral("a.mtd")}, QStringLiteral("/home/user/docs/a.mtd")},
        {{QStringLiteral("/abs/b.mtd")}, QStringLiteral("/abs/b.mtd")},
        {{QStringLiteral("../up/c.MTD#12")}, QStringLiteral("/home/user/up/c.MTD#12")},
        {{QStringLiteral("my notes.mtd")}, QStringLiteral("\"/home/user/docs/my notes.mtd\"")},
        {{QStringLiteral("-Irel.ini"), QStringLiteral("-x")}, QStringLiteral("-Irel.ini -x")},
        {{QStringLiteral("")}, QStringLiteral("\"\"")},
    };
    for (const TCase& c : cases) EXPECT_EQ(HandOverCommandLine(c.Args, dir), c.Text) << qPrintable(c.Args.join(u'|'));
}

TEST(AppEntry, ReceiverOpensNamesButNotSwitches)
{
    const QString text = HandOverCommandLine(
        {QStringLiteral("one.mtd"), QStringLiteral("with blank.mtd"), QStringLiteral("-Iother.ini")}, QStringLiteral("/d"));
    // On the receiving side the -I switch is dropped and the quoted name with a blank comes back
    // as one absolute name.
    EXPECT_EQ(TMindtesMainForm::HandOverNames(text),
              (QStringList{QStringLiteral("/d/one.mtd"), QStringLiteral("/d/with blank.mtd")}));
    EXPECT_TRUE(TMindtesMainForm::HandOverNames(QString()).isEmpty());
}

TEST(AppEntry, SecondaryFormsAreMadeOnceInOrder)
{
    const auto forms = CreateSecondaryForms();
    const QStringList expected{QStringLiteral("TMapViewer")};
    QStringList names;
    for (const auto& form : forms) {
        names.append(form->objectName());
        EXPECT_TRUE(form->isWindow());
        EXPECT_FALSE(form->isVisible());
    }
    EXPECT_EQ(names, expected);
    // The fragment list and the find windows are made at their first use.
    EXPECT_FALSE(FragGrid);
    EXPECT_FALSE(FindExForm);
    EXPECT_EQ(FindSetDlg, nullptr);
}

using AppEntryStart = MainShell;

TEST_F(AppEntryStart, DocumentHandedOverWhileAStartUpBoxIsOpenOpensOnceTheWindowStands)
{
    const QString startup = WriteDoc(QStringLiteral("startup.MTD"), QString(), 1);
    const QString doc = WriteDoc(QStringLiteral("handed.MTD"), QString(), 1);
    // A settings file that cannot be read: the main window says so in a box while it is made.
    const QString ini = WriteFile(QStringLiteral("Mindtes.INI"), QByteArray("[General]\r\n\0\r\n", 14));
    std::unique_ptr<TManualSecondStart> second; // ends after the first instance's end
    TSingleInstance first;
    const QByteArray name = QFile::encodeName(Dir.filePath(QStringLiteral("instance")));
    ASSERT_TRUE(first.Listen(name));
    // The responder runs inside the main form's constructor. It starts the second instance there
    // and serves events until the hand-over is confirmed, so the document arrives before the
    // window exists.
    SetBoxResponder([&](TBoxKind kind, const QString& text, const QString& caption) {
        Boxes.push_back({kind, text, caption});
        // While the user reads the box, the document is handed over and confirmed.
        second = std::make_unique<TManualSecondStart>(name, HandOverCommandLine({QStringLiteral("handed.MTD")}, Dir.path()));
        ServeUntil([&] { return second->Confirmed || second->Finished; });
        return mrOk;
    });
    Form = new TMindtesMainForm(QStringList{QStringLiteral("-I") + ini, startup});
    ASSERT_EQ(Boxes.size(), 1u);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->Confirmed);
    // The hand-over is confirmed but not yet answered; the answer comes only after ServeHandOvers
    // is wired to the form and the window is shown.
    EXPECT_FALSE(second->Answered);

    ServeHandOvers(first, *Form);
    Form->show();
    ServeUntil([&] { return second->Finished.load(); });
    EXPECT_TRUE(second->Answered);
    // After the start-up documents: the one handed over is the one in front.
    EXPECT_EQ(FileNames(), (QStringList{startup, doc}));
    ASSERT_TRUE(Form->ActiveDoc());
    EXPECT_EQ(Form->ActiveDoc()->FileName, doc);
}

} // namespace
