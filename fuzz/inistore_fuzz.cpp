// Settings file store: any bytes (UTF-8 or UTF-16 with a byte-order mark, code page 932 without)
// load without a fault. A file that loads keeps every line through a write and a new read; one
// that does not is reported once and never written over. The same bytes, taken as a value (raw
// UTF-16 code units, and UTF-8), are written and read back after a restart exactly as written,
// apart from what one line cannot hold, without adding lines or keys.

#include "FuzzSupport.h"

#include "CodePage.h"
#include "MessageBoxes.h"
#include "TFont.h"
#include "inistore.h"

namespace {

const QString FuzzSection = QStringLiteral("Fuzz");

/** True when text holds nothing that IniStorableText replaces. */
bool FitsOneLine(const QString& text)
{
    if (text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(u'\0'))) return false;
    return text.isValidUtf16();
}

/** What ReadString must give back for a written value: the value itself whenever a line holds it. */
QString ExpectedRead(const QString& value, const QString& def)
{
    const QString stored = IniStorableText(value);
    FUZZ_CHECK(FitsOneLine(stored));
    FUZZ_CHECK(!FitsOneLine(value) || stored == value);
    return stored.isEmpty() ? def : stored;
}

/** Writes the values into a new file among other keys and reads them back from a new store. */
void CheckValuesRoundTrip(const QStringList& values)
{
    const QString path = ScratchPath(QStringLiteral("values.INI"));
    QFile::remove(path);
    const QString def = QStringLiteral("default");
    {
        TIniStore ini(path);
        ini.WriteString(FuzzSection, QStringLiteral("Before"), QStringLiteral("1"));
        for (qsizetype i = 0; i < values.size(); ++i)
            ini.WriteString(FuzzSection, QStringLiteral("Value%1").arg(i), values[i]);
        ini.WriteString(FuzzSection, QStringLiteral("After"), QStringLiteral("2"));
        FUZZ_CHECK(ini.UpdateFile());
    }
    TIniStore again(path);
    FUZZ_CHECK(!again.ReadFailed());
    FUZZ_CHECK(again.Sections().size() == 1);
    FUZZ_CHECK(again.Sections()[0].Lines.size() == values.size() + 2);
    FUZZ_CHECK(again.ReadString(FuzzSection, QStringLiteral("Before"), def) == QStringLiteral("1"));
    FUZZ_CHECK(again.ReadString(FuzzSection, QStringLiteral("After"), def) == QStringLiteral("2"));
    for (qsizetype i = 0; i < values.size(); ++i)
        FUZZ_CHECK(again.ReadString(FuzzSection, QStringLiteral("Value%1").arg(i), def) == ExpectedRead(values[i], def));
}

} // namespace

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
    QString asUtf16;
    for (size_t i = 0; i + 1 < size; i += 2) asUtf16 += QChar(char16_t(data[i] | data[i + 1] << 8));
    const QString asUtf8 = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckValuesRoundTrip({asUtf16, asUtf8});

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
    // A value written among the file's own lines comes back as well.
    ini.WriteString(FuzzSection, QStringLiteral("Key"), asUtf8);
    FUZZ_CHECK(ini.UpdateFile());
    TIniStore again(path);
    FUZZ_CHECK(!again.ReadFailed());
    FUZZ_CHECK(again.ReadString(FuzzSection, QStringLiteral("Key"), QStringLiteral("値")) ==
               ExpectedRead(asUtf8, QStringLiteral("値")));
    return 0;
}
