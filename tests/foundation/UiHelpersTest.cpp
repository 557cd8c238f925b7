/*
 * Exercises the UI helpers: range checking and positioning for up-down controls, splitting
 * delimited text into combo items and grid headers, the key name list, key state read from real
 * input, version text, DPI scaling of values and image lists, and the single help window chosen by
 * context. DpiFactor is global, so the DpiScaling fixture puts it back to 1.0 after each test. The
 * Help fixture deletes whatever help window exists so every test starts without one. Tests that
 * depend on input or on the active window first show real widgets and wait until they are exposed
 * or active.
 */
#include "Userfunc_ui.h"

#include "HelpWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>
#include <memory>

namespace {

/** Restores DpiFactor after each test. */
class DpiScaling : public ::testing::Test {
protected:
    // ScaleByDpi and ScaleImageList read this global, so a factor left over from one test would
    // change the results of the next.
    void TearDown() override { DpiFactor = 1.0; }
};

// Returns the item texts in index order, so a whole combo box can be compared in one EXPECT_EQ.
QStringList Items(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items.append(combo.itemText(i));
    return items;
}

} // namespace

TEST(UpDown, ValueOkAcceptsNumbersWithinTheRange)
{
    QLineEdit edit;
    // The range is 1..40. The cases accept leading spaces and the prefixed forms "$A" and "0x28"
    // (0x28 is 40, the upper bound itself). They reject 0, 41, empty text, letters, a minus sign
    // and a trailing space.
    TUpDown ud{&edit, 1, 40, 1};
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"1", true}, {"40", true}, {"  7", true}, {"$A", true}, {"0x28", true},
        {"0", false}, {"41", false}, {"", false}, {"abc", false}, {"-1", false}, {"7 ", false},
    };
    for (const auto& c : cases) {
        edit.setText(QString::fromLatin1(c.text));
        // The quoted text in the message names the failing case.
        EXPECT_EQ(UpDownValueOk(ud), c.ok) << '"' << c.text << '"';
    }
}

TEST(UpDown, ValueOkWithoutEditAssociateIsTrue)
{
    QSpinBox spin;
    TUpDown withSpin{&spin, 1, 40, 1};
    // An associate that is not a line edit, or no associate at all, is not checked and reports
    // true.
    TUpDown none{nullptr, 1, 40, 1};
    EXPECT_TRUE(UpDownValueOk(withSpin));
    EXPECT_TRUE(UpDownValueOk(none));
    // an edit field that has gone away counts as none
    auto edit = std::make_unique<QLineEdit>(QStringLiteral("abc"));
    TUpDown gone{edit.get(), 1, 40, 1};
    EXPECT_FALSE(UpDownValueOk(gone));
    // Destroying the edit makes the same TUpDown report true. The helper must notice the deletion
    // rather than read the destroyed widget's "abc".
    edit.reset();
    EXPECT_TRUE(UpDownValueOk(gone));
}

TEST(UpDown, SetPosKeepsTheRangeAndWritesTheEdit)
{
    const struct {
        int32_t min, max, value, position;
    } cases[] = {{1, 40, 7, 7}, {1, 40, 50, 40}, {1, 40, -3, 1}, {10, 0, 20, 10}, {10, 0, 5, 5}};
    for (const auto& c : cases) {
        QLineEdit edit(QStringLiteral("old"));
        TUpDown ud{&edit, c.min, c.max, 0};
        SetUpDownPos(ud, c.value);
        EXPECT_EQ(ud.Position, c.position) << c.value;
        // The edit always ends up holding the clamped position, never the old text or the
        // requested value.
        EXPECT_EQ(edit.text(), QString::number(c.position));
    }
    // With a spin box as associate only Position is checked; there is no edit text to write.
    QSpinBox spin;
    TUpDown other{&spin, 0, 9, 0};
    SetUpDownPos(other, 4);
    EXPECT_EQ(other.Position, 4);
}

