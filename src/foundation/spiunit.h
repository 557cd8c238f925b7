#pragma once

#include "SusiePlugin.h"

#include <QList>
#include <QString>

class TBitmap;

/** One loaded image plug-in; created by the folder scan, owned and freed by its manager. */
struct TSpiPlugin {
    /** The dlopen handle of the shared object; closed by the manager's destructor. */
    void* Module = nullptr;
    SpiGetPluginInfoFunc GetPluginInfo = nullptr;
    SpiIsSupportedFunc IsSupported = nullptr;
    /** Required to be exported, never called. */
    SpiGetPictureInfoFunc GetPictureInfo = nullptr;
    SpiGetPictureFunc GetPicture = nullptr;
    /** Optional: null when the plug-in has no settings dialog. */
    SpiConfigurationDlgFunc ConfigurationDlg = nullptr;
    /** File name with extension, without folder ("sample.spi"). */
    QString FileName;
    /** First file pattern (information 2, "*.jpg;*.jpeg"); "" when the plug-in gives none. */
    QString Pattern;
    /** First file-type description (information 3); "" when the plug-in gives none. */
    QString Description;
};

/** The list of loaded plug-ins in folder order; it does not own the records. */
using TSpiList = QList<TSpiPlugin*>;

/**
 * The image plug-in manager: loads the plug-ins of one folder and keeps them loaded for its
 * lifetime. A record pointer is valid only as long as the manager that made it.
 */
class TSpiManager {
public:
    /** Scans the folder; never throws for a bad folder or plug-in. An empty folder loads nothing. */
    explicit TSpiManager(const QString& folder);
    /** Unloads every plug-in in list order and frees its record. */
    ~TSpiManager();
    TSpiManager(const TSpiManager&) = delete;
    TSpiManager& operator=(const TSpiManager&) = delete;

    /** True when some plug-in's Pattern contains the extension (a "." is put in front when missing), ignoring case. */
    bool IsSupportedExt(const QString& ext) const;
    /** The first plug-in (list order) whose IsSupported accepts the file's first 2048 bytes; null when none. */
    TSpiPlugin* FindPlugin(const QString& file) const;
    /**
     * Decodes the file into bitmap (24-bit, top row first) with the plug-in, or with the one
     * FindPlugin chooses when plugin is null. False on every failure; never throws.
     */
    bool LoadPicture(const QString& file, TBitmap* bitmap, TSpiPlugin* plugin) const;

    /** The plug-in folder ending with "/"; "" when the manager was made with an empty folder. */
    QString Folder;
    /** The loaded plug-ins in folder order; the records are owned by the manager. */
    TSpiList Plugins;

private:
    void LoadFolder(const QString& folder);
};

/**
 * Converts a DIB (info block and pixel rows) into bitmap. infoSize and bitsSize bound what may be
 * read from each block (SIZE_MAX when unknown); the header is checked against them and against
 * sane limits (at most 32768 pixels per side) before any row is read. False when the DIB is refused.
 */
bool DibToBitmap(const void* info, size_t infoSize, const void* bits, size_t bitsSize, TBitmap* bitmap);

/** The one manager, created and deleted by the settings object; null before. */
extern TSpiManager* SpiManager;
