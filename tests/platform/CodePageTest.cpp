#include "CodePage.h"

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
    EXPECT_EQ(EncodeWith(QStringLiteral("a😀b"), TextEncoding::CP932).front(), 'a');
}
