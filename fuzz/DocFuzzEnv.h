#pragma once

// What the document reader needs around it in a fuzz target: the GUI application (fonts,
// pictures) and the global settings, on a settings file in the scratch folder, made once for
// the whole run.

#include "Envdata.h"
#include "FuzzSupport.h"
#include "inistore.h"

inline void EnsureDocSettings()
{
    static const bool made = [] {
        EnsureGuiApplication();
        IniStore = new TIniStore(ScratchPath(QStringLiteral("fuzz.ini")));
        EnvData = new TEnvData(nullptr);
        return true;
    }();
    (void)made;
}
