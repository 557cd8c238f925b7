// Settings file store: any bytes (UTF-8 or UTF-16 with a byte-order mark, code page 932 without)
// load without a fault. A file that loads keeps every line through a write and a new read; one
// that does not is reported once and never written over.

#include "FuzzSupport.h"

#include "CodePage.h"
#include "MessageBoxes.h"
#include "TFont.h"
#include "inistore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int boxes = 0;
    static const bool responder = [] {
        SetBoxResponder([](TBoxKind, const QString&, const QString&) {
            ++boxes;
            return mrOk;
        });
        return true;
    }();
    (void)responder;
    const QString path = ScratchPath(QStringLiteral("fuzz.INI"));
    WriteScratch(path, data, size);

    boxes = 0;
    TIniStore ini(path);
    FUZZ_CHECK(boxes == (ini.ReadFailed() ? 1 : 0));

    // Reads of what the file holds, by the names it uses and by a few the program uses.
    for (const TIniSection& s : ini.Sections()) {
        for (const QString& line : s.Lines) {
            const QString key = line.section(u'=', 0, 0);
            (void)ini.ReadString(s.Name, key, QString());
            (void)ini.ReadInteger(s.Name, key, 7);
            (void)ini.ReadBool(s.Name, key, true);
        }
        (void)ini.ReadFont(s.Name, nullptr);
    }

    if (ini.ReadFailed()) {
        ini.WriteInteger(QStringLiteral("Fuzz"), QStringLiteral("Key"), 1);
        FUZZ_CHECK(!ini.UpdateFile());
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::ReadOnly));
        FUZZ_CHECK(file.readAll() == QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        return 0;
    }

    // What would be written reads back as the same sections and lines.
    const QList<TIniSection> before = ini.Sections();
    const QString written = DecodeText(EncodeUtf8WithBom(ini.BuildText()));
    ini.ParseText(written);
    FUZZ_CHECK(ini.Sections().size() == before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        FUZZ_CHECK(ini.Sections()[i].Name == before[i].Name);
        FUZZ_CHECK(ini.Sections()[i].Lines == before[i].Lines);
    }
    ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("値"));
    FUZZ_CHECK(ini.UpdateFile());
    TIniStore again(path);
    FUZZ_CHECK(!again.ReadFailed());
    FUZZ_CHECK(again.ReadString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QString()) == QStringLiteral("値"));
    return 0;
}
