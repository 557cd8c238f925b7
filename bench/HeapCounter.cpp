/*
 * Counts this program's heap use. The C allocation functions are replaced, each passing on to the
 * C library's entry point and then adding the block's usable size to a shared atomic total, while
 * free subtracts it. Every rise is checked against a running peak, which ResetHeapPeak lowers to
 * the current total. The aligned forms all go through memalign, so each block is counted once.
 */
#include "HeapCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

// The C library's own entry points, which the replacements below pass on to.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {

std::atomic<std::ptrdiff_t> InUse{0};
std::atomic<std::ptrdiff_t> Peak{0};

void Added(void* p)
{
    if (!p) return;
    // fetch_add returns the old total, so the size is added again to get the new one.
    const auto now = InUse.fetch_add(static_cast<std::ptrdiff_t>(malloc_usable_size(p))) +
                     static_cast<std::ptrdiff_t>(malloc_usable_size(p));
    std::ptrdiff_t peak = Peak.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads peak, so the loop ends once this total is stored or
    // another thread stored a higher one.
    while (now > peak && !Peak.compare_exchange_weak(peak, now)) {
    }
}

void Removed(void* p)
{
    if (p) InUse.fetch_sub(static_cast<std::ptrdiff_t>(malloc_usable_size(p)));
}

} // namespace

std::ptrdiff_t HeapInUse() { return InUse.load(); }
std::ptrdiff_t HeapPeak() { return Peak.load(); }
void ResetHeapPeak() { Peak.store(InUse.load()); }

extern "C" {

void* malloc(size_t size)
{
    void* p = __libc_malloc(size);
    Added(p);
    return p;
}

void* calloc(size_t count, size_t size)
{
    void* p = __libc_calloc(count, size);
    Added(p);
    return p;
}

void* realloc(void* old, size_t size)
{
    // The old size is read first, because the block may be gone after the call.
    const std::ptrdiff_t before = old ? static_cast<std::ptrdiff_t>(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, size);
    if (p) {
        InUse.fetch_sub(before);
        Added(p);
    } else if (size == 0) {
        InUse.fetch_sub(before); // realloc(p, 0) freed the block
    }
    return p;
}

void* reallocarray(void* old, size_t count, size_t size)
{
    size_t total = 0;
    // An overflowing count times size fails with ENOMEM instead of allocating a wrapped, smaller
    // size.
    if (__builtin_mul_overflow(count, size, &total)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(old, total);
}

void free(void* p)
{
    Removed(p);
    __libc_free(p);
}

void* memalign(size_t alignment, size_t size)
{
    void* p = __libc_memalign(alignment, size);
    Added(p);
    return p;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size)
{
    // The alignment must be a power of two and a multiple of the pointer size; 24, for example,
    // gives EINVAL.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = memalign(alignment, size);
    // A null block for size 0 still counts as success.
    if (!p && size != 0) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t size) { return memalign(4096, size); }

// Rounds up to whole pages: 5000 becomes 8192.
void* pvalloc(size_t size) { return memalign(4096, (size + 4095) & ~size_t(4095)); }

} // extern "C"
