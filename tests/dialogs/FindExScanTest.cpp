/*
 * Tests the scanner that reads a document's text straight into search records (TQFrag in a
 * TDocScan) without building the document. Its records are checked against TFragSet's own reading
 * of the same text and file. The helpers that order and show the results are tested too:
 * CompareQFrag, the column texts and LayoutResultText. The fixture gives EnvData a default size
 * and default and plate colours, which the scanner falls back to when a record's own value is
 * missing or not taken.
 */
#include "CodePage.h"
#include "Envdata.h"
#include "FindExGrid.h"
#include "FindExScan.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "TestSettings.h"
#include "Userfunc_link.h"
#include "Userfunc_search.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class Scanner : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Settings.Create());
        EnvData->FrgWidth = 10;
        EnvData->FrgHeight = 3;
        EnvData->DefFrgFG = 0x111111;
        EnvData->DefFrgBG = 0x222222;
        EnvData->NamFrgFG = 0x333333;
        EnvData->NamFrgBG = 0x444444;
    }
    void TearDown() override { Settings.Destroy(); }

    /** Scans the lines (joined with CR LF). */
    void Scan(const QStringList& lines)
    {
        // Cleared first so each Scan call in a test starts from an empty result.
        Result.Records.Clear();
        Result.BadDates = 0;
        ScanDocumentText(lines.join(u"\r\n"_s), u"/data/memo.MTD"_s, Result);
    }
    const TQFrag& At(int i) const { return *Result.Records.Items(i); }

    TestSettings Settings;
    TDocScan Result;
};

TEST_F(Scanner, RecordsWithoutAnIDAreNumberedAfterTheHighestID)
{
    Scan({u"[General]"_s, u"MaxID=7"_s, u"[Fragment]"_s, u">TXT"_s, u"TX=a"_s, u"<"_s, u">TXT"_s, u"<"_s});
    ASSERT_EQ(Result.Records.Count(), 2);
    // MaxID=7 and no IDs in the records, so they are numbered 8 and 9 in order.
    EXPECT_EQ(At(0).ID, 8);
    EXPECT_EQ(At(1).ID, 9);

    Scan({u"[General]"_s, u"MaxID=7"_s, u"[Fragment]"_s, u">TXT"_s, u">TXT"_s, u"ID=12"_s, u">TXT"_s});
    // The numbering counts the ID 12 written on the second record even though it comes later, so
    // the first record gets 13 and the third gets 14.
    EXPECT_EQ(At(0).ID, 13);
    EXPECT_EQ(At(1).ID, 12);
    EXPECT_EQ(At(2).ID, 14);

    // A MaxID that is no number counts as 0; a repeated ID is renumbered as the document reader does.
    Scan({u"[General]"_s, u"MaxID=many"_s, u"[Fragment]"_s, u">TXT"_s, u"ID=0"_s, u">TXT"_s, u"ID=0"_s, u">TXT"_s});
    // "many" counts as 0; the first ID=0 stays, the repeated 0 becomes 1 and the record without
    // one gets 2.
    EXPECT_EQ(At(0).ID, 0);
    EXPECT_EQ(At(1).ID, 1);
    EXPECT_EQ(At(2).ID, 2);
}

