// Code pages: any bytes decode (with or without a byte-order mark) in every encoding without a fault.

#include "CodePage.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)DecodeText(bytes);
    for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE,
                                  TextEncoding::CP932, TextEncoding::EucJP, TextEncoding::Iso2022JP})
        (void)DecodeWith(bytes, encoding);
    return 0;
}
