#pragma once

// Heap bytes in use and their peak, counted by the C allocation functions of the benchmark
// program itself (malloc, calloc, realloc, the aligned forms and free are replaced in the
// executable and pass on to the C library). Every allocation counts, Qt's strings and lists
// included, at the usable size the C library gives it. Not for sanitizer builds, which replace
// the same functions.

#include <cstddef>

/** Bytes of heap in use now. */
std::ptrdiff_t HeapInUse();
/** The highest HeapInUse since the last ResetHeapPeak (or the start). */
std::ptrdiff_t HeapPeak();
/** Starts a new peak from the heap in use now. */
void ResetHeapPeak();