TEST_F(Scanner, ValuesFallBackLikeTheDocumentReader)
{
    Scan({u"[Fragment]"_s, u"TX=before any record"_s,
          u">TXT"_s, u"WD=40"_s, u"HI=50"_s, u"FG=-1"_s, u"BG=$00FF00"_s,
          u">PLT"_s, u"WD=41"_s, u"HI=0"_s, u"FG=-1"_s, u"BG=x"_s,
          u">txt"_s, u"ID=5"_s, u"TX=\"say \"\"hi\"\"\""_s, u"GP=3,7"_s, u"LK=..\\doc.MTD#4"_s,
          u">JNC"_s, u">IMG"_s, u">SYM"_s});
    ASSERT_EQ(Result.Records.Count(), 6);
    EXPECT_EQ(At(0).TX, QString()) << "a key before the first record changes nothing";
    EXPECT_EQ(At(0).WD, 40);
    EXPECT_EQ(At(0).HI, 50);
    // FG=-1 falls back to the default text colour, while BG written in hex with a $ prefix is
    // taken as given.
    EXPECT_EQ(At(0).FG, 0x111111);
    EXPECT_EQ(At(0).BG, 0x00FF00);
    EXPECT_EQ(At(1).Kind, fkPlate);
    // WD=41 and HI=0 give the defaults 10 and 3, whereas 40 and 50 were kept; the plate takes the
    // plate colours.
    EXPECT_EQ(At(1).WD, 10);
    EXPECT_EQ(At(1).HI, 3);
    EXPECT_EQ(At(1).FG, 0x333333);
    EXPECT_EQ(At(1).BG, 0x444444);
    EXPECT_EQ(At(2).Kind, fkText) << "tags are exact: a lower-case tag is a text card";
    EXPECT_EQ(At(2).ID, 5);
    // Quoted text, with each doubled quote read as one.
    EXPECT_EQ(At(2).TX, u"say \"hi\""_s);
    EXPECT_EQ(At(2).Groups[0], 3);
    EXPECT_EQ(At(2).Groups[1], 7);
    // The slot after the listed groups holds -1, which ends the group path.
    EXPECT_EQ(At(2).Groups[2], -1);
    EXPECT_EQ(At(2).LK, u"..\\doc.MTD#4"_s) << "the link stays as written";
    EXPECT_EQ(At(0).Groups[0], 0) << "no GP key: no group";
    EXPECT_EQ(At(3).Kind, fkJunction);
    EXPECT_EQ(At(4).Kind, fkImage);
    EXPECT_EQ(At(5).Kind, fkSymbol);
    EXPECT_EQ(At(2).FileName, u"/data/memo.MTD"_s);
}

/**
 * The scanner and the document reader read the same document text: every record of the scan is
 * the fragment the reader makes of it, at the same place in the list.
 */
void ExpectSameRecords(const TDocScan& scan, const TFragSet& doc, const QString& path)
{
    EXPECT_EQ(scan.DataTitle, doc.DataTitle);
    ASSERT_EQ(scan.Records.Count(), doc.Frags->Count());
    for (int i = 0; i < scan.Records.Count(); ++i) {
        SCOPED_TRACE(i);
        const TQFrag& r = *scan.Records.Items(i);
        const TFragment& f = *doc.Frags->Items(i);
        EXPECT_EQ(r.ID, f.ID);
        EXPECT_EQ(r.Kind, f.Kind);
        EXPECT_EQ(r.TX, f.TX);
        // Only the reader's group slots are compared; the record's slot 6 must be -1 in every
        // case.
        for (size_t g = 0; g < f.Groups.size(); ++g) EXPECT_EQ(r.Groups[g], f.Groups[g]) << "group slot " << g;
        EXPECT_EQ(r.Groups[6], -1);
        EXPECT_EQ(r.WD, f.WD);
        EXPECT_EQ(r.HI, f.HI);
        EXPECT_EQ(r.FG, f.FG);
        EXPECT_EQ(r.BG, f.BG);
        // The scanner keeps a link as written, so expanding it against the document path must give
        // the reader's link.
        EXPECT_EQ(ExpandLinkPath(r.LK, path), f.LK);
        // A date-time the scanner could not read is 0; the reader gives it the time of reading.
        if (r.CT != 0) {
            EXPECT_EQ(r.CT, f.CT);
        }
        if (r.MT != 0) {
            EXPECT_EQ(r.MT, f.MT);
        }
        EXPECT_EQ(r.DataTitle, doc.DataTitle);
    }
}

void ExpectScanAsRead(const QString& text)
{
    const QString path = u"/data/memo.MTD"_s;
    TFragSet doc(nullptr);
    doc.LoadFromText(text, path, false);
    TDocScan scan;
    ScanDocumentText(text, path, scan);
    ExpectSameRecords(scan, doc, path);
}

/** The same for the file of the bytes, read by each through its own file reading. */
void ExpectFileScanAsRead(const QByteArray& bytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"memo.MTD"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // All bytes must be written, or the two readers would be compared on a shortened file.
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    TFragSet doc(nullptr);
    // Each side opens the file with its own file reading, so their detection of the encoding is
    // compared too.
    doc.LoadFromFile(path, false);
    TDocScan scan;
    ScanDocumentFile(path, scan);
    ExpectSameRecords(scan, doc, path);
}