TEST(DelimitedText, AddItemsStopsAtTheFirstEmptyPart)
{
    // Parsing stops at the first empty part. "a||c" adds only "a", a leading separator adds
    // nothing, and a trailing separator is ignored. A separator can be longer than one character,
    // as ", " shows.
    const struct {
        const char* text;
        const char* sep;
        QStringList added;
    } cases[] = {
        {"a|b|c", "|", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"a||c", "|", {QStringLiteral("a")}},
        {"a|b|", "|", {QStringLiteral("a"), QStringLiteral("b")}},
        {"", "|", {}},
        {"|a", "|", {}},
        {"abc", "|", {QStringLiteral("abc")}},
        {"x, y", ", ", {QStringLiteral("x"), QStringLiteral("y")}},
    };
    for (const auto& c : cases) {
        QComboBox combo;
        // The pre-existing "kept" item must survive, so the helper appends to the combo box and
        // does not clear it.
        combo.addItem(QStringLiteral("kept"));
        AddDelimitedItems(&combo, QString::fromLatin1(c.text), QString::fromLatin1(c.sep));
        EXPECT_EQ(Items(combo), QStringList{QStringLiteral("kept")} + c.added) << c.text;
    }
}

TEST(DelimitedText, GridHeaderFillsColumnsUpToTheFirstEmptyPart)
{
    // The grid has three columns and the text has four parts, so the fourth part has no column to
    // go into.
    QTableWidget grid(2, 3);
    SetGridHeader(&grid, QStringLiteral("名前|日付|大きさ|余分"), QStringLiteral("|"));
    for (int c = 0; c < 3; ++c) ASSERT_NE(grid.horizontalHeaderItem(c), nullptr);
    EXPECT_EQ(grid.horizontalHeaderItem(0)->text(), QStringLiteral("名前"));
    EXPECT_EQ(grid.horizontalHeaderItem(2)->text(), QStringLiteral("大きさ"));
    // The second part is empty, so filling stops after column 0. Columns 1 and 2 keep the texts
    // from the first call, and "C" is never written.
    SetGridHeader(&grid, QStringLiteral("A||C"), QStringLiteral("|"));
    EXPECT_EQ(grid.horizontalHeaderItem(0)->text(), QStringLiteral("A"));
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), QStringLiteral("日付"));
    EXPECT_EQ(grid.horizontalHeaderItem(2)->text(), QStringLiteral("大きさ"));
}

TEST(KeyNames, SixtyThreeNamesInOrder)
{
    // The "stale" entry checks that the list is cleared before it is filled; otherwise the size
    // would be 64.
    QStringList list{QStringLiteral("stale")};
    FillKeyNameList(list);
    ASSERT_EQ(list.size(), 63);
    const struct {
        int index;
        const char* name;
    } cases[] = {{0, "A"}, {25, "Z"}, {26, "0"}, {35, "9"}, {36, "F1"}, {47, "F12"},
                 {48, "Del"}, {50, "BkSp"}, {52, "PgDn"}, {60, "Esc"}, {62, "Space"}};
    for (const auto& c : cases) EXPECT_EQ(list[c.index], QLatin1String(c.name)) << c.index;
}

