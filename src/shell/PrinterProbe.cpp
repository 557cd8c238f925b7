#include "PrinterProbe.h"

#include <QPrinterInfo>

#include <dlfcn.h>
#include <string>
#include <thread>

QT_BEGIN_NAMESPACE
class QPlatformPrinterSupport;
QT_END_NAMESPACE

namespace {

constexpr int PollMs = 100;

bool QtListsAPrinter() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

struct TDefaults {
    TPrinterProbe::THasPrinter HasPrinter;
    TPrinterProbe::TFindLoader FindLoader;
};

TDefaults& Defaults()
{
    static TDefaults defaults;
    return defaults;
}

/** The linker's name of QPlatformPrinterSupportPlugin::get(), in Qt's namespace when it has one. */
std::string LoaderSymbol()
{
    const std::string name = "29QPlatformPrinterSupportPlugin3getEv";
#ifdef QT_NAMESPACE
    const std::string space = QT_STRINGIFY(QT_NAMESPACE);
    return "_ZN" + std::to_string(space.size()) + space + name;
#else
    return "_ZN" + name;
#endif
}

} // namespace

TPrinterProbe::TSupportLoader FindQtSupportLoader()
{
    // Qt's loader of its print support. It is not in Qt's public headers, but QtPrintSupport
    // exports it, and it is the one way to load the support without also asking the print server
    // for its printers, which every public entry point does. Looked up, not linked: a Qt built
    // without it must still start the program.
    using TGet = QPlatformPrinterSupport* (*)();
    const auto get = reinterpret_cast<TGet>(dlsym(RTLD_DEFAULT, LoaderSymbol().c_str()));
    if (!get) return {};
    return [get] { get(); };
}

TPrinterProbe::TPrinterProbe(std::function<void(bool)> setAnswer, QObject* parent, THasPrinter hasPrinter,
                             TFindLoader findLoader)
    : QObject(parent), mSetAnswer(std::move(setAnswer)), mHasPrinter(std::move(hasPrinter)),
      mFindLoader(std::move(findLoader))
{
    if (!mHasPrinter) mHasPrinter = Defaults().HasPrinter ? Defaults().HasPrinter : QtListsAPrinter;
    if (!mFindLoader) mFindLoader = Defaults().FindLoader ? Defaults().FindLoader : FindQtSupportLoader;
    mPoll.setInterval(PollMs);
    connect(&mPoll, &QTimer::timeout, this, &TPrinterProbe::Poll);
}

void TPrinterProbe::SetDefaults(THasPrinter hasPrinter, TFindLoader findLoader)
{
    Defaults() = {std::move(hasPrinter), std::move(findLoader)};
}

void TPrinterProbe::Start()
{
    if (mStarted) return;
    mStarted = true;
    const TSupportLoader load = mFindLoader();
    if (!load) {
        // Listing on a thread of its own would load the support there, and install the password
        // question there. Printing is offered instead: its first use, on this thread, loads the
        // support and asks then.
        mAskAtFirstUse = true;
        mSetAnswer(true);
        return;
    }
    // Loaded here, on the interface thread, so that the password dialog is installed here.
    load();
    // Detached: at exit the system ends it wherever it waits; it touches only what it holds.
    std::thread([answer = mAnswer, hasPrinter = mHasPrinter] { answer->store(hasPrinter() ? 1 : 0); }).detach();
    mPoll.start();
}

bool TPrinterProbe::ConfirmAtFirstUse()
{
    if (mAskAtFirstUse) {
        mAskAtFirstUse = false;
        mFirstUseAnswer = mHasPrinter();
        mSetAnswer(mFirstUseAnswer);
    }
    return mFirstUseAnswer;
}

void TPrinterProbe::Poll()
{
    const int answer = mAnswer->load();
    if (answer < 0) return;
    mPoll.stop();
    mSetAnswer(answer != 0);
}
