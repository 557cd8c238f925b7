/*
 * Tests RunGuarded. The fixture sends reported errors into Shown so each test sees what would be
 * displayed. Abort makes it return false with nothing shown, and any other exception makes it
 * return false and report one message.
 */
#include "Guard.h"

#include "Errors.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class GuardTest : public ::testing::Test {
protected:
    GuardTest()
    {
        // The destructor resets the reporter to null, so this lambda, which captures the fixture,
        // is not used after the fixture is gone.
        SetErrorReporter([this](const QString& message) { Shown << message; });
    }
    ~GuardTest() override { SetErrorReporter(nullptr); }

    QStringList Shown;
};

TEST_F(GuardTest, HandlerThatEndsNormallyShowsNothing)
{
    int runs = 0;
    EXPECT_TRUE(RunGuarded([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(Shown.isEmpty());
}

TEST_F(GuardTest, AbortIsSwallowedSilently)
{
    EXPECT_FALSE(RunGuarded([] { Abort(); }));
    EXPECT_TRUE(Shown.isEmpty());
}

TEST_F(GuardTest, ErrorsAreShownWithTheirMessage)
{
    EXPECT_FALSE(RunGuarded([] { throw EMindtesError(QStringLiteral("ファイルが見つかりません")); }));
    EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("disk full"); }));
    // A thrown int has no message of its own, so only some non-empty text is required.
    EXPECT_FALSE(RunGuarded([] { throw 42; }));
    ASSERT_EQ(Shown.size(), 3);
    EXPECT_EQ(Shown[0], QStringLiteral("ファイルが見つかりません"));
    EXPECT_EQ(Shown[1], QStringLiteral("disk full"));
    EXPECT_FALSE(Shown[2].isEmpty());
}

// A plain TEST with no fixture sets no reporter, so the real message box appears.
TEST(GuardBox, MessageIsShownAsWritten)
{
    // An error naming a file whose name looks like HTML keeps its name in the real box.
    const QString message = QStringLiteral("<b>plan.mtd</b> を開けません");
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    // The zero-delay timer fires once the modal box runs its event loop; it reads the box's label
    // and accepts the box so RunGuarded can return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            shown = label->text();
            format = label->textFormat();
        }
        box->accept();
    });
    EXPECT_FALSE(RunGuarded([&] { throw EMindtesError(message); }));
    EXPECT_EQ(shown, message);
    EXPECT_EQ(format, Qt::PlainText);
}

} // namespace
