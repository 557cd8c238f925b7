#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

/**
 * Asks whether a printer is installed on a thread of its own: listing the printers loads the
 * print system's libraries and may wait for a print server, which the interface never should.
 * Until the answer comes the flag stays false (printing disabled); the answer is stored with
 * setAnswer on the interface thread. The destructor waits for a thread still asking.
 */
class TPrinterProbe : public QObject {
public:
    TPrinterProbe(std::function<void(bool)> setAnswer, QObject* parent);
    ~TPrinterProbe() override;

    /** Starts the question; later calls do nothing. */
    void Start();

private:
    void Poll();

    std::function<void(bool)> mSetAnswer;
    /** -1 while the thread asks, else 0 or 1; shared, the thread writes it. */
    std::shared_ptr<std::atomic<int>> mAnswer = std::make_shared<std::atomic<int>>(-1);
    std::thread mThread;
    QTimer mPoll;
};
