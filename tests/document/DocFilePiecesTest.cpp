// Reading a document file a piece at a time: the pieces decode to what the whole file decodes
// to, no line is cut between two pieces, and a document read from a file in pieces is the one
// read from its text at once.

#include "DocFileTestUtil.h"

#include "CodePage.h"
#include "DocFileIO.h"
#include "DocFormat.h"
#include "Errors.h"

#include <random>

namespace {

struct TPiecesResult {
    QString Joined;
    QStringList Pieces;
};

TPiecesResult ReadPieces(const QString& path, qsizetype blockSize)
{
    TPiecesResult result;
    TFileTextPieces pieces(path, blockSize);
    QString piece;
    while (pieces.Next(piece)) {
        result.Pieces << piece;
        result.Joined += piece;
    }
    return result;
}

// Bytes that stress the cuts: text, every kind of line end, bytes that are no valid character
// (a lead byte right before a break among them) and, for UTF-16, units that split into halves.
template <size_t N>
QByteArray Raw(const char (&bytes)[N])
{
    return QByteArray(bytes, N - 1); // NUL bytes included
}

QByteArray Soup(std::mt19937& random, int length)
{
    static const QByteArray parts[] = {
        Raw("a"),        Raw("="),        Raw("\r"),       Raw("\n"),       Raw("\r\n"),
        Raw("\n\r"),     Raw("\r\r"),     Raw("\xE6\x97\xA5"), Raw("\xE3\x81"), Raw("\x82\xA0"),
        Raw("\x81"),     Raw("\xFF"),     Raw("\0"),       Raw("\x0A\x00"), Raw("\x00\x0D"),
        Raw("\xD8\x3D\xDE\x00"), Raw("\xDC\x00"), Raw(" "),
    };
    QByteArray bytes;
    std::uniform_int_distribution<size_t> pick(0, std::size(parts) - 1);
    while (bytes.size() < length) bytes += parts[pick(random)];
    return bytes;
}

} // namespace

TEST_F(DocFileTest, PiecesJoinToTheWholeFileDecodedAtOnce)
{
    struct Case {
        const char* Name;
        QByteArray Mark;
    };
    const Case cases[] = {{"utf-8", "\xEF\xBB\xBF"}, {"utf-16le", "\xFF\xFE"}, {"utf-16be", "\xFE\xFF"}, {"cp932", ""}};
    std::mt19937 random(20240501);
    const QString path = Path(QStringLiteral("soup.MTD"));
    for (const Case& c : cases) {
        for (const int length : {0, 1, 2, 5, 300, 5000}) {
            const QByteArray bytes = c.Mark + Soup(random, length);
            WriteBytes(path, bytes);
            const QString whole = DecodeText(bytes);
            for (const qsizetype block : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), qsizetype(64),
                                          TFileTextPieces::DefaultBlockSize}) {
                SCOPED_TRACE(std::string(c.Name) + " length " + std::to_string(length) + " block " + std::to_string(block));
                const TPiecesResult read = ReadPieces(path, block);
                ASSERT_EQ(read.Joined, whole);
                // Every piece but the last ends with a break, and CR LF stays in one piece.
                for (qsizetype i = 0; i + 1 < read.Pieces.size(); ++i) {
                    const QString& piece = read.Pieces[i];
                    ASSERT_FALSE(piece.isEmpty());
                    EXPECT_TRUE(piece.back() == u'\n' || piece.back() == u'\r');
                    if (piece.back() == u'\r') {
                        EXPECT_NE(read.Pieces[i + 1].front(), u'\n');
                    }
                }
                qsizetype lines = 0;
                for (const QString& piece : read.Pieces) lines += DocFormat::SplitLines(piece).size();
                EXPECT_EQ(lines, DocFormat::SplitLines(whole).size());
            }
        }
    }
}

TEST_F(DocFileTest, PiecesOfAFileWithoutMarkFollowOneDecisionForTheWholeFile)
{
    // Characters of two, three and four bytes, so block ends fall inside sequences.
    QString text;
    while (text.size() < 3000) text += QStringLiteral(u"課題 é😀𠮷 line\r\n");
    const QByteArray utf8 = text.toUtf8();
    // The same bytes with one byte at the very end that UTF-8 does not allow: the whole file is
    // code page 932 then, its first pieces too.
    const QByteArray late = utf8 + QByteArray("\x89\xDB\r\n");
    struct Case {
        const char* Name;
        QByteArray Bytes;
        QString Expected;
    };
    const Case cases[] = {
        {"UTF-8", utf8, text},
        {"not UTF-8 at the end", late, DecodeWith(late, TextEncoding::CP932)},
    };
    const QString path = Path(QStringLiteral("nomark.MTD"));
    for (const Case& c : cases) {
        WriteBytes(path, c.Bytes);
        EXPECT_EQ(DecodeText(c.Bytes), c.Expected) << c.Name;
        for (const qsizetype block : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5), qsizetype(64),
                                      TFileTextPieces::DefaultBlockSize}) {
            EXPECT_EQ(ReadPieces(path, block).Joined, c.Expected) << c.Name << " block " << block;
        }
    }
}

TEST_F(DocFileTest, PiecesOfAMissingFileFailWithItsName)
{
    const QString path = Path(QStringLiteral("none.MTD"));
    try {
        TFileTextPieces pieces(path);
        FAIL() << "opened a missing file";
    } catch (const EMindtesError& error) {
        EXPECT_TRUE(error.Message().startsWith(path + QStringLiteral(": ")));
    }
    // A folder is no file to read either.
    EXPECT_THROW(TFileTextPieces(Dir->path()), EMindtesError);
}

TEST_F(DocFileTest, DocumentReadInPiecesIsTheOneReadFromItsText)
{
    // More text than one block, so that records are read across piece boundaries.
    auto source = NewDoc();
    DocBuilder build(*source);
    for (int i = 0; i < 1500; ++i) {
        TFragment* f = build.Card(i % 50 * 60, i / 50 * 40, {1 + i % 7, 8 + i % 3}, QStringLiteral("断片 %1 \"引用\"＼次の行").arg(i));
        f->LK = i % 5 == 0 ? QStringLiteral("note%1.txt").arg(i) : QString();
    }
    for (int i = 0; i + 1 < 1500; i += 2) build.Line(lkFragFrag, i, i + 1)->TX = QStringLiteral("ラベル");
    const QString path = Path(QStringLiteral("large.MTD"));
    ASSERT_TRUE(source->SaveToFile(path, false));
    const QByteArray bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), TFileTextPieces::DefaultBlockSize);

    auto fromFile = NewDoc();
    auto fromText = NewDoc();
    EXPECT_EQ(fromFile->LoadFromFile(path, false), 1500);
    EXPECT_EQ(fromText->LoadFromText(DecodeText(bytes), path, false), 1500);
    const QString again = Path(QStringLiteral("again.MTD")), text = Path(QStringLiteral("text.MTD"));
    ASSERT_TRUE(fromFile->SaveToFile(again, false));
    ASSERT_TRUE(fromText->SaveToFile(text, false));
    EXPECT_EQ(ReadBytes(again), ReadBytes(text));
}
