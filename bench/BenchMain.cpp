// The main of the benchmark programs that work on documents: an offscreen Qt application, the
// Japanese font substitutions and a settings store and settings object on a temporary file,
// made before the benchmarks run and freed after them.
#include "BenchMain.h"

#include "Envdata.h"
#include "TFont.h"
#include "inistore.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir* TempDir = nullptr;

} // namespace

QString BenchTempPath(const QString& name)
{
    return TempDir->filePath(name);
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    QTemporaryDir dir;
    TempDir = &dir;
    IniStore = new TIniStore(dir.filePath(QStringLiteral("Mindtes.INI")));
    EnvData = new TEnvData(nullptr);
    EnvData->BusyCount = 0;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    delete EnvData;
    EnvData = nullptr;
    delete IniStore;
    IniStore = nullptr;
    TempDir = nullptr;
    return 0;
}
