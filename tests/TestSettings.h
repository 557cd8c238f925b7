#pragma once

#include "Envdata.h"
#include "inistore.h"

#include <QTemporaryDir>

/**
 * The global settings store and settings object of a test, on a settings file in a temporary
 * folder: made in the program's order (store first) and freed in the reverse one.
 */
class TestSettings {
public:
    /** Makes IniStore and EnvData; false when no temporary folder could be made. */
    bool Create()
    {
        if (!mDir.isValid()) return false;
        IniStore = new TIniStore(mDir.filePath(QStringLiteral("test.ini")));
        EnvData = new TEnvData(nullptr);
        return true;
    }
    void Destroy()
    {
        delete EnvData;
        EnvData = nullptr;
        delete IniStore;
        IniStore = nullptr;
    }
    QString FilePath(const QString& name) const { return mDir.filePath(name); }

private:
    QTemporaryDir mDir;
};
