#pragma once

#include <QList>
#include <algorithm>

/**
 * Stable bottom-up merge sort of a list with a three-way comparison (negative: the first comes
 * first). It reads only indexes inside the list whatever the comparison answers, so it stays safe
 * with comparisons that are not a strict weak order (reading-order by position is not transitive);
 * such a comparison only yields some permutation. The one sort used for every list of the program.
 */
template <typename T, typename Compare>
void MergeSort(QList<T>& list, Compare compare)
{
    const qsizetype n = list.size();
    if (n < 2) return;
    QList<T> buffer(n);
    T* const listData = list.data();
    T* a = listData;
    T* b = buffer.data();
    // Bottom-up: runs of width w are merged from a into b, then the roles swap.
    for (qsizetype width = 1; width < n; width *= 2) {
        for (qsizetype lo = 0; lo < n; lo += 2 * width) {
            const qsizetype mid = std::min(lo + width, n);
            const qsizetype hi = std::min(lo + 2 * width, n);
            qsizetype i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                // Take from the right run only when it is strictly smaller: keeps equal items in order.
                if (compare(a[j], a[i]) < 0) b[k++] = a[j++];
                else b[k++] = a[i++];
            }
            while (i < mid) b[k++] = a[i++];
            while (j < hi) b[k++] = a[j++];
        }
        std::swap(a, b);
    }
    if (a != listData) std::copy(a, a + n, listData);
}
