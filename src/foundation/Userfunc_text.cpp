#include "Userfunc_text.h"

namespace {

bool IsTrimAllSpace(QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x3000); }

} // namespace

QString TrimAll(const QString& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && IsTrimAllSpace(text[start])) ++start;
    while (end > start && IsTrimAllSpace(text[end - 1])) --end;
    return text.mid(start, end - start);
}

QString TrimControl(const QString& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && text[start].unicode() <= 0x20) ++start;
    while (end > start && text[end - 1].unicode() <= 0x20) --end;
    return text.mid(start, end - start);
}

bool TryParseIniInteger(const QString& text, std::int32_t& value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n) return false;
    // Hexadecimal texts may fill all 32 bits ($FFFFFFFF is -1), as colour values need.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t v = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        else return false;
        v = v * base + digit;
        if (v > limit) return false;
    }
    std::int64_t signedValue = base == 16 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(v))
                                          : static_cast<std::int64_t>(v);
    if (negative) signedValue = -signedValue;
    value = static_cast<std::int32_t>(signedValue);
    return true;
}

std::int32_t IniStrToIntDef(const QString& text, std::int32_t def)
{
    std::int32_t v = 0;
    return TryParseIniInteger(text, v) ? v : def;
}
