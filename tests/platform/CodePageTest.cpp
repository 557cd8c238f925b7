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
    // "課" in code page 932, which is no UTF-8.
    EXPECT_THROW(DecodeText(QByteArray("[S]\r\nA=\x89\xDB\r\n")), EMindtesError);
    EXPECT_THROW(DecodeWith(QByteArray(), TextEncoding::CP932), EMindtesError);
    EXPECT_THROW(EncodeWith(QStringLiteral("a"), TextEncoding::CP932), EMindtesError);
    try {
        DecodeText(QByteArray("\x89\xDB"));
        ADD_FAILURE() << "decoded without the converter";
    } catch (const EMindtesError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("CP932"))) << error.Message().toStdString();
    }
    // Files with a byte-order mark, UTF-8 without one and the other code pages do not need that converter.
    EXPECT_EQ(DecodeText(QByteArray("\xEF\xBB\xBFok")), QStringLiteral("ok"));
    EXPECT_EQ(DecodeText(QByteArray("[S]\r\nA=1\r\n")), QStringLiteral("[S]\r\nA=1\r\n"));
    EXPECT_EQ(DecodeWith(QByteArray("ok"), TextEncoding::EucJP), QStringLiteral("ok"));
}

TEST(CodePage, WithoutMarkValidUtf8ReadsAsUtf8AndAnythingElseAsCp932)
{
    // "課題" in UTF-8 once read as CP932 gave "隱ｲ鬘�".
    struct Case {
        const char* Name;
        QByteArray Bytes;
        TextEncoding Expected;
    };
    const Case cases[] = {
        {"ASCII", QByteArray("plain [S]\r\nA=1\r\n"), TextEncoding::Utf8},
        {"empty", QByteArray(), TextEncoding::Utf8},
        {"Japanese UTF-8", QStringLiteral(u"課題 ａ～①").toUtf8(), TextEncoding::Utf8},
        {"four-byte UTF-8", QStringLiteral(u"😀𠮷").toUtf8(), TextEncoding::Utf8},
        {"U+FFFD written as UTF-8", QByteArray("a\xEF\xBF\xBD"), TextEncoding::Utf8},
        {"Japanese CP932", EncodeWith(QStringLiteral(u"課題 ａ～①"), TextEncoding::CP932), TextEncoding::CP932},
        // Half-width katakana in CP932 whose first two bytes alone would pass as UTF-8.
        {"CP932 katakana", QByteArray("\xC3\xBD\xC4"), TextEncoding::CP932},
        {"cut sequence at the end", QByteArray("ab\xE8\xAA"), TextEncoding::CP932},
        {"overlong slash", QByteArray("\xC0\xAF"), TextEncoding::CP932},
        {"overlong three bytes", QByteArray("\xE0\x80\xAF"), TextEncoding::CP932},
        {"surrogate", QByteArray("\xED\xA0\x80"), TextEncoding::CP932},
        {"beyond U+10FFFF", QByteArray("\xF4\x90\x80\x80"), TextEncoding::CP932},
        {"lone continuation", QByteArray("a\x80" "b"), TextEncoding::CP932},
        {"invalid late in a long ASCII run", QByteArray(5000, 'a') + QByteArray("\xFF"), TextEncoding::CP932},
    };
    for (const Case& c : cases) {
        qsizetype mark = -1;
        EXPECT_EQ(EncodingOfText(c.Bytes, mark), c.Expected) << c.Name;
        EXPECT_EQ(mark, 0) << c.Name;
        const QString text = DecodeText(c.Bytes);
        EXPECT_EQ(text, DecodeWith(c.Bytes, c.Expected)) << c.Name;
        if (c.Expected == TextEncoding::Utf8) {
            EXPECT_EQ(text.toUtf8(), c.Bytes) << c.Name;
        }
    }
    EXPECT_EQ(DecodeText(QStringLiteral(u"課題").toUtf8()), QStringLiteral(u"課題"));
}

TEST(CodePage, Utf8CheckGivesOneAnswerWhereverTheBytesAreSplit)
{
    const QByteArray valid = QStringLiteral(u"a課😀𠮷b").toUtf8();
    const QByteArray invalid = valid + QByteArray("\xE8\xAA") + valid;
    for (const QByteArray& bytes : {valid, invalid}) {
        TUtf8Check whole;
        whole.Feed(bytes);
        for (qsizetype split = 0; split <= bytes.size(); ++split) {
            TUtf8Check pieces;
            pieces.Feed(QByteArrayView(bytes).first(split));
            pieces.Feed(QByteArrayView(bytes).sliced(split));
            EXPECT_EQ(EncodingWithoutMark(pieces), EncodingWithoutMark(whole)) << split;
            // The start of a valid text, cut anywhere, is still UTF-8 and gives whole characters.
            if (split <= valid.size()) {
                const QString start = DecodeWithoutMark(QByteArrayView(bytes).first(split), true);
                EXPECT_TRUE(DecodeText(valid).startsWith(start)) << split;
                EXPECT_FALSE(start.contains(QChar(0xFFFD))) << split;
            }
        }
    }
    EXPECT_EQ(CompleteUtf8Length(QByteArray("a\xF0\x9F\x98")), 1);
    EXPECT_EQ(CompleteUtf8Length(QByteArray("a\xF0\x9F\x98\x80")), 5);
    EXPECT_EQ(CompleteUtf8Length(QByteArray("a\xE8")), 1);
    EXPECT_EQ(CompleteUtf8Length(QByteArray("ab")), 2);
    // Uncut, an open sequence at the end is not UTF-8.
    EXPECT_EQ(DecodeWithoutMark(QByteArray("a\xE8\xAA")), DecodeWith(QByteArray("a\xE8\xAA"), TextEncoding::CP932));
}

TEST(CodePage, EncodingCountsTheCharactersACodePageLacks)
{
    struct Case {
        QString Text;
        qsizetype Lacking;
        QByteArray Bytes;
    };
    const Case cases[] = {
        {QStringLiteral(u"課題"), 0, QByteArray("\x89\xDB\x91\xE8")},
        {QStringLiteral(u"a😀b𠮷c"), 2, QByteArray("a?b?c")},
        {QStringLiteral(u"한글"), 2, QByteArray("??")},
    };
    for (const Case& c : cases) {
        qsizetype lacking = -1;
        EXPECT_EQ(EncodeWith(c.Text, TextEncoding::CP932, &lacking), c.Bytes);
        EXPECT_EQ(lacking, c.Lacking) << c.Text.toStdString();
        EXPECT_EQ(EncodeWith(c.Text, TextEncoding::Utf8, &lacking), c.Text.toUtf8());
        EXPECT_EQ(lacking, 0);
    }
}
