// Code pages: any bytes decode (with or without a byte-order mark) in every encoding without a
// fault, and every decoded text encodes again in every encoding. Text that UTF-8 can hold comes
// back unchanged through the form settings files and documents are written in.

#include "FuzzSupport.h"

#include "CodePage.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = DecodeText(bytes);
    if (text.isValidUtf16()) FUZZ_CHECK(DecodeText(EncodeUtf8WithBom(text)) == text);
    for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE,
                                  TextEncoding::CP932, TextEncoding::EucJP, TextEncoding::Iso2022JP}) {
        const QString decoded = DecodeWith(bytes, encoding);
        (void)EncodeWith(decoded, encoding);
        (void)EncodeWith(text, encoding);
    }
    return 0;
}
