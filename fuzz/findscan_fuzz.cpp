// The search window's document scanner: any bytes, read as a document file, give the records the
// document reader makes of the same file (same IDs, kinds, texts, group paths, sizes, colours,
// links and titles, for every file the reader accepts), and their grid texts, order and
// highlighted text column are made without a fault or a hang.

#include "DocFuzzEnv.h"

#include "Errors.h"
#include "FindExGrid.h"
#include "FindExScan.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "Userfunc_link.h"
#include "Userfunc_search.h"

namespace {

/** Every record is the fragment the reader made at the same place of its list. */
void CheckSameAsReader(const TDocScan& scan, const TFragSet& doc, const QString& path)
{
    FUZZ_CHECK(scan.DataTitle == doc.DataTitle);
    FUZZ_CHECK(scan.Records.Count() == doc.Frags->Count());
    for (int i = 0; i < scan.Records.Count(); ++i) {
        const TQFrag& r = *scan.Records.Items(i);
        const TFragment& f = *doc.Frags->Items(i);
        FUZZ_CHECK(r.ID == f.ID);
        FUZZ_CHECK(r.Kind == f.Kind);
        FUZZ_CHECK(r.TX == f.TX);
        for (size_t g = 0; g < f.Groups.size(); ++g) FUZZ_CHECK(r.Groups[g] == f.Groups[g]);
        FUZZ_CHECK(r.Groups[6] == -1);
        FUZZ_CHECK(r.WD == f.WD && r.HI == f.HI);
        FUZZ_CHECK(r.FG == f.FG && r.BG == f.BG);
        FUZZ_CHECK(ExpandLinkPath(r.LK, path) == f.LK);
        // A date-time the scanner cannot read stays 0; the reader gives it the time of reading.
        FUZZ_CHECK(r.CT == 0 || r.CT == f.CT);
        FUZZ_CHECK(r.MT == 0 || r.MT == f.MT);
        FUZZ_CHECK(r.DataTitle == doc.DataTitle);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureDocSettings();
    const QString path = ScratchPath(QStringLiteral("doc.MTD"));
    WriteScratch(path, data, size);
    TDocScan scan;
    ScanDocumentFile(path, scan);
    {
        TFragSet doc(nullptr);
        bool read = true;
        try {
            doc.LoadFromFile(path, false);
        } catch (const EMindtesError&) {
            read = false; // no document: the search window lists nothing of it either way
        }
        if (read) CheckSameAsReader(scan, doc, path);
    }
    scan.Records.Sort();

    // Patterns that can match empty, and words, over every text read.
    const TTextSearch searches[] = {TTextSearch(QStringLiteral("x*|\\w"), true, false, false, false),
                                    TTextSearch(QStringLiteral("a \\s"), false, false, false, false)};
    const auto width = [](const QString& t) { return 7 * static_cast<int>(t.size()); };
    const QString folder = path.section(QLatin1Char('/'), 0, -2);
    for (const TQFrag* r : scan.Records.List()) {
        for (int column = 0; column < 8; ++column) (void)ResultCellText(*r, column, folder);
        for (const TTextSearch& search : searches) {
            const TResultCellPaint paint = LayoutResultText(r->TX, &search, 0, 0xFFFFFF, 70, width);
            FUZZ_CHECK(paint.FG.size() == static_cast<size_t>(paint.Text.size()));
        }
    }
    return 0;
}
