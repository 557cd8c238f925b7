#include "PrinterProbe.h"

#include <QPrinterInfo>

#include <thread>

// Qt's loader of its print support. It is not in Qt's public headers, but QtPrintSupport exports
// it, and it is the one way to load the support without also asking the print server for its
// printers, which every public entry point does.
QT_BEGIN_NAMESPACE
class QPlatformPrinterSupport;
class QPlatformPrinterSupportPlugin {
public:
    static QPlatformPrinterSupport* get();
};
QT_END_NAMESPACE

namespace {

constexpr int PollMs = 100;

bool QtListsAPrinter() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

} // namespace

TPrinterProbe::TPrinterProbe(std::function<void(bool)> setAnswer, QObject* parent, THasPrinter hasPrinter)
    : QObject(parent), mSetAnswer(std::move(setAnswer)), mHasPrinter(hasPrinter ? std::move(hasPrinter) : QtListsAPrinter)
{
    mPoll.setInterval(PollMs);
    connect(&mPoll, &QTimer::timeout, this, &TPrinterProbe::Poll);
}

void TPrinterProbe::Start()
{
    if (mStarted) return;
    mStarted = true;
    // Loaded here, on the interface thread, so that the password dialog is installed here.
    QPlatformPrinterSupportPlugin::get();
    // Detached: at exit the system ends it wherever it waits; it touches only what it holds.
    std::thread([answer = mAnswer, hasPrinter = mHasPrinter] { answer->store(hasPrinter() ? 1 : 0); }).detach();
    mPoll.start();
}

void TPrinterProbe::Poll()
{
    const int answer = mAnswer->load();
    if (answer < 0) return;
    mPoll.stop();
    mSetAnswer(answer != 0);
}
