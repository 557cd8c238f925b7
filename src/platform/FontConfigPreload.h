#pragma once

#include <thread>

/**
 * Loads the font system's configuration and font cache on a thread of its own while the program
 * sets itself up, so that they are ready when the first window measures text. Reading them takes
 * a few milliseconds that would otherwise stand in the way of the first screen. Should the first
 * text come sooner, the font system reads them again for it, so nothing ever waits for this
 * thread but its owner's end. The font system reads the environment, so make it only once the
 * environment is final: no thread may run while the environment changes.
 */
class TFontConfigPreload {
public:
    TFontConfigPreload();
    ~TFontConfigPreload();
    TFontConfigPreload(const TFontConfigPreload&) = delete;
    TFontConfigPreload& operator=(const TFontConfigPreload&) = delete;

private:
    std::thread mThread;
};
