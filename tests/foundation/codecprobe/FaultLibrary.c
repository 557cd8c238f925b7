#include "FaultLibrary.h"

#include <stdint.h>
#include <stdlib.h>

/* Hidden from the compiler, so that the read happens. */
static volatile uintptr_t WildAddress = 16;

void FaultLibraryAbort(void)
{
    abort();
}

unsigned char FaultLibraryWildRead(void)
{
    return *(const volatile unsigned char*)WildAddress;
}
