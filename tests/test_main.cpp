#include "TFont.h"

#include <QApplication>
#include <gtest/gtest.h>

// Where /proc is missing (tests of such a system) the sanitizers cannot read their options from the
// environment; leak reports stay off there too, as everywhere: Qt's and fontconfig's one-time
// allocations would drown real ones.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
