// The search window's document scanner: any bytes, read as a document file, give records whose
// grid texts, order and highlighted text column are made without a fault or a hang.

#include "DocFuzzEnv.h"

#include "CodePage.h"
#include "FindExGrid.h"
#include "FindExScan.h"
#include "Userfunc_search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureDocSettings();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TDocScan scan;
    ScanDocumentText(DecodeText(bytes), QStringLiteral("/fuzz/sub/doc.MTD"), scan);
    scan.Records.Sort();

    // Patterns that can match empty, and words, over every text read.
    const TTextSearch searches[] = {TTextSearch(QStringLiteral("x*|\\w"), true, false, false, false),
                                    TTextSearch(QStringLiteral("a \\s"), false, false, false, false)};
    const auto width = [](const QString& t) { return 7 * static_cast<int>(t.size()); };
    for (const TQFrag* r : scan.Records.List()) {
        for (int column = 0; column < 8; ++column) (void)ResultCellText(*r, column, QStringLiteral("/fuzz"));
        for (const TTextSearch& search : searches) {
            const TResultCellPaint paint = LayoutResultText(r->TX, &search, 0, 0xFFFFFF, 70, width);
            FUZZ_CHECK(paint.FG.size() == static_cast<size_t>(paint.Text.size()));
        }
    }
    return 0;
}
