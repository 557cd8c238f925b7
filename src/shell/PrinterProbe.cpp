#include "PrinterProbe.h"

#include <QPrinterInfo>

namespace {

constexpr int PollMs = 100;

} // namespace

TPrinterProbe::TPrinterProbe(std::function<void(bool)> setAnswer, QObject* parent)
    : QObject(parent), mSetAnswer(std::move(setAnswer))
{
    mPoll.setInterval(PollMs);
    connect(&mPoll, &QTimer::timeout, this, &TPrinterProbe::Poll);
}

TPrinterProbe::~TPrinterProbe()
{
    if (mThread.joinable()) mThread.join();
}

void TPrinterProbe::Start()
{
    if (mThread.joinable()) return;
    mThread = std::thread([answer = mAnswer] { answer->store(QPrinterInfo::availablePrinterNames().isEmpty() ? 0 : 1); });
    mPoll.start();
}

void TPrinterProbe::Poll()
{
    const int answer = mAnswer->load();
    if (answer < 0) return;
    mPoll.stop();
    mSetAnswer(answer != 0);
}
