/*
 * Calls TurnFileSizeLimitIntoWriteError first, then returns whatever AppEntry gives for the
 * arguments.
 */
#include "AppEntry.h"
#include "FileSizeLimit.h"

int main(int argc, char* argv[])
{
    TurnFileSizeLimitIntoWriteError();
    return AppEntry(argc, argv);
}
