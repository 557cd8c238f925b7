/*
 * Checks that the colour chooser opens on the colour it is given and returns the picked colour
 * only when confirmed. It also checks that custom colours edited in the dialog reach EnvData only
 * then. Each Choose call queues a zero-delay timer before opening the chooser, so the timer's
 * lambda runs while the modal dialog is up, finds it as the active modal widget and answers it.
 */
#include "ColorChooser.h"

#include "Envdata.h"
#include "TestSettings.h"

#include <QApplication>
#include <QColorDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class ColorChooserTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Settings.Create()); }
    void TearDown() override { Settings.Destroy(); }

    /** Opens the chooser on initial; while it is shown, edits custom colour 0 and answers. */
    std::optional<TColor> Choose(TColor initial, bool ok)
    {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            Shown = FromQColor(dialog->currentColor());
            QColorDialog::setCustomColor(0, QColor(0x10, 0x20, 0x30));
            dialog->setCurrentColor(QColor(0xAA, 0xBB, 0xCC));
            ok ? dialog->accept() : dialog->reject();
        });
        return ChooseColorWithCustomColors(nullptr, initial);
    }

    TestSettings Settings;
    TColor Shown = clNone;
};

TEST_F(ColorChooserTest, CustomColoursComeBackOnlyOnOk)
{
    EnvData->CustomColors[0] = 0x00FFFFFF;
    EXPECT_EQ(Choose(0x00123456, false), std::nullopt);
    EXPECT_EQ(Shown, 0x00123456) << "the dialog starts from the colour given";
    EXPECT_EQ(EnvData->CustomColors[0], 0x00FFFFFF) << "cancelled: the settings keep their colours";

    // QColor(0xAA, 0xBB, 0xCC) comes back as 0x00CCBBAA, with red in the lowest byte of a TColor,
    // just as custom colour 0x10, 0x20, 0x30 is stored as 0x00302010.
    EXPECT_EQ(Choose(0x00123456, true), std::optional<TColor>(0x00CCBBAA));
    EXPECT_EQ(EnvData->CustomColors[0], 0x00302010) << "confirmed: the edited colours are kept";
}

} // namespace
