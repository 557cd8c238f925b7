// The desktop's mimeapps.list, as the file-type registration edits it: any text takes this
// program as the default and gives it up again without a fault, and registering always leaves
// the program listed for its type.

#include "FileAssoc.h"
#include "FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString registered = MimeAppsWithDefault(text);
    FUZZ_CHECK(registered.contains(DocMimeType + QLatin1Char('=') + DocDesktopId));
    (void)MimeAppsWithoutDefault(registered);
    (void)MimeAppsWithoutDefault(text);
    return 0;
}
