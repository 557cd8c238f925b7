#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

/**
 * Asks whether a printer is installed on a thread of its own: listing the printers may wait for a
 * print server, which the interface never should. The print support itself is loaded first, on
 * the interface thread: the print system keeps its password question per thread, and Qt installs
 * its own password dialog on the thread that loads the support, so a queue that asks for a
 * password later asks there and not on a terminal.
 * Until the answer comes the flag stays false (printing disabled); the answer is stored with
 * setAnswer on the interface thread. Nothing ever waits for the thread: the probe may be
 * destroyed, and the program may end, while a print server keeps it waiting.
 */
class TPrinterProbe : public QObject {
public:
    /** Whether a printer is installed; runs on the probe's thread. */
    using THasPrinter = std::function<bool()>;

    /** hasPrinter: how to ask (Qt's printer list when empty). */
    TPrinterProbe(std::function<void(bool)> setAnswer, QObject* parent, THasPrinter hasPrinter = {});

    /** Starts the question; later calls do nothing. */
    void Start();

private:
    void Poll();

    std::function<void(bool)> mSetAnswer;
    THasPrinter mHasPrinter;
    bool mStarted = false;
    /** -1 while the thread asks, else 0 or 1; shared with the thread, which may outlive the probe. */
    std::shared_ptr<std::atomic<int>> mAnswer = std::make_shared<std::atomic<int>>(-1);
    QTimer mPoll;
};
