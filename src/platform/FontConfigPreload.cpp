/*
 * Runs FcInit on its own thread and joins it on destruction.
 */
#include "FontConfigPreload.h"

#include <fontconfig/fontconfig.h>

TFontConfigPreload::TFontConfigPreload() : mThread([] { FcInit(); }) {}

TFontConfigPreload::~TFontConfigPreload() { mThread.join(); }
