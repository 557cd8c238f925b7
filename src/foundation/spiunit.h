#pragma once

#include <QList>
#include <QString>

struct TSpiPlugin;

/** The image plug-in manager: loads the plug-ins of one folder. */
class TSpiManager {
public:
    explicit TSpiManager(const QString& folder);
    ~TSpiManager();
    TSpiManager(const TSpiManager&) = delete;
    TSpiManager& operator=(const TSpiManager&) = delete;

    QString Folder;
    /** The loaded plug-ins in folder order; owned by the manager. */
    QList<TSpiPlugin*> Plugins;
};

/** The one manager, created and deleted by the settings object; null before. */
extern TSpiManager* SpiManager;
