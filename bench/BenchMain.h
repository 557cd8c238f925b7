// What the shared main of the document benchmarks offers the benchmarks it runs.
#pragma once

#include <QString>

/** A path in the folder the benchmark program works in, removed when it ends. */
QString BenchTempPath(const QString& name);
