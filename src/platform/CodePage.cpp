#include "CodePage.h"

#include "Errors.h"

#include <QFileDevice>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <cstring>
#include <cerrno>
#include <iconv.h>

namespace {

/** Converter names that tests put in place of the real ones; empty where none is set. */
std::array<QByteArray, 6>& OverriddenNames()
{
    static std::array<QByteArray, 6> names;
    return names;
}

/** The system's name of a code page that iconv converts; "" for the Unicode encodings. */
const char* CodePageName(TextEncoding e)
{
    switch (e) {
    case TextEncoding::CP932: return "CP932";
    case TextEncoding::EucJP: return "EUC-JP";
    case TextEncoding::Iso2022JP: return "ISO-2022-JP";
    default: return "";
    }
}

/** The name the code page's converter is opened under. */
const char* IconvName(TextEncoding e)
{
    const QByteArray& overridden = OverriddenNames()[static_cast<size_t>(e)];
    return overridden.isEmpty() ? CodePageName(e) : overridden.constData();
}

/** One iconv conversion; a converter the system lacks raises the program's error. */
class TConverter {
public:
    /** Between UTF-16LE and the code page, in the direction given. */
    TConverter(TextEncoding codePage, bool decode)
        : mHandle(decode ? iconv_open("UTF-16LE", IconvName(codePage)) : iconv_open(IconvName(codePage), "UTF-16LE"))
    {
        if (mHandle == reinterpret_cast<iconv_t>(-1))
            throw EMindtesError(QStringLiteral(u"文字コード %1 を変換できません（変換器を開けません）。")
                                    .arg(QString::fromLatin1(CodePageName(codePage))));
    }
    ~TConverter() { iconv_close(mHandle); }
    TConverter(const TConverter&) = delete;
    TConverter& operator=(const TConverter&) = delete;

    /**
     * Converts from *src until the input ends or a unit does not convert, appending to out.
     * 0 when all input was taken, else EILSEQ, or EINVAL for a sequence cut off at the end; *src
     * then points at the unit.
     */
    int Run(char** src, size_t* srcLeft, QByteArray& out)
    {
        for (;;) {
            char* dst = mBuffer.data();
            size_t dstLeft = mBuffer.size();
            const size_t r = iconv(mHandle, src, srcLeft, &dst, &dstLeft);
            const int error = r == static_cast<size_t>(-1) ? errno : 0;
            out.append(mBuffer.data(), static_cast<qsizetype>(mBuffer.size() - dstLeft));
            if (error != E2BIG) return error;
        }
    }
    /** Writes what returns a stateful encoding (ISO-2022-JP) to its initial state. */
    void Finish(QByteArray& out)
    {
        char* dst = mBuffer.data();
        size_t dstLeft = mBuffer.size();
        iconv(mHandle, nullptr, nullptr, &dst, &dstLeft);
        out.append(mBuffer.data(), static_cast<qsizetype>(mBuffer.size() - dstLeft));
    }

private:
    iconv_t mHandle;
    std::array<char, 4096> mBuffer{};
};

/** UTF-16 code units of the character at the UTF-16LE bytes p: 2 for a surrogate pair, else 1. */
size_t UnitsOfCharacter(const char* p, size_t bytesLeft)
{
    if (bytesLeft < 4) return 1;
    const auto unit = [p](int i) { return char16_t(uchar(p[2 * i]) | uchar(p[2 * i + 1]) << 8); };
    return QChar::isHighSurrogate(unit(0)) && QChar::isLowSurrogate(unit(1)) ? 2 : 1;
}

/**
 * Runs iconv over the whole input, from the code page to UTF-16LE (decode) or back. Each unit
 * that does not convert (a byte when decoding, a character when encoding) is replaced and
 * skipped. The shift state of a stateful encoding is kept across the replacement, so one bad byte
 * inside a run of kanji does not turn the rest of the run into ASCII. Decoding writes U+FFFD;
 * encoding passes "?" through the converter, which first shifts a stateful target back to ASCII.
 * replaced, when given, counts the units replaced.
 */
QByteArray Convert(QByteArrayView in, TextEncoding codePage, bool decode, qsizetype* replaced = nullptr)
{
    static const QByteArray decodeReplacement("\xFD\xFF", 2), encodeReplacement("?\0", 2);
    const QByteArray& replacement = decode ? decodeReplacement : encodeReplacement;
    TConverter converter(codePage, decode);
    QByteArray out;
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    while (srcLeft > 0 && converter.Run(&src, &srcLeft, out) != 0) {
        if (replaced) ++*replaced;
        if (!decode) {
            char* r = const_cast<char*>(replacement.constData());
            size_t rLeft = static_cast<size_t>(replacement.size());
            converter.Run(&r, &rLeft, out);
        } else {
            out.append(replacement);
        }
        const size_t skip = std::min(decode ? 1 : UnitsOfCharacter(src, srcLeft) * 2, srcLeft);
        src += skip;
        srcLeft -= skip;
    }
    converter.Finish(out);
    return out;
}

} // namespace

