#include "IdleUpdater.h"

#include <QCoreApplication>
#include <QEvent>

TIdleUpdater::TIdleUpdater(QObject* parent) : QObject(parent)
{
    mTimer.setSingleShot(true);
    mTimer.setInterval(0);
    connect(&mTimer, &QTimer::timeout, this, &TIdleUpdater::RunNow);
    QCoreApplication::instance()->installEventFilter(this);
}

TIdleUpdater::~TIdleUpdater()
{
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void TIdleUpdater::Add(std::function<void()> update) { mUpdates.push_back(std::move(update)); }

void TIdleUpdater::Request()
{
    if (!mTimer.isActive()) mTimer.start();
}

void TIdleUpdater::RunNow()
{
    mTimer.stop();
    if (mRunning) return; // an update that runs a modal loop must not start the updates again
    mRunning = true;
    for (const auto& update : mUpdates) update();
    mRunning = false;
}

bool TIdleUpdater::eventFilter(QObject* watched, QEvent* event)
{
    // Only what the user does or what changes the active window counts; the events that the
    // updates cause themselves (repaints, changed actions) do not, so the updater settles.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
    case QEvent::ApplicationStateChange:
    case QEvent::Drop:
        Request();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