TEST(KeyState, ModifiersAndButtonsFollowTheInput)
{
    QWidget w;
    w.show();
    // The window has to be exposed before the synthetic key and mouse events below can reach it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QWindow* win = w.windowHandle();
    // Before any input, none of these codes reads as down. The checks below show that 0x10 follows
    // Shift and 0x01 follows the left mouse button.
    for (uint16_t key : {0x10, 0x11, 0x12, 0x01, 0x02, 0x04, 0x41, 0x0D}) EXPECT_FALSE(IsKeyDown(key)) << key;

    // The Shift modifier is passed along with the key, so the modifier state itself reports Shift.
    // 0x11 must stay up.
    QTest::keyPress(win, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(IsKeyDown(0x10));
    EXPECT_FALSE(IsKeyDown(0x11));
    QTest::keyRelease(win, Qt::Key_Shift);
    EXPECT_FALSE(IsKeyDown(0x10));

    QTest::mousePress(win, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(IsKeyDown(0x01));
    EXPECT_FALSE(IsKeyDown(0x02));
    QTest::mouseRelease(win, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(IsKeyDown(0x01));
}

TEST(Version, FormatsMajorMinorBuild)
{
    // The long form is major.minor.build followed by ".0". The short form joins the digits with no
    // separators, so 10, 0, 12 gives "10012" and not a padded form.
    EXPECT_EQ(FormatVersionText(2, 1, 5, false), QStringLiteral("2.1.5.0"));
    EXPECT_EQ(FormatVersionText(2, 1, 5, true), QStringLiteral("215"));
    EXPECT_EQ(FormatVersionText(10, 0, 12, true), QStringLiteral("10012"));
}

TEST(Version, OnlyTheProgramItselfHasAVersion)
{
    // Only the running test binary's own path yields a version, built from the MT_VERSION_*
    // macros. A folder, an empty path and a missing file all give an empty string.
    const QString self = QCoreApplication::applicationFilePath();
    EXPECT_EQ(GetVersionText(self, false),
              QString::asprintf("%u.%u.%u.0", unsigned{MT_VERSION_MAJOR}, unsigned{MT_VERSION_MINOR}, unsigned{MT_VERSION_PATCH}));
    EXPECT_EQ(GetVersionText(self, true),
              QString::asprintf("%u%u%u", unsigned{MT_VERSION_MAJOR}, unsigned{MT_VERSION_MINOR}, unsigned{MT_VERSION_PATCH}));
    EXPECT_EQ(GetVersionText(QStringLiteral(MT_FIXTURES_DIR), false), QString());
    EXPECT_EQ(GetVersionText(QString(), false), QString());
    EXPECT_EQ(GetVersionText(QStringLiteral("/no/such/file"), true), QString());
}

TEST(DesktopSettings, NoSnapToDefaultButton) { EXPECT_FALSE(IsSnapToDefButton()); }

TEST_F(DpiScaling, ScaleByDpiTruncatesTowardZero)
{
    const struct {
        double factor;
        int32_t v, expected;
    } cases[] = {{1.5, 15, 22}, {1.5, -15, -22}, {1.5, 0, 0}, {1.0, 7, 7}, {1.25, 16, 20}, {2.0, 2000000000, INT32_MAX}};
    for (const auto& c : cases) {
        DpiFactor = c.factor;
        EXPECT_EQ(ScaleByDpi(c.v), c.expected) << c.factor << " " << c.v;
    }
}

namespace {

// 16 x 16: left half red, right half maroon, top-left 2 x 2 fully transparent.
QImage ToolImage()
{
    // Maroon (0x80, 0, 0) fills the right half because the scaler treats that colour as
    // transparent. Plain red is expected to stay opaque.
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x) img.setPixel(x, y, qRgb(0x80, 0, 0));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) img.setPixel(x, y, qRgba(0, 0, 0, 0));
    return img;
}

// The middle image is null so the scaler's handling of an empty image is tested alongside two real
// ones.
TImageList ToolList() { return {16, 16, {ToolImage(), QImage(), ToolImage()}}; }

} // namespace

TEST_F(DpiScaling, ImageListUntouchedAtOrBelowOne)
{
    // At a factor of 1.0 or below nothing changes: 0.75 does not shrink the list, and the null
    // image stays null.
    for (double factor : {1.0, 0.75}) {
        DpiFactor = factor;
        TImageList list = ToolList();
        ScaleImageList(list);
        EXPECT_EQ(list.Width, 16);
        EXPECT_EQ(list.Height, 16);
        ASSERT_EQ(list.Images.size(), 3);
        EXPECT_EQ(list.Images[0], ToolImage());
        EXPECT_TRUE(list.Images[1].isNull());
    }
}

TEST_F(DpiScaling, ImageListScaledWithMaroonAsTransparency)
{
    // 16 × 1.25 gives a 20 × 20 list. Pixel (5, 10) lies in the red half and (15, 10) in the
    // maroon half; (0, 0) lies inside the transparent corner.
    DpiFactor = 1.25;
    TImageList list = ToolList();
    ScaleImageList(list);
    EXPECT_EQ(list.Width, 20);
    EXPECT_EQ(list.Height, 20);
    ASSERT_EQ(list.Images.size(), 3);
    const QImage& img = list.Images[0];
    ASSERT_EQ(img.size(), QSize(20, 20));
    EXPECT_EQ(img.pixel(5, 10), qRgb(255, 0, 0));       // red stays opaque red
    EXPECT_EQ(qAlpha(img.pixel(15, 10)), 0);            // maroon becomes transparent
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);              // transparent stays transparent
    EXPECT_EQ(list.Images[1].size(), QSize(20, 20));    // an empty image gives a transparent one
    EXPECT_EQ(qAlpha(list.Images[1].pixel(10, 10)), 0);
}

