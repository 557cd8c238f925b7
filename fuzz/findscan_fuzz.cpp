// The search window's document scanner: any bytes, read as a document file, give records whose
// grid texts, order and highlighted text column are made without a fault or a hang.

#include "CodePage.h"
#include "Envdata.h"
#include "FindExGrid.h"
#include "FindExScan.h"
#include "Userfunc_search.h"
#include "inistore.h"

#include <QApplication>
#include <cstdint>
#include <cstdlib>

namespace {

void MakeSettings()
{
    if (EnvData) return;
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_findscan";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    // A settings file that does not exist: every setting takes its default.
    IniStore = new TIniStore(QStringLiteral("/nonexistent/fuzz_findscan.INI"));
    EnvData = new TEnvData(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MakeSettings();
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
            if (paint.FG.size() != static_cast<size_t>(paint.Text.size())) std::abort();
        }
    }
    return 0;
}
