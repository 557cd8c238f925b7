// Document reader on text: any text reads without a fault into a document that draws, and what
// the writer makes of it reads back to the very same text (nothing read is lost on a save).

#include "DocFuzzEnv.h"
#include "Errors.h"
#include "Fragset.h"
#include "TCanvas.h"

#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureDocSettings();
    const QString path = ScratchPath(QStringLiteral("fuzz.MTD"));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TFragSet doc(nullptr);
    try {
        doc.LoadFromText(text, path, false);
    } catch (const EMindtesError&) {
        return 0; // refused: no document
    }
    QImage image(160, 120, QImage::Format_RGB32);
    TCanvas canvas(&image, TCanvasTarget::Image);
    doc.DrawToCanvas(&canvas, image.width(), image.height(), 0);
    canvas.Flush();

    const QString saved = doc.BuildFileText(path);
    TFragSet again(nullptr);
    again.LoadFromText(saved, path, false);
    const QString resaved = again.BuildFileText(path);
    if (resaved != saved) {
        qsizetype at = 0;
        while (at < saved.size() && at < resaved.size() && saved[at] == resaved[at]) ++at;
        std::fprintf(stderr, "save, load, save differs at %lld:\n%s\n---\n%s\n", static_cast<long long>(at),
                     qPrintable(saved.mid(std::max<qsizetype>(0, at - 80), 200)),
                     qPrintable(resaved.mid(std::max<qsizetype>(0, at - 80), 200)));
    }
    FUZZ_CHECK(resaved == saved);
    return 0;
}
