#pragma once

// What the document reader needs around it in a fuzz target: a GUI application object (fonts,
// pictures) on the offscreen platform, and the global settings on a file in a scratch folder,
// made once for the whole run. A scratch document path in that folder.

#include "Envdata.h"
#include "inistore.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

inline QTemporaryDir& DocFuzzFolder()
{
    static QTemporaryDir* folder = [] {
        if (!QCoreApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "fuzz";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv); // lives for the whole run
        }
        auto* dir = new QTemporaryDir;
        IniStore = new TIniStore(dir->filePath(QStringLiteral("fuzz.ini")));
        EnvData = new TEnvData(nullptr);
        return dir;
    }();
    return *folder;
}
