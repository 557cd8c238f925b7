#include "PrinterProbe.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPrinterInfo>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <chrono>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mutex>

namespace {

/** A printer listing that hangs, as one waiting for a print server does, until released. */
struct THangingListing {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Entered = false, Released = false, Finished = false, GaveUp = false;

    bool Wait()
    {
        std::unique_lock lock(Lock);
        Entered = true;
        Changed.notify_all();
        // Bounded only so that a probe that waits for its thread ends the test at all.
        GaveUp = !Changed.wait_for(lock, std::chrono::seconds(60), [this] { return Released; });
        Finished = true;
        Changed.notify_all();
        return true;
    }
    void Release()
    {
        std::lock_guard lock(Lock);
        Released = true;
        Changed.notify_all();
    }
    bool WaitFor(bool THangingListing::*flag)
    {
        std::unique_lock lock(Lock);
        return Changed.wait_for(lock, std::chrono::seconds(120), [&] { return this->*flag; });
    }
};

} // namespace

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

// Neither destroying the probe nor ending the program waits for a listing that hangs; what the
// listing finds afterwards is dropped.
TEST(PrinterProbe, NothingWaitsForAListingThatHangs)
{
    auto listing = std::make_shared<THangingListing>();
    int answers = 0;
    {
        TPrinterProbe probe([&](bool) { ++answers; }, nullptr, [listing] { return listing->Wait(); });
        probe.Start();
        ASSERT_TRUE(listing->WaitFor(&THangingListing::Entered));
    }
    listing->Release();
    ASSERT_TRUE(listing->WaitFor(&THangingListing::Finished));
    EXPECT_FALSE(listing->GaveUp) << "the probe's end waited for its listing";
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0);
}

// After the probe has listed the printers on its thread, a password the print system asks for on
// the interface thread is asked in Qt's dialog, not on a terminal (or not at all).
TEST(PrinterProbe, ThePasswordQuestionOfTheInterfaceThreadIsQtsDialog)
{
    bool answered = false;
    TPrinterProbe probe([&](bool) { answered = true; }, nullptr);
    probe.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 120000));

    // The print system Qt loaded; only looked up, never loaded here.
    void* cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!cups) GTEST_SKIP() << "Qt's print support does not use CUPS here";
    using TGetPassword = const char* (*)(const char* prompt, void* http, const char* method, const char* resource);
    const auto getPassword = reinterpret_cast<TGetPassword>(dlsym(cups, "cupsGetPassword2"));
    ASSERT_NE(getPassword, nullptr);

    int dialogsSeen = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(window);
            if (!dialog || !dialog->isVisible()) continue;
            ++dialogsSeen;
            dialog->reject();
        }
    });
    closer.start(10);
    const char* password = getPassword("Password?", nullptr, "POST", "/printers/probe");
    closer.stop();
    dlclose(cups);
    EXPECT_EQ(password, nullptr);
    EXPECT_EQ(dialogsSeen, 1);
}
