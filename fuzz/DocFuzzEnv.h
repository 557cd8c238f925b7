#pragma once

// What the document reader needs around it in a fuzz target: the widgets application (the
// settings object sets the program's font through it; fonts, pictures) and the global settings,
// on a settings file in the scratch folder, made once for the whole run.

#include "Envdata.h"
#include "FuzzSupport.h"
#include "inistore.h"

#include <QApplication>

inline void EnsureDocSettings()
{
    static const bool made = [] {
        EnsureApplication<QApplication>();
        IniStore = new TIniStore(ScratchPath(QStringLiteral("fuzz.ini")));
        EnvData = new TEnvData(nullptr);
        return true;
    }();
    (void)made;
}
