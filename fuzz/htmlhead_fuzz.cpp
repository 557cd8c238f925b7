// HTML head reader and the other readers of link targets: any page gives its head lines or
// false, any help contents file its title, any text file its top line, without a fault.

#include "FuzzSupport.h"

#include "CodePage.h"
#include "Userfunc_html.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList list;
    if (ParseHtmlHead(bytes, list)) {
        for (const QString& line : list) FUZZ_CHECK(line.contains(u'='));
        (void)ListValue(list, QStringLiteral("title"));
    } else {
        FUZZ_CHECK(list.isEmpty());
    }
    const QString text = DecodeText(bytes);
    (void)GetTagAttr(text, QStringLiteral("META"), QStringLiteral("CONTENT"));
    (void)IsRulerLine(text.left(4000));

    // The readers that take a path: a help contents file and the first line of a text file.
    const QString contents = ScratchPath(QStringLiteral("fuzz.CNT"));
    WriteScratch(contents, data, size);
    (void)ReadHelpTitle(ScratchPath(QStringLiteral("fuzz.hlp")));
    (void)IsTextFile(contents);
    (void)ReadTopLine(contents);
    return 0;
}
