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
 * Loading the support without asking the print server anything takes a function of Qt's that is
 * not public API, looked up at run time. A Qt without it would load the support on the probe's
 * thread; there the probe asks nothing beforehand and offers printing, and printing, which loads
 * the support at its first use on the interface thread, asks then (ConfirmAtFirstUse).
 * Until the answer comes the flag stays false (printing disabled); the answer is stored with
 * setAnswer on the interface thread. Nothing ever waits for the thread: the probe may be
 * destroyed, and the program may end, while a print server keeps it waiting.
 */
class TPrinterProbe : public QObject {
public:
    /** Whether a printer is installed; runs on the probe's thread, or at first use on the interface thread. */
    using THasPrinter = std::function<bool()>;
    /** Loads the print support on the calling thread without asking the print server anything. */
    using TSupportLoader = std::function<void()>;
    /** Finds the loader; returns an empty one when there is none. */
    using TFindLoader = std::function<TSupportLoader()>;

    /**
     * hasPrinter: how to ask (Qt's printer list when empty); findLoader: how to find the loader
     * (Qt's, looked up at run time, when empty). SetDefaults may replace both defaults.
     */
    TPrinterProbe(std::function<void(bool)> setAnswer, QObject* parent, THasPrinter hasPrinter = {},
                  TFindLoader findLoader = {});

    /** Starts the question; later calls do nothing. */
    void Start();
    /**
     * Called by printing on the interface thread once it has loaded the print support. When the
     * probe could not ask beforehand, it asks now, once, and gives its answer; returns whether a
     * printer is installed as far as the probe knows (true when it answered so before).
     */
    bool ConfirmAtFirstUse();

    /** Replaces the defaults of probes made without hasPrinter or findLoader (tests); empty: Qt's. */
    static void SetDefaults(THasPrinter hasPrinter, TFindLoader findLoader);

private:
    void Poll();

    std::function<void(bool)> mSetAnswer;
    THasPrinter mHasPrinter;
    TFindLoader mFindLoader;
    bool mStarted = false;
    bool mAskAtFirstUse = false; // started without a loader; printing has not asked yet
    bool mFirstUseAnswer = true; // what printing's first use found (printing is offered only after a yes)
    /** -1 while the thread asks, else 0 or 1; shared with the thread, which may outlive the probe. */
    std::shared_ptr<std::atomic<int>> mAnswer = std::make_shared<std::atomic<int>>(-1);
    QTimer mPoll;
};

/** Qt's loader of its print support, looked up in the loaded Qt; empty when this Qt has none. */
TPrinterProbe::TSupportLoader FindQtSupportLoader();