// ---- help window ----

namespace {

class Help : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Deleting the window leaves the next test without one. processEvents then handles the
        // events still queued before that test starts.
        delete CurrentHelpWindow();
        QCoreApplication::processEvents();
    }
    // A window that still exists but is hidden counts as not shown, so "closed" tests can use this
    // without the window being destroyed.
    static THelpWindow* Shown()
    {
        THelpWindow* w = CurrentHelpWindow();
        return w && w->isVisible() ? w : nullptr;
    }
};

} // namespace

TEST_F(Help, PagesByContext)
{
    const struct {
        int context;
        const char* page;
    } cases[] = {{1, "index.html"},   {999, "index.html"}, {0, "index.html"},
                 {-1, "index.html"},  {12, "option.html"}, {20, "option.html"}, {21, "option.html"}};
    for (const auto& c : cases) EXPECT_EQ(HelpPageOf(c.context), QLatin1String(c.page)) << c.context;
}

TEST_F(Help, ShowsTheContentsPageFromResources)
{
    ShowHelpContext(1, nullptr);
    THelpWindow* w = Shown();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Page(), QStringLiteral("index.html"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Mindtessel2 ヘルプ"));
    EXPECT_TRUE(w->Browser->toPlainText().contains(QStringLiteral("Mindtessel2")));
    // a context without a page, and a page that does not exist, show the contents
    ShowHelpContext(4711, nullptr);
    EXPECT_EQ(CurrentHelpWindow(), w);
    EXPECT_EQ(w->Page(), QStringLiteral("index.html"));
    // A page missing from the resources falls back to index.html instead of leaving the old page
    // or a blank one.
    w->ShowPage(QStringLiteral("nothing.html"));
    EXPECT_EQ(w->Page(), QStringLiteral("index.html"));
}

TEST_F(Help, OwnerIsTheGivenOrTheActiveWindow)
{
    QMainWindow main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QWidget dialog;
    // An explicit owner becomes the parent even though that widget was never shown.
    ShowHelpContext(1, &dialog);
    EXPECT_EQ(CurrentHelpWindow()->parentWidget(), &dialog);
    // Activation happens asynchronously, so the test waits for it before asking for help with no
    // owner. The active window must then become the parent.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ShowHelpContext(1, nullptr);
    EXPECT_EQ(CurrentHelpWindow()->parentWidget(), &main);
}

TEST_F(Help, EscClosesTheWindow)
{
    ShowHelpContext(1, nullptr);
    ASSERT_NE(Shown(), nullptr);
    // Esc only has to make the window invisible; the window may still exist afterwards.
    QTest::keyClick(CurrentHelpWindow(), Qt::Key_Escape);
    EXPECT_EQ(Shown(), nullptr);
}

TEST_F(Help, CloseOnlyIfForegroundLeavesABackgroundWindow)
{
    QWidget other;
    other.show();
    ShowHelpContext(1, nullptr);
    THelpWindow* w = CurrentHelpWindow();
    // The help window has to become active first, so that switching to "other" really puts it into
    // the background.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // With true, the window closes only when it is in the foreground. Here it is behind "other",
    // so it stays shown.
    CloseHelpWindow(true);
    EXPECT_NE(Shown(), nullptr);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    CloseHelpWindow(true);
    EXPECT_EQ(Shown(), nullptr);
}

TEST_F(Help, CloseAlwaysClosesAnOpenWindow)
{
    // With no help window open, the call must return without doing anything.
    CloseHelpWindow(false); // nothing open: nothing happens
    ShowHelpContext(1, nullptr);
    ASSERT_NE(Shown(), nullptr);
    CloseHelpWindow(false);
    EXPECT_EQ(Shown(), nullptr);
}
