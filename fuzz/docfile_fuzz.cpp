// Document reader on a file: any bytes (with or without a byte-order mark, UTF-8, UTF-16 or
// code page 932) read through the file path without a fault, or are refused as no document
// before anything changes.

#include "DocFuzzEnv.h"
#include "Errors.h"
#include "Fraglist.h"
#include "Fragset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureDocSettings();
    const QString path = ScratchPath(QStringLiteral("file.MTD"));
    WriteScratch(path, data, size);
    TFragSet doc(nullptr);
    try {
        doc.LoadFromFile(path, false);
        (void)doc.BuildFileText(path);
    } catch (const EMindtesError&) {
        FUZZ_CHECK(doc.FileName.isEmpty() && doc.Frags->isEmpty());
        return 0;
    }
    // A merge of the same file into what was read.
    const qsizetype before = doc.Frags->size();
    doc.LoadFromFile(path, true);
    FUZZ_CHECK(doc.Frags->size() == 2 * before);
    return 0;
}
