#include "PrinterProbe.h"

#include <QCoreApplication>
#include <QPrinterInfo>
#include <QTest>

#include <gtest/gtest.h>

// The answer comes once, on the interface thread, and says what the print system says.
TEST(PrinterProbe, AnswersOnceWhatThePrintSystemSays)
{
    QList<bool> answers;
    TPrinterProbe probe([&](bool hasPrinter) { answers.append(hasPrinter); }, nullptr);
    EXPECT_TRUE(answers.isEmpty()); // nothing is asked before Start
    probe.Start();
    probe.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, 120000));
    QCoreApplication::processEvents();
    QTest::qWait(300); // further polls, had the timer been left running
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.front(), !QPrinterInfo::availablePrinterNames().isEmpty());
}

// A probe destroyed while its thread still asks waits for it; nothing is answered afterwards.
TEST(PrinterProbe, DestroyedWhileAskingEndsCleanly)
{
    int answers = 0;
    {
        TPrinterProbe probe([&](bool) { ++answers; }, nullptr);
        probe.Start();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0);
}