TEST_F(Scanner, SeesEveryDocumentAsTheDocumentReaderDoes)
{
    const struct {
        const char* name;
        QStringList lines;
    } cases[] = {
        {"keys are exact", {u"[Fragment]"_s, u">TXT"_s, u"id=5"_s, u"tx=\"apple\""_s, u"<"_s, u">TXT"_s, u"ID=5"_s,
                            u"TX=\"pear\""_s, u"<"_s}},
        {"a record of lower-case keys only", {u"[Fragment]"_s, u">TXT"_s, u"id=5"_s, u"tx=hit"_s, u"<"_s}},
        {"a MaxID key in other letters", {u"[General]"_s, u"maxid=7"_s, u"MAXID=9"_s, u"[Fragment]"_s, u">TXT"_s}},
        {"blanks around keys", {u"[Fragment]"_s, u">TXT"_s, u" ID=3"_s, u"TX =x"_s, u"GP= 2"_s}},
        {"no group, size or colour", {u"[Fragment]"_s, u">TXT"_s, u"TX=card"_s, u">PLT"_s, u"TX=plate"_s,
                                      u">SYM"_s, u">IMG"_s, u">JNC"_s}},
        {"a plate's colours by value", {u"[Fragment]"_s, u">PLT"_s, u"FG=-1"_s, u"BG=junk"_s, u">PLT"_s, u"FG=0x10"_s,
                                        u"BG=$20"_s, u">TXT"_s, u"FG=-1"_s, u"BG=-1"_s}},
        {"sizes at and past their ends", {u"[Fragment]"_s, u">TXT"_s, u"WD=40"_s, u"HI=50"_s, u">TXT"_s, u"WD=41"_s,
                                          u"HI=51"_s, u">TXT"_s, u"WD=0"_s, u"HI=x"_s}},
        {"group lists", {u"[Fragment]"_s, u">TXT"_s, u"GP="_s, u">TXT"_s, u"GP=0,101,3,3,-1,x,7,8,9"_s, u">TXT"_s,
                         u"GP=\"4\",\"5,6\""_s}},
        {"IDs at the top of the range skip those relation lines name",
         {u"[General]"_s, u"MaxID=2147483647"_s, u"[Fragment]"_s, u">TXT"_s, u"TX=a"_s, u">TXT"_s, u"TX=b"_s,
          u">TXT"_s, u"ID=1"_s, u"[Connection]"_s, u">FCL"_s, u"FR=0"_s, u"TO=1"_s, u"<"_s, u">FGL"_s, u"FR=2"_s,
          u"TO=150"_s, u"<"_s, u">GFL"_s, u"FR=3"_s, u"TO=3"_s, u"<"_s, u">GCL"_s, u"FR=4"_s, u"TO=5"_s, u"<"_s,
          u">FCL"_s, u"FR=-1"_s, u"TO=6"_s, u"<"_s, u">FCL"_s, u"FR=7"_s, u">XYZ"_s, u"TO=8"_s, u"FR=9"_s,
          u"<"_s}},
        {"relation lines read in another section do not count",
         {u"[General]"_s, u"MaxID=2147483647"_s, u"[Fragment]"_s, u">TXT"_s, u"[Group]"_s, u">FCL"_s, u"FR=0"_s,
          u"TO=1"_s, u"<"_s, u"[connection]"_s, u"FR=2"_s, u"TO=3"_s, u"<"_s}},
        {"repeated and negative IDs", {u"[General]"_s, u"MaxID=-5"_s, u"[Fragment]"_s, u">TXT"_s, u"ID=-7"_s,
                                       u">TXT"_s, u"ID=0"_s, u">TXT"_s, u"ID=0"_s, u">TXT"_s, u"ID=x"_s}},
        {"sections in other letters", {u"[fragment]"_s, u">TXT"_s, u"ID=2"_s, u"[OPTION]"_s, u"datatitle=\"T\""_s,
                                       u"[GENERAL]"_s, u"MaxID=4"_s, u"[Fragment]"_s, u">TXT"_s}},
        {"quotes, links and dates", {u"[Fragment]"_s, u">TXT"_s, u"TX=\"\"\"\"\""_s, u"LK=sub/x.txt#2"_s,
                                     u"CT=2024/01/02 10:00:00"_s, u"MT=2024/01/03 11:30:00"_s, u">TXT"_s, u"TX=\""_s}},
        {"a bad date-time after a good one", {u"[Fragment]"_s, u">TXT"_s, u"CT=2024/01/02 10:00:00"_s,
                                              u"CT=13/31/2024"_s, u"MT=x"_s, u"MT=2024/01/03 11:30:00"_s}},
        {"keys before the first record", {u"[Fragment]"_s, u"ID=3"_s, u"TX=x"_s, u">TXT"_s, u"<"_s, u"<"_s,
                                          u"TX=after the end"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is compared as text with CR LF, LF and lone CR line ends, each with a final
        // line end.
        for (const QString& lineEnd : {u"\r\n"_s, u"\n"_s, u"\r"_s}) ExpectScanAsRead(c.lines.join(lineEnd) + lineEnd);
        // As files: UTF-8 and UTF-16 with byte-order marks, and code page 932 without.
        const QString text = c.lines.join(u"\r\n"_s) + u"\r\n"_s;
        ExpectFileScanAsRead(EncodeUtf8WithBom(text));
        // The UTF-16 byte-order mark is put in front of the encoded text here.
        ExpectFileScanAsRead(QByteArray("\xFF\xFE", 2) + EncodeWith(text, TextEncoding::Utf16LE));
        // The case lines are plain ASCII, so a line of Japanese text is added for the code page to
        // matter.
        ExpectFileScanAsRead(EncodeWith(text + u"TX=\"日本語\"\r\n"_s, TextEncoding::CP932));
    }
}

TEST_F(Scanner, DatesUseTheDocumentFormatAndABadOneIsSkippedAndCounted)
{
    Scan({u"[Option]"_s, u"DataTitle=\"Plans\""_s, u"[Fragment]"_s, u">TXT"_s, u"CT=2024/03/05 15:00:00"_s,
          u"MT=05.03.2024 15:00"_s, u"[Other]"_s, u"TX=ignored"_s});
    ASSERT_EQ(Result.Records.Count(), 1);
    TDateTime expected = 0, time = 0;
    ASSERT_TRUE(TryEncodeDate(2024, 3, 5, expected));
    ASSERT_TRUE(TryEncodeTime(15, 0, 0, 0, time));
    // TDateTime counts in days, so the date and the time of day add up to the one value.
    EXPECT_DOUBLE_EQ(At(0).CT, expected + time);
    // "05.03.2024 15:00" is not in the document format, so MT stays 0 and the scan counts one bad
    // date.
    EXPECT_EQ(At(0).MT, 0);
    EXPECT_EQ(Result.BadDates, 1);
    EXPECT_EQ(At(0).DataTitle, u"Plans"_s);
    // The TX under [Other] belongs to no record.
    EXPECT_EQ(At(0).TX, QString());
    // Shown as two-digit year, month and day with hours and minutes; a date of 0 shows as empty.
    EXPECT_EQ(ResultDateText(At(0).CT), u"24/03/05 15:00"_s);
    EXPECT_EQ(ResultDateText(At(0).MT), QString());
}

// Makes a record for the ordering and column tests: the groups fill slots from 0 in order, and the
// other fields keep TQFrag's defaults.
TQFrag Hit(const QString& file, std::initializer_list<int> groups, int kind, const QString& text, int id = 0)
{
    TQFrag r;
    r.FileName = file;
    size_t i = 0;
    for (int g : groups) r.Groups[i++] = g;
    r.Kind = kind;
    r.TX = text;
    r.ID = id;
    return r;
}

TEST(ResultOrder, FileThenGroupPathKindTextDatesLinkAndID)
{
    const QString f = u"/d/a.MTD"_s;
    TQFrag early = Hit(f, {1}, fkText, u"same"_s, 1);
    TQFrag late = Hit(f, {1}, fkText, u"same"_s, 2);
    ASSERT_TRUE(TryEncodeDate(2024, 1, 1, early.CT));
    // Both fall on the same day, late at 15:00 and early at 10:00, so only the time tells them
    // apart.
    late.CT = early.CT + 15.0 / 24;
    early.CT += 10.0 / 24;
    EXPECT_LT(CompareQFrag(&late, &early), 0) << "the newer one first";

    const TQFrag plate = Hit(f, {1}, fkPlate, u"z"_s), text = Hit(f, {1}, fkText, u"z"_s),
                 image = Hit(f, {1}, fkImage, u"z"_s), symbol = Hit(f, {1}, fkSymbol, u"z"_s);
    // With file, groups and text equal, kind decides: plate, text, image, symbol.
    EXPECT_LT(CompareQFrag(&plate, &text), 0);
    EXPECT_LT(CompareQFrag(&text, &image), 0);
    EXPECT_LT(CompareQFrag(&image, &symbol), 0);

    const TQFrag g3 = Hit(f, {3}, fkText, u"a"_s), g37 = Hit(f, {3, 7}, fkText, u"a"_s),
                 g0 = Hit(f, {0}, fkText, u"a"_s), g5 = Hit(f, {5}, fkText, u"a"_s);
    // {3} is a prefix of {3, 7}, so the shorter path sorts first; 3 comes before 5 by value, and
    // group 0 comes after both.
    EXPECT_LT(CompareQFrag(&g3, &g37), 0) << "an ended path first";
    EXPECT_LT(CompareQFrag(&g3, &g5), 0);
    EXPECT_GT(CompareQFrag(&g0, &g5), 0) << "no group after every group";

    const TQFrag empty = Hit(f, {1}, fkText, QString()), word = Hit(f, {1}, fkText, u"B"_s),
                 lower = Hit(f, {1}, fkText, u"a"_s);
    // Empty text sorts after any text.
    EXPECT_GT(CompareQFrag(&empty, &word), 0);
    EXPECT_LT(CompareQFrag(&word, &lower), 0) << "ordinal: upper case first";

    const TQFrag other = Hit(u"/d/B.MTD"_s, {0}, fkSymbol, u"a"_s);
    // File names are compared first and without regard to case, so "a.MTD" comes before "B.MTD".
    EXPECT_LT(CompareQFrag(&plate, &other), 0) << "file names without regard to case first";

    TQFragList list;
    for (const TQFrag* r : std::initializer_list<const TQFrag*>{&symbol, &late, &plate, &early, &g0}) list.Add(new TQFrag(*r));
    // Expected order after sorting: plate, then late (ID 2), early (ID 1), symbol, and g0 with no
    // group last.
    list.Sort();
    EXPECT_EQ(list.Items(0)->Kind, fkPlate);
    EXPECT_EQ(list.Items(1)->ID, 2);
    EXPECT_EQ(list.Items(2)->ID, 1);
    EXPECT_EQ(list.Items(4)->Groups[0], 0);
}

TEST(ResultColumns, TextsOfARow)
{
    TQFrag r = Hit(u"/data/sub/memo.MTD"_s, {3, 7}, fkText, u"t"_s, 42);
    // The root folder is cut with or without its trailing slash and the extension dropped, leaving
    // "sub/memo".
    EXPECT_EQ(ResultFileText(r, u"/data"_s), u"sub/memo"_s);
    EXPECT_EQ(ResultFileText(r, u"/data/"_s), u"sub/memo"_s);
    EXPECT_EQ(ResultFileText(r, u"/dat"_s), u"/data/sub/memo"_s) << "only a whole folder is cut";
    EXPECT_EQ(ResultFileText(r, QString()), u"/data/sub/memo"_s);
    r.FileName = u"C:\\data\\sub\\memo.MTD"_s;
    // Backslash paths are cut the same way and shown with forward slashes.
    EXPECT_EQ(ResultFileText(r, u"C:\\data"_s), u"sub/memo"_s);
    r.DataTitle = u"Plans"_s;
    // With a data title, the file column shows the title in brackets instead.
    EXPECT_EQ(ResultCellText(r, 0, u"/data"_s), u"[Plans]"_s);

    EXPECT_EQ(GroupPathText(r), u"3,7"_s);
    // Group 0 alone shows the no-group caption; no groups at all show nothing.
    EXPECT_EQ(GroupPathText(Hit(QString(), {0}, fkText, QString())), u"無所属"_s);
    EXPECT_EQ(GroupPathText(Hit(QString(), {}, fkText, QString())), QString());

    EXPECT_EQ(KindText(r), u"断片"_s);
    r.LK = u"http://x"_s;
    // A link adds an arrow to the kind caption.
    EXPECT_EQ(KindText(r), u"断片 →"_s);
    r.Kind = fkImage;
    EXPECT_EQ(KindText(r), u"画像"_s);
    r.Kind = fkSymbol;
    EXPECT_EQ(KindText(r), u"標識"_s);
    r.Kind = fkPlate;
    EXPECT_EQ(KindText(r), u"表札"_s);
    // Column 6 holds the link and column 7 the ID.
    EXPECT_EQ(ResultCellText(r, 6, QString()), u"http://x"_s);
    EXPECT_EQ(ResultCellText(r, 7, QString()), u"42"_s);
}

class CellLayout : public Scanner {
protected:
    // Ten pixels per character, so an available width of 100 holds ten characters.
    static int Width(const QString& t) { return 10 * static_cast<int>(t.size()); }
    TResultCellPaint Lay(const QString& text, const TTextSearch& search, int available)
    {
        return LayoutResultText(text, &search, CellFG, CellBG, available, Width);
    }
    static constexpr TColor CellFG = 0x000001, CellBG = 0x0000FE;
};

TEST_F(CellLayout, EveryHitIsHighlightedInItsMode)
{
    EnvData->SelFrgFG = 0x0A0A0A;
    EnvData->SelFrgBG = 0xB0B0B0;
    const TResultCellPaint words = Lay(u"cat dog cat"_s, TTextSearch(u"cat"_s, false, false, false, false), 1000);
    EXPECT_EQ(words.Text, u"cat dog cat"_s);
    for (int i : {0, 1, 2, 8, 9, 10}) {
        // The word hits at 0 to 2 and 8 to 10 are painted with the selection colours swapped:
        // foreground SelFrgBG, background SelFrgFG.
        EXPECT_EQ(words.FG[i], 0xB0B0B0) << i;
        EXPECT_EQ(words.BG[i], 0x0A0A0A) << i;
    }
    EXPECT_EQ(words.FG[4], CellFG);

    const TResultCellPaint pattern = Lay(u"a1b22"_s, TTextSearch(u"\\d+"_s, true, false, false, false), 1000);
    // The pattern hits "1" and "22" show the cell's own colours swapped rather than the selection
    // colours.
    EXPECT_EQ(pattern.FG, (std::vector<TColor>{CellFG, CellBG, CellFG, CellBG, CellBG}));
    EXPECT_EQ(pattern.BG, (std::vector<TColor>{CellBG, CellFG, CellBG, CellFG, CellFG}));

    const TResultCellPaint negated = Lay(u"cat"_s, TTextSearch(u"cat"_s, false, false, true, false), 1000);
    // A negated search highlights nothing.
    EXPECT_EQ(negated.FG, std::vector<TColor>(3, CellFG));
}

TEST_F(CellLayout, AFarHitIsBroughtIntoViewBehindALeadingEllipsis)
{
    const QString text = u"0123456789abcdefghijKEYklmnopqrstuvwxyz"_s;
    const TTextSearch key(u"KEY"_s, false, false, false, true);
    // "KEY" starts at index 20, past the ten characters that fit, so the text is cut at the front
    // and the back.
    const TResultCellPaint cut = Lay(text, key, 100);
    ASSERT_TRUE(cut.Text.startsWith(u"…"_s));
    EXPECT_TRUE(cut.Text.contains(u"KEY"_s));
    EXPECT_TRUE(cut.Text.endsWith(u"…"_s));
    EXPECT_LE(Width(cut.Text), 100);
    // Colours stay one per shown character, ellipses included.
    EXPECT_EQ(cut.FG.size(), static_cast<size_t>(cut.Text.size()));
    const qsizetype at = cut.Text.indexOf(u"KEY"_s);
    // The hit keeps its highlight after the cut, with SelFrgFG as its background.
    EXPECT_EQ(cut.BG[static_cast<size_t>(at)], EnvData->SelFrgFG);

    // A hit within the first four characters is never cut at the front.
    const TResultCellPaint front = Lay(u"abcKEY"_s + QString(40, u'x'), key, 100);
    EXPECT_TRUE(front.Text.startsWith(u"abcKEY"_s));
    EXPECT_TRUE(front.Text.endsWith(u"…"_s));
    // "abcKEY", three x and the ellipsis make ten characters at ten pixels each.
    EXPECT_EQ(front.Text.size(), 10);

    // Too narrow for anything: the ellipsis alone.
    EXPECT_EQ(Lay(u"abcdef"_s, key, 5).Text, u"…"_s);
}

} // namespace
