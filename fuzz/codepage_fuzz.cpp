// Code pages: any bytes decode (with or without a byte-order mark) in every encoding without a
// fault, and every decoded text encodes again in every encoding. Text that UTF-8 can hold comes
// back unchanged through the form settings files and documents are written in.
// Without a byte-order mark, bytes that are valid UTF-8 come back as themselves and any others
// read as code page 932; the UTF-8 check gives the same answer wherever the bytes are split
// (the first byte chooses the split), and so does a text cut there.

#include "FuzzSupport.h"

#include "CodePage.h"

#include <cstdint>

namespace {

/** Valid UTF-8 by Qt's own reading: it replaces every byte that is not, so a round trip differs. */
bool IsUtf8ByQt(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = DecodeText(bytes);
    if (text.isValidUtf16()) FUZZ_CHECK(DecodeText(EncodeUtf8WithBom(text)) == text);

    if (!HasByteOrderMark(bytes)) {
        if (IsUtf8ByQt(bytes)) {
            FUZZ_CHECK(text.toUtf8() == bytes);
        } else {
            FUZZ_CHECK(text == DecodeWith(bytes, TextEncoding::CP932));
        }
        // Split anywhere, the check says what it says of the whole.
        const qsizetype split = size == 0 ? 0 : qsizetype(data[0]) % (qsizetype(size) + 1);
        TUtf8Check whole, pieces;
        whole.Feed(bytes);
        pieces.Feed(QByteArrayView(bytes).first(split));
        pieces.Feed(QByteArrayView(bytes).sliced(split));
        FUZZ_CHECK(EncodingWithoutMark(whole) == EncodingWithoutMark(pieces));
        FUZZ_CHECK((EncodingWithoutMark(whole) == TextEncoding::Utf8) == IsUtf8ByQt(bytes));
        // A valid text cut anywhere is still taken as UTF-8, and what it decodes to starts the whole.
        if (IsUtf8ByQt(bytes)) {
            const QString start = DecodeWithoutMark(QByteArrayView(bytes).first(split), true);
            FUZZ_CHECK(text.startsWith(start));
            FUZZ_CHECK(start.toUtf8().size() >= split - 3);
        }
    }

    for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE,
                                  TextEncoding::CP932, TextEncoding::EucJP, TextEncoding::Iso2022JP}) {
        const QString decoded = DecodeWith(bytes, encoding);
        (void)EncodeWith(decoded, encoding);
        qsizetype unencodable = -1;
        (void)EncodeWith(text, encoding, &unencodable);
        FUZZ_CHECK(unencodable >= 0 && unencodable <= text.size());
    }
    return 0;
}