bool HasByteOrderMark(const QByteArray& b)
{
    return b.startsWith("\xEF\xBB\xBF") || b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF");
}

bool EncodingOfMark(QByteArrayView bytes, TextEncoding& encoding, qsizetype& markLength)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = TextEncoding::Utf8;
        markLength = 3;
        return true;
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        encoding = bytes.front() == '\xFF' ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
        markLength = 2;
        return true;
    }
    return false;
}

TextEncoding EncodingOfText(QByteArrayView bytes, qsizetype& markLength)
{
    markLength = 0;
    if (TextEncoding marked; EncodingOfMark(bytes, marked, markLength)) return marked;
    TUtf8Check check;
    check.Feed(bytes);
    return EncodingWithoutMark(check);
}

void TUtf8Check::Feed(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end && !mBroken) {
        if (mNeed > 0) {
            const uchar b = *p++;
            mBroken = b < mLow || b > mHigh;
            mLow = 0x80;
            mHigh = 0xBF;
            --mNeed;
            continue;
        }
        // Runs of ASCII, the bulk of most files, eight bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080ULL) break;
            p += 8;
        }
        if (p == end) break;
        const uchar b = *p++;
        if (b < 0x80) continue;
        if (b < 0xC2 || b > 0xF4) {
            mBroken = true; // a continuation byte without its lead, an overlong lead, or beyond U+10FFFF
            break;
        }
        mNeed = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        // The second byte's range shuts out overlong forms, surrogates and codes above U+10FFFF.
        mLow = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
        mHigh = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
    }
}

TextEncoding EncodingWithoutMark(const TUtf8Check& check, bool cut)
{
    return check.Valid() && (cut || !check.EndsInside()) ? TextEncoding::Utf8 : TextEncoding::CP932;
}

TUtf8Check CheckRestOfFile(QFileDevice& file, QByteArrayView held, qsizetype blockSize)
{
    TUtf8Check check;
    check.Feed(held);
    const qint64 resumeAt = file.pos();
    QByteArray block(std::max<qsizetype>(1, blockSize), Qt::Uninitialized);
    const auto failed = [&file] { return EMindtesError(file.fileName() + QStringLiteral(": ") + file.errorString()); };
    // A byte that is not UTF-8 settles it; only a file that is UTF-8 is read to its end.
    while (check.Valid()) {
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0) throw failed();
        if (got == 0) break;
        check.Feed(QByteArrayView(block).first(static_cast<qsizetype>(got)));
    }
    if (!file.seek(resumeAt)) throw failed();
    return check;
}

QString DecodeWithoutMark(QByteArrayView bytes, bool cut)
{
    TUtf8Check check;
    check.Feed(bytes);
    const TextEncoding encoding = EncodingWithoutMark(check, cut);
    if (encoding == TextEncoding::Utf8 && check.EndsInside()) bytes = bytes.first(CompleteUtf8Length(bytes));
    return DecodeWith(bytes, encoding);
}

qsizetype CompleteUtf8Length(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, n); ++back) {
        const auto b = static_cast<uchar>(bytes[n - back]);
        if (b < 0x80) return n;
        if (b >= 0xC0) {
            const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            return length > back ? n - back : n;
        }
    }
    return n;
}

QString DecodeText(QByteArrayView bytes)
{
    qsizetype mark = 0;
    const TextEncoding encoding = EncodingOfText(bytes, mark);
    // A view past the mark: the bytes are not copied.
    return DecodeWith(bytes.sliced(mark), encoding);
}

QString DecodeWith(QByteArrayView bytes, TextEncoding encoding)
{
    // Every character is kept, a U+FEFF at the start too: DecodeText has already taken the one
    // byte-order mark, and a second one is text that must come back when the file is written.
    constexpr auto flags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    switch (encoding) {
    case TextEncoding::Utf8: return QStringDecoder(QStringDecoder::Utf8, flags).decode(bytes);
    case TextEncoding::Utf16LE: return QStringDecoder(QStringDecoder::Utf16LE, flags).decode(bytes);
    case TextEncoding::Utf16BE: return QStringDecoder(QStringDecoder::Utf16BE, flags).decode(bytes);
    default: {
        const QByteArray utf16 = Convert(bytes, encoding, true);
        return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
    }
    }
}

QByteArray EncodeWith(const QString& text, TextEncoding encoding, qsizetype* unencodable)
{
    if (unencodable) *unencodable = 0;
    switch (encoding) {
    case TextEncoding::Utf8: return text.toUtf8();
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        QStringEncoder e(encoding == TextEncoding::Utf16LE ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
        return e.encode(text);
    }
    default: {
        const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return Convert(utf16, encoding, false, unencodable);
    }
    }
}

QByteArray EncodeUtf8WithBom(const QString& text)
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

void OverrideConverterName(TextEncoding encoding, const QByteArray& name)
{
    OverriddenNames()[static_cast<size_t>(encoding)] = name;
}
