#include "TextBuilder.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

/** A text of ASCII, kanji and surrogate pairs, so that a piece could end anywhere between them. */
QString MixedText(int length)
{
    static const char16_t units[] = u"ab課😀c題\U0001F4A9\U00020B9Fd";
    QString text;
    for (int i = 0; text.size() < length; ++i) text += QChar(units[i % (std::size(units) - 1)]);
    if (text.back().isHighSurrogate()) text += u'z';
    return text;
}

} // namespace

// Built in pieces, the text handed to the sink is the whole text, in order; no piece is longer
// than the piece size, whatever was appended at once; no piece ends inside a surrogate pair.
TEST(TextBuilder, InPiecesHandsOverTheWholeTextInBoundedPieces)
{
    const QString text = MixedText(1000);
    // How the text is fed: one character at a time, in runs of a few, and whole at once.
    const int runs[] = {1, 3, 7, 16, 17, 1000};
    for (const qsizetype pieceSize : {16, 17, 18, 31, 64}) {
        for (const int run : runs) {
            SCOPED_TRACE(testing::Message() << "piece " << pieceSize << ", run " << run);
            QList<QString> pieces;
            TTextBuilder builder(pieceSize, [&](QStringView piece) { pieces.append(piece.toString()); });
            for (qsizetype at = 0; at < text.size(); at += run) {
                const QStringView part = QStringView(text).sliced(at, std::min<qsizetype>(run, text.size() - at));
                if (run == 1)
                    builder += part.front();
                else if (run == 3)
                    std::copy(part.begin(), part.end(), builder.Extend(part.size()));
                else
                    builder += part;
            }
            builder.Finish();
            QString joined;
            for (const QString& piece : pieces) {
                EXPECT_LE(piece.size(), pieceSize);
                EXPECT_FALSE(piece.isEmpty());
                EXPECT_FALSE(piece.back().isHighSurrogate());
                joined += piece;
            }
            EXPECT_EQ(joined, text);
        }
    }
}

TEST(TextBuilder, WholeTextGrowsAsNeeded)
{
    const QString text = MixedText(5000);
    TTextBuilder builder(4);
    builder += QStringView(text).first(10);
    builder += QStringView(text).sliced(10);
    EXPECT_EQ(builder.size(), text.size());
    EXPECT_EQ(builder.Take(), text);
    EXPECT_EQ(builder.size(), 0);
}
