#include "AppEntry.h"
#include "FindDlg.h"
#include "FindEx.h"
#include "FrgGrid.h"
#include "Main.h"

#include <gtest/gtest.h>

namespace {

TEST(AppEntry, PrefersX11UnlessThePlatformIsChosen)
{
    struct TCase {
        const char* Chosen;
        const char* Display;
        const char* Expected;
    };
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

} // namespace
