/*
 * Tests the document reader: loading a file or text into a TFragSet must fill its fragments,
 * relation lines, group slots and options, and must cope with other encodings, line ends, letter
 * case, repeated keys and records, out-of-range values, cut-off input and a read that throws.
 * ExpectFixtureContent holds the one list of expected values for the sample fixture, so every
 * variant built from the fixture text is checked against the same facts. DocReaderTest loads
 * either bytes written into the scratch folder or decoded text passed straight to LoadFromText,
 * each time into a new document from NewDoc. The merge tests check new IDs, taken options and
 * skipped lines and groups.
 */
#include "DocFileTestUtil.h"

#include "CodePage.h"
#include "DocFileIO.h"
#include "Errors.h"
#include "Grpinfs.h"
#include "TDateTime.h"
#include "Userfunc_text.h"

#include <QDateTime>
#include <QDir>

namespace {

// Times are compared as FormatTimeStamp text, so a mismatch prints as a readable stamp such as
// 2023/04/05 09:07:03 rather than a raw TDateTime.
QString Stamp(TDateTime t)
{
    return FormatTimeStamp(t);
}

QString FixtureText()
{
    // Reads the fixture's bytes and decodes them with DecodeText. If the file cannot be opened the
    // result is an empty string, so the tests that use it fail on their content checks instead of
    // stopping here.
    QFile f(QStringLiteral(MT_FIXTURES_DIR "/sample.MTD"));
    return f.open(QIODevice::ReadOnly) ? DecodeText(f.readAll()) : QString();
}

// Checks that doc holds exactly what the fixture says.
void ExpectFixtureContent(const TFragSet& doc, const QString& folder)
{
    // ASSERT returns from this helper only, and the calling test still records the failure. It
    // keeps the at(0) to at(4) calls below from indexing past a shorter list.
    ASSERT_EQ(doc.Frags->Count(), 5);
    // MaxID is expected to be 6 while the highest fragment ID checked below is 5. The keysBefore
    // variant shows that stray MaxID lines outside the known sections leave it at 6.
    EXPECT_EQ(doc.MaxID, 6);
    const TFragment* t = doc.Frags->at(0);
    EXPECT_EQ(t->Kind, fkText);
    EXPECT_EQ(t->ID, 0);
    // Fragment texts are the one place where the reader undoubles quotes (see
    // QuotesAreUndoubledOnlyInFragmentTexts), so the quoted word comes out with single quote
    // marks.
    EXPECT_EQ(t->TX, QStringLiteral("日本語の\"引用\"です＼二行目 #1"));
    EXPECT_EQ(t->Groups, Groups({3, 1}));
    EXPECT_EQ(t->Rect.Left, 100);
    EXPECT_EQ(t->Rect.Top, 120);
    EXPECT_EQ(t->WD, 10);
    EXPECT_EQ(t->HI, 3);
    EXPECT_EQ(t->FG, 0);
    EXPECT_EQ(t->BG, 0x00ccffff);
    // The link is expected under the folder of the loaded file, which is why this helper takes
    // that folder: the fixture's own directory when the fixture is opened, the scratch folder for
    // the byte variants.
    EXPECT_EQ(t->LK, folder + QStringLiteral("/notes/readme.txt"));
    EXPECT_EQ(Stamp(t->CT), QStringLiteral("2023/04/05 09:07:03"));
    EXPECT_EQ(Stamp(t->MT), QStringLiteral("2023/04/06 18:30:00"));

    const TFragment* p = doc.Frags->at(1);
    EXPECT_EQ(p->Kind, fkPlate);
    EXPECT_EQ(p->TX, QStringLiteral("グループ３"));
    EXPECT_EQ(p->FG, 0x00ffffff);
    EXPECT_EQ(p->BG, 0x00800000);
    EXPECT_TRUE(p->LK.isEmpty());
    EXPECT_EQ(Stamp(p->CT), QStringLiteral("2022/12/31 23:59:58"));

    const TFragment* s = doc.Frags->at(2);
    EXPECT_EQ(s->Kind, fkSymbol);
    EXPECT_EQ(s->TX, QStringLiteral("★"));
    EXPECT_EQ(s->Groups, Groups({1}));
    EXPECT_EQ(s->BG, clNone);
    EXPECT_EQ(s->LK, QStringLiteral("https://example.com/a?b=c#d"));

    const TFragment* i = doc.Frags->at(3);
    EXPECT_EQ(i->Kind, fkImage);
    EXPECT_EQ(i->ID, 3);
    EXPECT_EQ(i->Groups, Groups({}));
    EXPECT_EQ(i->WD, 1);
    EXPECT_EQ(i->HI, 2);
    // The cast turns this literal, which C++ types as unsigned because its top byte is set, into
    // TColor before the comparison.
    EXPECT_EQ(i->FG, static_cast<TColor>(0xff000008));
    EXPECT_EQ(i->PicWidth, 48); // the picture file is missing
    EXPECT_TRUE(i->Bitmap.Empty());

    const TFragment* j = doc.Frags->at(4);
    EXPECT_EQ(j->Kind, fkJunction);
    EXPECT_EQ(j->ID, 5);

    ASSERT_EQ(doc.Lines->size(), 4);
    // Line records keep their file order. The first is a group-to-group line whose ends 3 and 1
    // are group numbers, the same groups fragment 0 belongs to.
    const TArrowLine* gcl = doc.Lines->at(0);
    EXPECT_EQ(gcl->Kind, lkGroupGroup);
    EXPECT_EQ(gcl->FR, 3);
    EXPECT_EQ(gcl->TO, 1);
    EXPECT_EQ(gcl->LT, 2);
    EXPECT_EQ(gcl->LW, 3);
    EXPECT_EQ(gcl->LC, clNone);
    const TArrowLine* fcl = doc.Lines->at(1);
    EXPECT_EQ(fcl->Kind, lkFragFrag);
    // The expected width here is -1, while the OutOfRange test shows LW values of 0 and -5 coming
    // out as 1.
    EXPECT_EQ(fcl->LW, -1);
    EXPECT_EQ(fcl->LC, 255);
    EXPECT_EQ(fcl->AT, 0);
    EXPECT_EQ(fcl->AS, 8);
    EXPECT_EQ(fcl->TX, QStringLiteral("ラベル \"引用\""));
    EXPECT_TRUE(fcl->OP);
    EXPECT_EQ(doc.Lines->at(2)->Kind, lkFragGroup);
    EXPECT_EQ(doc.Lines->at(2)->AS, 16);
    EXPECT_EQ(doc.Lines->at(3)->Kind, lkGroupFrag);
    EXPECT_EQ(doc.Lines->at(3)->LT, 6);
    EXPECT_EQ(doc.Lines->at(3)->LW, 9);

    // Slots is indexed directly by group number, so Slots[1] is group 1. These values come from
    // the records of the Group section.
    EXPECT_EQ(doc.GrpInfs->Slots[1].FC, 0x000000ff);
    EXPECT_EQ(doc.GrpInfs->Slots[1].LW, 3);
    EXPECT_FALSE(doc.GrpInfs->Slots[3].VS);
    EXPECT_TRUE(doc.GrpInfs->Slots[2].VS);
    EXPECT_EQ(doc.GrpInfs->Slots[2].FC, clNone);

    EXPECT_EQ(doc.DataTitle, QStringLiteral("見出し \"A\""));
    EXPECT_EQ(doc.TitlePos, 2);
    EXPECT_EQ(doc.ScrWidth, 3000);
    EXPECT_EQ(doc.ScrHeight, 2000);
    EXPECT_EQ(doc.ScrDivMode, 3);
    EXPECT_EQ(doc.ScrDivX, 3);
    EXPECT_EQ(doc.ScrDivY, 2);
    EXPECT_EQ(doc.ScrDivLw, 2);
    EXPECT_EQ(doc.ColBackground, 0x00f0f0f0);
    EXPECT_EQ(doc.ColDivLine, clNone);
    EXPECT_EQ(doc.ColGrpFrame, 0x00008000);
    // Reading ColGrpFrame also sets the group table's DocFrameColor, so both must hold the same
    // colour after the load.
    EXPECT_EQ(doc.GrpInfs->DocFrameColor, 0x00008000);
    EXPECT_EQ(doc.ColGrpLine, static_cast<TColor>(0xff00000f));
    EXPECT_EQ(doc.ColLinLbl, 0x000000ff);
    EXPECT_EQ(doc.ColTitle, 0x00ff0000);
    EXPECT_EQ(doc.FontFrg.Name, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(doc.FontFrg.Size(), 12);
    EXPECT_TRUE(doc.FontFrg.Style.Bold);
    EXPECT_FALSE(doc.FontFrg.Style.Italic);
    EXPECT_EQ(doc.FontTit.Name, QStringLiteral("@ＭＳ 明朝"));
    EXPECT_TRUE(doc.FontTit.Style.Italic);
    EXPECT_EQ(doc.FontIsDefault, (std::array<bool, 5>{false, true, true, true, false}));
    EXPECT_EQ(doc.LastHPos, 40);
    EXPECT_EQ(doc.LastVPos, 60);
    // CurGroup lives in the group table, not on the document itself.
    EXPECT_EQ(doc.GrpInfs->CurGroup, 3);
}

} // namespace

// Gives two ways into the reader. LoadBytes goes through a real file, so decoding and the file's
// folder apply. LoadText hands already decoded text to LoadFromText with a path that need not
// exist. LoadBytes always writes in.MTD, so each call overwrites the previous input.
class DocReaderTest : public DocFileTest {
protected:
    // Loads text saved in the given bytes as a document file in the scratch folder.
    std::unique_ptr<TFragSet> LoadBytes(const QByteArray& bytes, bool merge = false)
    {
        const QString path = Path(QStringLiteral("in.MTD"));
        WriteBytes(path, bytes);
        auto doc = NewDoc();
        // The count returned by LoadFromFile is ignored here; callers check the document itself.
        doc->LoadFromFile(path, merge);
        return doc;
    }
    std::unique_ptr<TFragSet> LoadText(const QString& text)
    {
        auto doc = NewDoc();
        doc->LoadFromText(text, Path(QStringLiteral("t.MTD")), false);
        return doc;
    }
};

TEST_F(DocReaderTest, FixtureLoadsEveryFieldAsWritten)
{
    auto doc = NewDoc();
    // LoadFromFile returns the number of fragments the document holds afterwards: 5 for the
    // fixture. In the merge test, 10 held plus 1 read gives 11.
    EXPECT_EQ(doc->LoadFromFile(FixturePath(), false), 5);
    ExpectFixtureContent(*doc, QStringLiteral(MT_FIXTURES_DIR));
    EXPECT_EQ(doc->FileName, FixturePath());
    // A plain open leaves the document unmodified, yet it flags the views in EnvData for a
    // refresh.
    EXPECT_FALSE(doc->Modified);
    EXPECT_TRUE(EnvData->ViewsDirty);
}

// The same document in other encodings and spellings gives the same content.
TEST_F(DocReaderTest, EncodingsAndSpellingsOfTheFixture)
{
    // Every variant below is derived from this one text, so each must load to exactly the
    // fixture's content.
    const QString text = FixtureText();
    const QString crlf = QStringLiteral("\r\n");
    // Turns section headers into lower case and some option keys into upper case. Both variants
    // must still load, so the reader matches these names without regard to case.
    auto lower = [&] {
        QString t = text;
        for (const char* s : {"General", "Fragment", "Connection", "Group", "Option"})
            t.replace(u'[' + QLatin1String(s) + u']', u'[' + QLatin1String(s).toString().toLower() + u']');
        for (const char* k : {"DataTitle", "ScrWidth", "ColGrpFrame", "FontFrg", "CurGroup"})
            t.replace(QLatin1String(k) + u'=', QLatin1String(k).toString().toUpper() + u'=');
        return t;
    };
    auto duplicated = [&] {
        // The inserted TX="x" lands right after ID=0, ahead of the record's own TX line. The later
        // line wins, so the text stays the fixture's.
        QString t = text;
        // Repeated key lines (the last one counts), a repeated line record and a repeated group record.
        t.replace(QStringLiteral("ID=0\r\n"), QStringLiteral("ID=0\r\nID=0\r\nTX=\"x\"\r\n"));
        // fcl is where the first fragment-to-fragment line record starts. end adds 3, the length
        // of the closing "<" line with its CR LF, so it lands just past that line, and the copy of
        // the record goes in right there. The expected line count stays 4, so the repeated record
        // adds no line.
        const qsizetype fcl = t.indexOf(QStringLiteral(">FCL"));
        const qsizetype end = t.indexOf(QStringLiteral("<\r\n"), fcl) + 3;
        t.insert(end, t.mid(fcl, end - fcl));
        // Group 3's record gains VS=1 and ID=4 ahead of its own keys, yet the expectations for
        // slot 3 do not change.
        t.replace(QStringLiteral(">GRP\r\nID=3\r\n"), QStringLiteral(">GRP\r\nID=3\r\nVS=1\r\nID=4\r\n"));
        return t;
    };
    // Keys before the first record tag of a section add nothing: the ID=77 text, the FR/TO pair
    // and the leading VS=0 leave counts and visibility as in the fixture. MaxID lines before any
    // known section or under an unknown one leave MaxID at 6, not 99 or 98.
    auto keysBefore = [&] {
        QString t = text;
        t.replace(QStringLiteral("[Fragment]\r\n"), QStringLiteral("[Fragment]\r\nID=77\r\nTX=\"lost\"\r\n<\r\n"));
        t.replace(QStringLiteral("[Connection]\r\n"), QStringLiteral("[Connection]\r\nFR=1\r\nTO=2\r\n<\r\n"));
        t.replace(QStringLiteral("[Group]\r\n"), QStringLiteral("[Group]\r\nVS=0\r\n"));
        t.prepend(QStringLiteral("MaxID=99\r\n[Unknown]\r\nMaxID=98\r\n"));
        return t;
    };
    // UTF-16 text gets its byte order mark added by hand. The CP932 and plain UTF-8 variants carry
    // no mark, so the reader must tell those encodings apart without one.
    const struct {
        const char* name;
        QByteArray bytes;
    } variants[] = {
        {"UTF-16 LE", QByteArray("\xFF\xFE") + EncodeWith(text, TextEncoding::Utf16LE)},
        {"UTF-16 BE", QByteArray("\xFE\xFF") + EncodeWith(text, TextEncoding::Utf16BE)},
        {"CP932 without mark", EncodeWith(text, TextEncoding::CP932)},
        {"UTF-8 without mark", text.toUtf8()},
        {"LF line ends", EncodeUtf8WithBom(QString(text).replace(crlf, QStringLiteral("\n")))},
        {"CR line ends", EncodeUtf8WithBom(QString(text).replace(crlf, QStringLiteral("\r")))},
        {"lower-case sections, upper-case options", EncodeUtf8WithBom(lower())},
        {"duplicate lines", EncodeUtf8WithBom(duplicated())},
        {"keys before the first record", EncodeUtf8WithBom(keysBefore())},
    };
    for (const auto& v : variants) {
        // SCOPED_TRACE tags each failure with the variant's name. Links are expected under
        // Dir->path() because LoadBytes writes the file into the scratch folder.
        SCOPED_TRACE(v.name);
        auto doc = LoadBytes(v.bytes);
        ExpectFixtureContent(*doc, Dir->path());
    }
}

TEST_F(DocReaderTest, OutOfRangeValuesAreCorrected)
{
    // These become the replacement sizes: below, bad widths come out as 11 and bad heights as 2.
    EnvData->FrgWidth = 11;
    EnvData->FrgHeight = 2;
    const QString text = QStringLiteral(
        "[Fragment]\r\n"
        ">TXT\r\nID=-5\r\nWD=0\r\nHI=50\r\nGP=3,200,-4,0,3,1\r\nFG=-1\r\nBG=x\r\n<\r\n"
        ">PLT\r\nID=2\r\nWD=41\r\nHI=51\r\nGP=\r\nFG=-1\r\nBG=0xffffffff\r\n<\r\n"
        ">txt\r\nid=9\r\nID=2\r\nWD= 7\r\nHI=7 \r\nGP=1,2,3,4,5,6,7\r\n<\r\n"
        ">SYM\r\nFG=-1\r\nID=1\r\n<\r\n"
        "[Connection]\r\n"
        ">FCL\r\nFR=0\r\nTO=2\r\nLW=0\r\nAT=x\r\n<\r\n"
        ">FCL\r\nFR=2\r\nTO=0\r\n<\r\n"
        ">FGL\r\nFR=2\r\nTO=1\r\nLW=-5\r\n<\r\n"
        ">GFL\r\nFR=1\r\nTO=2\r\nLW=12\r\n<\r\n"
        ">GCL\r\nFR=1\r\nTO=101\r\n<\r\n"
        ">FGL\r\nFR=2\r\nTO=-3\r\n<\r\n"
        ">XYZ\r\nFR=0\r\nTO=1\r\n<\r\n"
        "<\r\n"
        "[Group]\r\n>GRP\r\nID=150\r\nFC=-1\r\nLW=4\r\n<\r\n>GRP\r\nID=-7\r\nVS=0\r\n<\r\n>GRP\r\nVS=0\r\n<\r\n"
        "[Option]\r\nScrDivX=3\r\nScrDivMode=NON\r\nCurGroup=500\r\nColTitle=nonsense\r\n");
    auto doc = LoadText(text);
    ASSERT_EQ(doc->Frags->Count(), 4);
    const TFragment* a = doc->Frags->at(0);
    const TFragment* b = doc->Frags->at(1);
    const TFragment* c = doc->Frags->at(2);
    const TFragment* d = doc->Frags->at(3);
    // Record a: WD=0 is replaced by 11 and HI=50 is kept. The group list 3,200,-4,0,3,1 keeps only
    // 3 and 1, because 200, -4, 0 and the repeated 3 are dropped. The unreadable colours FG=-1 and
    // BG=x fall back to the text defaults.
    EXPECT_EQ(a->WD, 11);
    EXPECT_EQ(a->HI, 50);
    EXPECT_EQ(a->Groups, Groups({3, 1}));
    EXPECT_EQ(a->FG, EnvData->DefFrgFG);
    EXPECT_EQ(a->BG, EnvData->DefFrgBG);
    // Record b is a plate. WD=41 and HI=51 are over the limits and take the replacement sizes. Its
    // bad colours fall back to the plate defaults NamFrgFG and NamFrgBG, not to the text ones.
    EXPECT_EQ(b->WD, 11);
    EXPECT_EQ(b->HI, 2);
    EXPECT_EQ(b->Groups, Groups({}));
    EXPECT_EQ(b->FG, EnvData->NamFrgFG);
    EXPECT_EQ(b->BG, EnvData->NamFrgBG);
    // Record c: the lower-case tag txt still gives a text fragment, and of its seven groups only
    // the first six are kept.
    EXPECT_EQ(c->Kind, fkText);
    EXPECT_EQ(c->WD, 7); // " 7" may lead with blanks, "7 " may not trail them
    EXPECT_EQ(c->HI, 2);
    EXPECT_EQ(c->Groups, Groups({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(d->FG, EnvData->DefFrgFG); // the tag, not the record's later ID, decides
    // IDs: -5 and the repeated 2 get new ones after the highest in use.
    EXPECT_EQ(b->ID, 2);
    EXPECT_EQ(d->ID, 1);
    EXPECT_EQ(a->ID, 3);
    EXPECT_EQ(c->ID, 4);
    EXPECT_EQ(doc->MaxID, 4);

    // Three of the seven line records survive. The reversed FCL 2 to 0, the group line to 101, the
    // line to group -3 and the unknown XYZ tag are all dropped.
    ASSERT_EQ(doc->Lines->size(), 3);
    const TArrowLine* fcl = doc->Lines->at(0);
    // LW=0 is raised to 1 and the unreadable AT becomes 0. On the next record LW=-5 also becomes
    // 1, and LW=12 on the third is lowered to 9.
    EXPECT_EQ(fcl->LW, 1);
    EXPECT_EQ(fcl->AT, 0);
    EXPECT_EQ(doc->Lines->at(1)->Kind, lkFragGroup);
    EXPECT_EQ(doc->Lines->at(1)->LW, 1);
    EXPECT_EQ(doc->Lines->at(1)->AT, 1);
    EXPECT_EQ(doc->Lines->at(2)->LW, 9);

    // The group records name 150, -7 or no ID at all. None of them reaches groups 1 to 100, which
    // all stay visible.
    EXPECT_EQ(doc->GrpInfs->Slots[0].FC, clNone);
    EXPECT_EQ(doc->GrpInfs->Slots[0].LW, 4);
    for (int g = 1; g <= 100; ++g) EXPECT_TRUE(doc->GrpInfs->Slots[static_cast<size_t>(g)].VS) << g;
    // ScrDivMode=NON is not a number and comes out as 1. CurGroup 500 is outside the group range
    // and becomes 1. The unreadable ColTitle gives clNone.
    EXPECT_EQ(doc->ScrDivMode, 1);
    EXPECT_EQ(doc->GrpInfs->CurGroup, 1);
    EXPECT_EQ(doc->ColTitle, clNone);
}

TEST_F(DocReaderTest, TruncatedLastRecordKeepsWhatWasRead)
{
    const QString text = FixtureText();
    // Cut inside the text value of the first fragment, and inside the first line record.
    auto doc = LoadText(text.left(text.indexOf(QStringLiteral("TX=\"日本語")) + 7));
    // The cut falls 7 characters past the start of TX=": 4 for TX=" and 3 for the three characters
    // after it. The value has no closing quote, so it keeps its opening one, and the unclosed
    // record still becomes the one fragment.
    ASSERT_EQ(doc->Frags->Count(), 1);
    EXPECT_EQ(doc->Frags->at(0)->ID, 0);
    EXPECT_EQ(doc->Frags->at(0)->TX, QStringLiteral("\"日本語"));

    // This cut stops just before LT=2, inside the first line record. All five fragments were read
    // and the unfinished line is dropped. The Option section is never reached, so ScrWidth keeps
    // the environment default.
    auto lines = LoadText(text.left(text.indexOf(QStringLiteral("LT=2"))));
    EXPECT_EQ(lines->Frags->Count(), 5);
    EXPECT_TRUE(lines->Lines->isEmpty());
    EXPECT_EQ(lines->ScrWidth, EnvData->DefScrWidth);
}

TEST_F(DocReaderTest, QuotesAreUndoubledOnlyInFragmentTexts)
{
    // The fragment records lack the closing "<", and each new ">" tag still starts the next
    // fragment. Four quotes undouble to one, a lone quote is kept as it is, and two quotes give an
    // empty text. The line label loses only its outer quotes and keeps its doubled pair; the data
    // title likewise only loses its outer pair.
    auto doc = LoadText(QStringLiteral("[Fragment]\r\n>TXT\r\nTX=\"\"\"\"\r\n>TXT\r\nTX=\"\r\n>TXT\r\nTX=\"\"\r\n"
                                       "[Connection]\r\n>FCL\r\nFR=0\r\nTO=1\r\nTX=\"a\"\"b\"\r\n<\r\n"
                                       "[Option]\r\nDataTitle=\"\"x\"\"\r\n"));
    ASSERT_EQ(doc->Frags->Count(), 3);
    EXPECT_EQ(doc->Frags->at(0)->TX, QStringLiteral("\""));
    EXPECT_EQ(doc->Frags->at(1)->TX, QStringLiteral("\""));
    EXPECT_EQ(doc->Frags->at(2)->TX, QString());
    ASSERT_EQ(doc->Lines->size(), 1);
    EXPECT_EQ(doc->Lines->at(0)->TX, QStringLiteral("a\"\"b"));
    EXPECT_EQ(doc->DataTitle, QStringLiteral("\"x\""));
}

TEST_F(DocReaderTest, LinesToEmptyGroupsAreGoneAfterTheLoad)
{
    auto doc = LoadText(QStringLiteral("[Fragment]\r\n>TXT\r\nID=0\r\nGP=2\r\n<\r\n"
                                       "[Connection]\r\n>FGL\r\nFR=0\r\nTO=2\r\n<\r\n>FGL\r\nFR=0\r\nTO=5\r\n<\r\n"
                                       ">FCL\r\nFR=0\r\nTO=42\r\n<\r\n"));
    // The fragment is the only member of group 2. After the load, the line to the memberless group
    // 5 is gone, while the lines to group 2 and to the missing fragment 42 stay.
    ASSERT_EQ(doc->Lines->size(), 2);
    EXPECT_EQ(doc->Lines->at(0)->TO, 2);
    EXPECT_EQ(doc->Lines->at(1)->TO, 42); // fragment ends are not checked
}

TEST_F(DocReaderTest, PathThatIsNoDocumentGivesAnEmptyDocument)
{
    auto doc = NewDoc();
    const QString path = Path(QStringLiteral("missing.MTD"));
    // A missing file yields 0 fragments, but the document still takes the path as its FileName.
    EXPECT_EQ(doc->LoadFromFile(path, false), 0);
    EXPECT_EQ(doc->FileName, path);
    const QString txt = Path(QStringLiteral("note.txt"));
    // note.txt holds a well-formed fragment record, yet loading it gives 0, so content alone does
    // not make a file a document.
    WriteBytes(txt, "[Fragment]\r\n>TXT\r\n<\r\n");
    EXPECT_EQ(NewDoc()->LoadFromFile(txt, false), 0);
}

TEST_F(DocReaderTest, ReadingAgainReplacesTheRelationLinesWithTheFilesOwn)
{
    // The lines held before are gone before the file's are read: one like them is no duplicate.
    auto doc = NewDoc();
    DocBuilder build(*doc);
    build.Card(0, 0);
    build.Card(100, 0);
    build.Line(lkFragFrag, 0, 1);
    const QString path = Path(QStringLiteral("lines.MTD"));
    // Each pass loads the saved file into the same document, which still holds its own 0 to 1
    // line. On both paths the result must be exactly the file's one line.
    ASSERT_TRUE(doc->SaveToFile(path, false));
    for (const bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile);
        if (fromFile)
            doc->LoadFromFile(path, false);
        else
            doc->LoadFromText(DecodeText(ReadBytes(path)), path, false);
        ASSERT_EQ(doc->Lines->size(), 1);
        EXPECT_EQ(doc->Lines->at(0)->FR, 0);
        EXPECT_EQ(doc->Lines->at(0)->TO, 1);
    }
}

TEST_F(DocReaderTest, MergeAddsFragmentsWithNewIdsAndTakesOptions)
{
    auto doc = NewDoc();
    DocBuilder b(*doc);
    // Ten cards take IDs 0 to 9. The merged fragment's ID 0 is therefore in use, and it comes in
    // renumbered to 10.
    for (int i = 0; i < 10; ++i) b.Card(i, i);
    b.Line(lkFragFrag, 0, 1);
    doc->ScrWidth = EnvData->DefScrWidth + 5000;
    doc->ScrHeight = EnvData->DefScrHeight + 5000;
    doc->FileName = QStringLiteral("/mine.MTD");

    // The document takes the file's options: a file without sheet size has the default sheet.
    const QString small = Path(QStringLiteral("small.MTD"));
    WriteBytes(small, EncodeUtf8WithBom(QStringLiteral(
                          "[General]\r\nMaxID=3\r\n[Fragment]\r\n>TXT\r\nID=0\r\nTX=\"m\"\r\nGP=7\r\n<\r\n"
                          "[Connection]\r\n>FCL\r\nFR=0\r\nTO=0\r\n<\r\n[Group]\r\n>GRP\r\nID=7\r\nVS=0\r\n<\r\n"
                          "[Option]\r\nDataTitle=\"merged\"\r\n")));
    // Merging returns the total count, 10 held plus 1 read. The file's lines and groups are not
    // taken: its FCL record adds nothing, and group 7 stays visible despite VS=0, while the
    // fragment keeps its membership of 7. The title is taken, Modified is set and FileName keeps
    // the document's own path.
    EXPECT_EQ(doc->LoadFromFile(small, true), 11);
    EXPECT_EQ(doc->ScrWidth, EnvData->DefScrWidth);
    EXPECT_EQ(doc->ScrHeight, EnvData->DefScrHeight);
    const TFragment* m = doc->Frags->at(10);
    EXPECT_EQ(m->ID, 10);
    EXPECT_EQ(m->Groups, Groups({7}));
    EXPECT_EQ(doc->MaxID, 10);
    EXPECT_EQ(doc->Lines->size(), 1); // the merged file's lines and groups are skipped
    EXPECT_TRUE(doc->GrpInfs->Slots[7].VS);
    EXPECT_EQ(doc->DataTitle, QStringLiteral("merged"));
    EXPECT_TRUE(doc->Modified);
    EXPECT_EQ(doc->FileName, QStringLiteral("/mine.MTD"));

    // A file with a size sets it.
    EXPECT_EQ(doc->LoadFromFile(FixturePath(), true), 16);
    // The fixture adds its 5 fragments to make 16 and brings its sheet width of 3000.
    EXPECT_EQ(doc->ScrWidth, 3000);

    // An empty file changes nothing, not even the modified flag.
    doc->Modified = false;
    const QString empty = Path(QStringLiteral("empty.MTD"));
    WriteBytes(empty, QByteArray());
    EXPECT_EQ(doc->LoadFromFile(empty, true), 16);
    EXPECT_FALSE(doc->Modified);
}

TEST_F(DocReaderTest, ReadFailingPartWayStillGivesEveryFragmentAnId)
{
    // Open: fragments without ID key; merge: every fragment of the file. The failure travels.
    const QString text = QStringLiteral("[Fragment]\r\n>TXT\r\nTX=\"a\"\r\nGP=4\r\n<\r\n>TXT\r\nTX=\"b\"\r\n<\r\n"
                                        ">TXT\r\nTX=\"c\"\r\n<\r\n");
    for (bool merge : {false, true}) {
        SCOPED_TRACE(merge ? "merge" : "open");
        auto doc = NewDoc();
        if (merge) DocBuilder(*doc).Card(0, 0);
        const int before = doc->Frags->Count();
        SetReadFaultHook([](qsizetype line) {
            if (line == 7) throw EMindtesError(QStringLiteral("read error"));
        });
        EXPECT_THROW(doc->LoadFromText(text, Path(QStringLiteral("f.MTD")), merge), EMindtesError);
        // The hook is cleared before the assertions, so a failing ASSERT cannot leave it set for
        // later tests.
        SetReadFaultHook({});
        ASSERT_EQ(doc->Frags->Count(), before + 2);
        for (const TFragment* f : std::as_const(*doc->Frags)) EXPECT_GE(f->ID, 0);
        EXPECT_EQ(doc->Frags->back()->ID, doc->MaxID);
        EXPECT_EQ(doc->GrpInfs->Slots[4].Count, 1); // groups were recounted
        EXPECT_EQ(doc->Modified, merge);
    }
}

