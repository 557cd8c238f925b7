#include "CodePage.h"
#include "Errors.h"

#include <gtest/gtest.h>

TEST(CodePage, ByteOrderMarkChoosesTheEncoding)
{
    const QString text = QStringLiteral("設定=ａ");
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"utf8", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf16le", QByteArray("\xFF\xFE") + EncodeWith(text, TextEncoding::Utf16LE)},
        {"utf16be", QByteArray("\xFE\xFF") + EncodeWith(text, TextEncoding::Utf16BE)},
        {"cp932", EncodeWith(text, TextEncoding::CP932)},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeText(c.bytes), text) << c.name;
    // Only the first mark is taken: a second one is a character of the text.
    for (const auto& c : cases) {
        if (!HasByteOrderMark(c.bytes)) continue;
        const QByteArray twice = c.bytes.left(c.bytes.startsWith('\xEF') ? 3 : 2) + c.bytes;
        EXPECT_EQ(DecodeText(twice), QString(QChar(0xFEFF)) + text) << c.name;
    }
}

TEST(CodePage, Cp932IsWindows31J)
{
    // Windows-31J differs from plain Shift_JIS in these codes.
    EXPECT_EQ(DecodeWith(QByteArray("\x81\x60"), TextEncoding::CP932), QString(QChar(0xFF5E)));
    EXPECT_EQ(DecodeWith(QByteArray("\x87\x40"), TextEncoding::CP932), QString(QChar(0x2460)));
    EXPECT_EQ(EncodeWith(QString(QChar(0x2460)), TextEncoding::CP932), QByteArray("\x87\x40"));
}

TEST(CodePage, JapaneseMailAndUnixEncodings)
{
    const QString text = QStringLiteral("日本語テキスト abc");
    for (auto e : {TextEncoding::EucJP, TextEncoding::Iso2022JP})
        EXPECT_EQ(DecodeWith(EncodeWith(text, e), e), text);
}

TEST(CodePage, BadBytesBecomeReplacementNotLoss)
{
    // A lone lead byte at the end and an undefined byte do not swallow the text around them.
    const QString s = DecodeWith(QByteArray("ab\xA0" "cd\x81"), TextEncoding::CP932);
    EXPECT_TRUE(s.startsWith(QStringLiteral("ab")));
    EXPECT_TRUE(s.contains(QStringLiteral("cd")));
    EXPECT_EQ(EncodeWith(QStringLiteral("a😀b"), TextEncoding::CP932), QByteArray("a?b"));
}

TEST(CodePage, Iso2022JpBadByteKeepsTheShiftState)
{
    // 日 and 本 in JIS X 0208 with a stray byte between them: only that byte is lost.
    const QByteArray bytes("\x1B$BF|\xFFK\\\x1B(Bab");
    EXPECT_EQ(DecodeWith(bytes, TextEncoding::Iso2022JP), QStringLiteral("日\uFFFD本ab"));
    // A character without a code shifts back to ASCII before its "?", and the run goes on after.
    const QByteArray encoded = EncodeWith(QStringLiteral("日😀本"), TextEncoding::Iso2022JP);
    EXPECT_EQ(encoded, QByteArray("\x1B$BF|\x1B(B?\x1B$BK\\\x1B(B"));
    EXPECT_EQ(DecodeWith(encoded, TextEncoding::Iso2022JP), QStringLiteral("日?本"));
}

TEST(CodePage, MissingConverterIsAnErrorNotAnEmptyText)
{
    struct Restore {
        ~Restore() { OverrideConverterName(TextEncoding::CP932, {}); }
    } restore;
    OverrideConverterName(TextEncoding::CP932, "NO-SUCH-CODE-PAGE");
    EXPECT_THROW(DecodeText(QByteArray("[S]\r\nA=1\r\n")), EMindtesError);
    EXPECT_THROW(DecodeWith(QByteArray(), TextEncoding::CP932), EMindtesError);
    EXPECT_THROW(EncodeWith(QStringLiteral("a"), TextEncoding::CP932), EMindtesError);
    try {
        DecodeText(QByteArray("x"));
    } catch (const EMindtesError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("CP932"))) << error.Message().toStdString();
    }
    // Files with a byte-order mark and the other code pages do not need that converter.
    EXPECT_EQ(DecodeText(QByteArray("\xEF\xBB\xBFok")), QStringLiteral("ok"));
    EXPECT_EQ(DecodeWith(QByteArray("ok"), TextEncoding::EucJP), QStringLiteral("ok"));
}
