// Stands for a codec module of another build of the program: it has the module's name and
// exports, but another build identity. The program must refuse it before it calls the table,
// whose layout another build need not share: here the table ends the process.

#include <cstdlib>

extern "C" __attribute__((visibility("default"))) const char* MtWicCodecBuildId()
{
    return "another build";
}

extern "C" __attribute__((visibility("default"))) const void* MtWicCodecTable()
{
    std::abort();
}
