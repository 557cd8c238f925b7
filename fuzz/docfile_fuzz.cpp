// Document reader on a file: any bytes (with or without a byte-order mark, UTF-8, UTF-16 or
// code page 932) read through the file path without a fault, or are refused as no document.

#include "DocFuzzEnv.h"
#include "Errors.h"
#include "Fragset.h"

#include <QFile>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = DocFuzzFolder().filePath(QStringLiteral("file.MTD"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    TFragSet doc(nullptr);
    try {
        doc.LoadFromFile(path, false);
        (void)doc.BuildFileText(path);
    } catch (const EMindtesError&) {
    }
    // A merge of the same file into what was read.
    try {
        doc.LoadFromFile(path, true);
    } catch (const EMindtesError&) {
    }
    return 0;
}
