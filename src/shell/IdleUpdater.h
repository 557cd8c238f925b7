#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

/**
 * Idle-time updating of a window's commands and counts: after input, focus or activation
 * events the updates run once, when the event loop has worked off what is queued. Bursts of
 * events coalesce into one run.
 */
class TIdleUpdater : public QObject {
    Q_OBJECT
public:
    explicit TIdleUpdater(QObject* parent = nullptr);
    ~TIdleUpdater() override;

    /** Adds an update; updates run in the order added. */
    void Add(std::function<void()> update);
    /** Asks for a run at the next idle moment. */
    void Request();
    /** Runs every update now. */
    void RunNow();
    bool Pending() const { return mTimer.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer mTimer;
    std::vector<std::function<void()>> mUpdates;
    bool mRunning = false;
};
