#pragma once

#include "Envdata.h"

/** Keeps the settings busy counter raised for its lifetime, so timers and view refreshes wait. */
class TBusyScope {
public:
    TBusyScope()
    {
        if (EnvData) ++EnvData->BusyCount;
    }
    ~TBusyScope()
    {
        if (EnvData) --EnvData->BusyCount;
    }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;
};
