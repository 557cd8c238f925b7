#pragma once
// Small helpers shared by the fuzz targets: the application object some readers need, scratch
// files for readers that take a path, and checks that stop the run when a property breaks.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

/**
 * Creates the application object (offscreen) once, when the program has none: App is
 * QGuiApplication for readers that draw or decode pictures, QApplication for code that sets the
 * program's font (the settings object). Neither the engine nor the replay makes one.
 */
template <class App>
inline void EnsureApplication()
{
    if (QCoreApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static App app(argc, argv);
}

inline void EnsureGuiApplication() { EnsureApplication<QGuiApplication>(); }

/** A path named name in a folder of this process that lives as long as the process. */
inline QString ScratchPath(const QString& name)
{
    static QTemporaryDir dir;
    return dir.filePath(name);
}

/** Writes the bytes as the whole file at path; stops the run when that fails. */
inline void WriteScratch(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

/** Stops the run (so the engine keeps the input) when a property of the reader does not hold. */
#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);    \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)
