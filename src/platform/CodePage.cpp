#include "CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cerrno>
#include <iconv.h>
#include <vector>

namespace {

const char* IconvName(TextEncoding e)
{
    switch (e) {
    case TextEncoding::CP932: return "CP932";
    case TextEncoding::EucJP: return "EUC-JP";
    case TextEncoding::Iso2022JP: return "ISO-2022-JP";
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Utf16LE: return "UTF-16LE";
    case TextEncoding::Utf16BE: return "UTF-16BE";
    }
    return "UTF-8";
}

/** Runs iconv over the whole input; an unconvertible unit is replaced and skipped. */
QByteArray Convert(const QByteArray& in, const char* from, const char* to, const QByteArray& replacement,
                   int skipOnError)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    QByteArray out;
    std::vector<char> buf(4096);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    while (srcLeft > 0) {
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf.data(), static_cast<qsizetype>(buf.size() - dstLeft));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (truncated sequence at the end): replace one unit and go on.
            out.append(replacement);
            const size_t skip = std::min<size_t>(static_cast<size_t>(skipOnError), srcLeft);
            src += skip;
            srcLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // Flush any shift state (ISO-2022-JP returns to ASCII).
    char* dst = buf.data();
    size_t dstLeft = buf.size();
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf.data(), static_cast<qsizetype>(buf.size() - dstLeft));
    iconv_close(cd);
    return out;
}

} // namespace

bool HasByteOrderMark(const QByteArray& b)
{
    return b.startsWith("\xEF\xBB\xBF") || b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF");
}

QString DecodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) return DecodeWith(bytes.mid(3), TextEncoding::Utf8);
    if (bytes.startsWith("\xFF\xFE")) return DecodeWith(bytes.mid(2), TextEncoding::Utf16LE);
    if (bytes.startsWith("\xFE\xFF")) return DecodeWith(bytes.mid(2), TextEncoding::Utf16BE);
    return DecodeWith(bytes, TextEncoding::CP932);
}

QString DecodeWith(const QByteArray& bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8: {
        QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        return d.decode(bytes);
    }
    case TextEncoding::Utf16LE: {
        QStringDecoder d(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return d.decode(bytes);
    }
    case TextEncoding::Utf16BE: {
        QStringDecoder d(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        return d.decode(bytes);
    }
    default: {
        // U+FFFD in UTF-16LE as the replacement of a byte that does not convert.
        const QByteArray utf16 = Convert(bytes, IconvName(encoding), "UTF-16LE", QByteArray("\xFD\xFF", 2), 1);
        return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
    }
    }
}

QByteArray EncodeWith(const QString& text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8: return text.toUtf8();
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        QStringEncoder e(encoding == TextEncoding::Utf16LE ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
        return e.encode(text);
    }
    default: {
        const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return Convert(utf16, "UTF-16LE", IconvName(encoding), QByteArray("?"), 2);
    }
    }
}

QByteArray EncodeUtf8WithBom(const QString& text)
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
