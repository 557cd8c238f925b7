/*
 * Tests plain-text and delimited import and export of a fragment document, through a fixture built
 * on SelectionTest. Each test makes a fresh document with MakeDoc, adds cards, plates and
 * junctions, and calls UpdateGroups before exporting. Imports go through ImportText or
 * ImportTextFile and are compared as kind, first group and text triples via Contents. Message
 * boxes are recorded in Boxes instead of being shown, so failures are checked by caption and text.
 * Files are written into a temporary folder owned by the fixture.
 */
#include "SelectionEnv.h"

#include "AtomicFile.h"
#include "CodePage.h"
#include "DocFileTestUtil.h"
#include "Errors.h"
#include "MessageBoxes.h"
#include "TDateTime.h"
#include "Userfunc_text.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A comparable snapshot of one fragment: its kind, its first group and its text. The defaulted ==
// lets whole lists of them be compared.
struct Made {
    int Kind;
    int Group;
    QString Text;
    bool operator==(const Made&) const = default;
};

// gtest picks up this overload to print a Made in failure messages, as {kind, group, text}.
void PrintTo(const Made& m, std::ostream* os)
{
    *os << "{" << m.Kind << ", " << m.Group << ", " << m.Text.toStdString() << "}";
}

// Lists the document's fragments in list order. Only Groups[0] is kept, so membership in any
// further group is never compared.
QList<Made> Contents(const TFragSet& doc)
{
    QList<Made> out;
    for (const TFragment* f : std::as_const(*doc.Frags)) out.append({f->Kind, f->Groups[0], f->TX});
    return out;
}

} // namespace

class TextExportTest : public SelectionTest {
protected:
    // Fixes the settings every test starts from: UTF-8 export, no position sort, no auto expand
    // and a six-column CSV format. A test that needs another value sets it before MakeDoc or
    // before the export.
    void SetUp() override
    {
        SelectionTest::SetUp();
        EnvData->ExportUTF8 = true;
        EnvData->ClipPosSort = false;
        EnvData->AutoExpand = false;
        EnvData->NewNoGroup = true;
        EnvData->CsvFormat = QStringLiteral("GP,TP,TX,LK,CT,MT");
        // Each box is recorded as "caption|text" and answered with OK, so no test waits on a
        // dialog.
        SetBoxResponder([this](TBoxKind, const QString& text, const QString& caption) {
            Boxes.append(caption + u'|' + text);
            return mrOk;
        });
    }
    void TearDown() override
    {
        // The responder is cleared before the base teardown, so the lambda capturing this does not
        // outlive the fixture.
        SetBoxResponder({});
        SelectionTest::TearDown();
    }

    /** A text card with text in group g, z order as made. */
    TFragment* Text(int x, int y, int g, const QString& text)
    {
        // The card belongs to group g only.
        TFragment* f = Card(x, y, {g});
        f->TX = text;
        return f;
    }
    QString Path(const QString& name) const { return Dir.filePath(name); }

    // Deleted with its contents when the fixture is destroyed, so each test starts with an empty
    // folder.
    QTemporaryDir Dir;
    QStringList Boxes;
};

TEST_F(TextExportTest, ImportReadsMarkersAndPlates)
{
    struct Case {
        QStringList Lines;
        QList<Made> Expected;
    };
    const QString plate = QStringLiteral(";Title");
    // As the expected lists show, a lone "-" ends a group and counts up to the next one (0, 1, 2).
    // A ";" line just after it becomes that group's plate, while a ";" line elsewhere stays text.
    // A numbered group heading jumps to that group, with 1000 landing on 100 and a "-" after 100
    // staying there. The unaffiliated heading returns to group 0 and makes no fragment, empty
    // lines make nothing, and "-" with a space is text.
    const Case cases[] = {
        {{u"a"_s, u"-"_s, plate, u"b"_s, u";c"_s, u"-"_s, u"d"_s},
         {{fkText, 0, u"a"_s}, {fkPlate, 1, u"Title"_s}, {fkText, 1, u"b"_s}, {fkText, 1, u";c"_s}, {fkText, 2, u"d"_s}}},
        {{u";グループ12"_s, u"x"_s}, {{fkText, 12, u"x"_s}}},
        {{u";グループ1000"_s, u"x"_s}, {{fkText, 100, u"x"_s}}},
        {{u";グループ0"_s, u";グループ101"_s, u";グループab"_s},
         {{fkPlate, 0, u"グループ0"_s}, {fkText, 0, u";グループ101"_s}, {fkText, 0, u";グループab"_s}}},
        {{u";グループ100"_s, u"-"_s, u"x"_s}, {{fkText, 100, u"x"_s}}},
        {{u";グループ5"_s, u"x"_s, u";無所属"_s, u""_s, u" -"_s, u"- "_s},
         {{fkText, 5, u"x"_s}, {fkText, 0, u" -"_s}, {fkText, 0, u"- "_s}}},
    };
    for (const Case& c : cases) {
        MakeDoc(false);
        // ImportText returns how many fragments it made. The second argument is the group the
        // import starts in.
        EXPECT_EQ(Doc->ImportText(c.Lines, 0), c.Expected.size());
        EXPECT_EQ(Contents(*Doc), c.Expected) << c.Lines.join(u'|').toStdString();
    }
}

TEST_F(TextExportTest, ImportedFragmentsGetIdsSizesColoursAndDiagonalPlaces)
{
    EnvData->FrgWidth = 9;
    EnvData->FrgHeight = 2;
    EnvData->NamWidth = 7;
    EnvData->NamHeight = 1;
    EnvData->DefFrgBG = 0x00112233;
    EnvData->NamFrgBG = 0x00445566;
    MakeDoc(false);
    // This card takes ID 0, so the imported fragments get IDs 1 and 2, and MaxID follows them.
    Card(0, 0)->TX = u"old"_s;
    // Hiding slot 3 and clearing ViewsDirty lets the test see the import show the group again and
    // mark the views dirty.
    Doc->GrpInfs->Slots[3].VS = false;
    EnvData->ViewsDirty = false;

    // Starting in group 3, ";P" becomes its plate, the empty line makes nothing and "card" becomes
    // a text card.
    Doc->ImportText({u";P"_s, u""_s, u"card"_s}, 3);

    ASSERT_EQ(Doc->Frags->Count(), 3);
    const TFragment* p = Doc->Frags->at(1);
    const TFragment* c = Doc->Frags->at(2);
    EXPECT_EQ(p->ID, 1);
    EXPECT_EQ(c->ID, 2);
    EXPECT_EQ(Doc->MaxID, 2);
    // Plates take the Nam sizes and the NamFrgBG colour, while text cards take the Frg sizes and
    // DefFrgBG.
    EXPECT_EQ(std::make_pair(p->WD, p->HI), std::make_pair(7, 1));
    EXPECT_EQ(std::make_pair(c->WD, c->HI), std::make_pair(9, 2));
    EXPECT_EQ(p->BG, TColor(0x00445566));
    EXPECT_EQ(c->BG, TColor(0x00112233));
    // The line index counts the empty line too: one pixel right and down per line.
    EXPECT_EQ(c->Rect.Left - p->Rect.Left, 2);
    EXPECT_EQ(c->Rect.Top - p->Rect.Top, 2);
    EXPECT_TRUE(Doc->GrpInfs->Slots[3].VS);
    EXPECT_FALSE(Doc->GrpInfs->Slots[3].Empty);
    EXPECT_TRUE(Doc->Modified);
    EXPECT_TRUE(EnvData->ViewsDirty);
    // The import pushes no undo step.
    EXPECT_EQ(Doc->UndoCount, 0);
}

TEST_F(TextExportTest, AutoExpandGrowsTextCardsToTheirLines)
{
    EnvData->FrgWidth = 2;
    EnvData->FrgHeight = 1;
    MakeDoc(true);
    Doc->ImportText({u"s"_s, u"あいうえおかきくけこ"_s}, 0);
    // With auto expand off, the ten-character card keeps the height of 1 from FrgHeight.
    EXPECT_EQ(Doc->Frags->at(0)->HI, 1);
    EXPECT_EQ(Doc->Frags->at(1)->HI, 1);

    EnvData->AutoExpand = true;
    Doc->ImportText({u"s"_s, u"あいうえおかきくけこ"_s}, 0);
    // The one-character card stays at height 1 even with auto expand on. Only the long line makes
    // a card grow.
    EXPECT_EQ(Doc->Frags->at(2)->HI, 1);
    EXPECT_GE(Doc->Frags->at(3)->HI, 5); // two full-width characters per line
}

TEST_F(TextExportTest, ExportWritesGroupHeadersTextsAndEnds)
{
    MakeDoc(false);
    Text(0, 0, 0, u"free"_s);
    Text(0, 50, 3, u"three"_s);
    Text(0, 100, 7, u"seven"_s);
    Build->Plate(7, {}, u"P"_s);
    Build->Plate(9, {}, u"only a plate"_s);
    Build->Junction(5, 5, {3});
    Doc->UpdateGroups();

    // Groups come in rising order. Each gets a heading line (its plate's text when it has a plate,
    // otherwise the numbered heading, and group 0 the unaffiliated heading), then its texts, then
    // a closing "-". The junction adds no line, and a group that holds only a plate still gets a
    // heading and an end.
    EXPECT_EQ(Doc->BuildTextExport(), Crlf({u";無所属"_s, u"free"_s, u"-"_s, u";グループ3"_s, u"three"_s, u"-"_s,
                                            u";P"_s, u"seven"_s, u"-"_s, u";only a plate"_s, u"-"_s}));
}

TEST_F(TextExportTest, ExportedTextReadsBackIntoTheSameGroups)
{
    for (const bool utf8 : {true, false}) {
        EnvData->ExportUTF8 = utf8;
        MakeDoc(false);
        Text(0, 0, 0, u"自由"_s);
        Text(0, 50, 1, u"one ;x"_s);
        // "--" and "one ;x" survive the round trip, because only a lone "-" separates and only a
        // leading ";" marks a heading.
        Text(0, 100, 1, u"-"_s.repeated(2));
        Build->Plate(2, {}, u"名札"_s);
        Text(0, 150, 2, u"two"_s);
        Doc->UpdateGroups();
        const QString path = Path(utf8 ? u"u.txt"_s : u"a.txt"_s);
        Doc->ExportText(path);
        // An empty Boxes means the export showed no error box in either encoding.
        EXPECT_TRUE(Boxes.isEmpty());

        // A separate document reads the file back, so nothing carries over from Doc.
        TFragSet copy(nullptr);
        copy.ImportTextFile(path);
        EXPECT_EQ(Contents(copy), (QList<Made>{{fkText, 0, u"自由"_s},
                                               {fkText, 1, u"one ;x"_s},
                                               {fkText, 1, u"--"_s},
                                               {fkPlate, 2, u"名札"_s},
                                               {fkText, 2, u"two"_s}}))
            << utf8;
    }
}

TEST_F(TextExportTest, ExportBytesFollowTheEncodingSetting)
{
    MakeDoc(false);
    Text(0, 0, 0, u"無"_s);
    Doc->UpdateGroups();
    struct Case {
        bool Utf8;
        QByteArray Bytes;
    };
    // The expected bytes for each setting. Both cases write to the same file, so the second export
    // replaces the first.
    const Case cases[] = {
        {true, QByteArray("\xEF\xBB\xBF;\xE7\x84\xA1\xE6\x89\x80\xE5\xB1\x9E\r\n\xE7\x84\xA1\r\n-\r\n")},
        {false, QByteArray(";\x96\xB3\x8F\x8A\x91\xAE\r\n\x96\xB3\r\n-\r\n")},
    };
    for (const Case& c : cases) {
        EnvData->ExportUTF8 = c.Utf8;
        Doc->ExportText(Path(u"e.txt"_s));
        EXPECT_EQ(DocFileTest::ReadBytes(Path(u"e.txt"_s)), c.Bytes) << c.Utf8;
    }
}

TEST_F(TextExportTest, ExportSortsTheFragmentListByTheClipboardOrder)
{
    MakeDoc(false);
    // Made first, so it comes first in the fragment list even though it lies to the right.
    Text(200, 0, 0, u"right"_s);
    Text(0, 0, 0, u"left"_s);
    Doc->UpdateGroups();
    EnvData->ClipPosSort = false;
    // With ClipPosSort off, the texts follow list order.
    EXPECT_EQ(Doc->BuildTextExport(), Crlf({u";無所属"_s, u"right"_s, u"left"_s, u"-"_s}));
    EnvData->ClipPosSort = true;
    EXPECT_EQ(Doc->BuildTextExport(), Crlf({u";無所属"_s, u"left"_s, u"right"_s, u"-"_s}));
    // Export also reorders the document's own fragment list, not only its output.
    EXPECT_EQ(Doc->Frags->first()->TX, u"left"_s);
}

TEST_F(TextExportTest, ImportFileErrorsAndLineEnds)
{
    MakeDoc(false);
    // An unreadable path throws EMindtesError and adds no fragment.
    EXPECT_THROW(Doc->ImportTextFile(Path(u"missing.txt"_s)), EMindtesError);
    EXPECT_EQ(Doc->Frags->Count(), 0);

    // UTF-16 with its mark, and lines ending at CR, LF and CR LF.
    QByteArray utf16("\xFF\xFE");
    const QString text = u"a\rb\nc\r\nd"_s;
    // Appends the raw code units after the mark, two bytes each.
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    DocFileTest::WriteBytes(Path(u"w.txt"_s), utf16);
    Doc->ImportTextFile(Path(u"w.txt"_s));
    // CR, LF and CR LF each end one line, so the file gives four cards, all in group 0.
    EXPECT_EQ(Contents(*Doc), (QList<Made>{{fkText, 0, u"a"_s}, {fkText, 0, u"b"_s}, {fkText, 0, u"c"_s}, {fkText, 0, u"d"_s}}));
}

TEST_F(TextExportTest, DelimitedHeaderAndRows)
{
    MakeDoc(false);
    TFragment* f = Text(0, 0, 3, u"abc"_s);
    Build->Junction(5, 5, {3});
    Doc->UpdateGroups();
    // The new card's creation time also serves as its update time here, so one stamp fills both
    // the CT and MT columns.
    const QString stamp = FormatTimeStamp(f->CT);
    struct Case {
        QString Separator;
        QString Sep;
    };
    // An empty separator falls back to a comma.
    for (const Case& c : {Case{u","_s, u","_s}, Case{u"\t"_s, u"\t"_s}, Case{QString(), u","_s}}) {
        // Header names follow the format's columns. The row gives the group number and kind
        // unquoted, and quotes the text, link and both times.
        const QString expected = QStringList{u"グループ"_s, u"種類"_s, u"テキスト"_s, u"リンク先"_s, u"作成日時"_s, u"更新日時"_s}.join(c.Sep) +
                                 u"\r\n"_s +
                                 QStringList{u"3"_s, u"断片"_s, u"\"abc\""_s, u"\"\""_s, u'"' + stamp + u'"', u'"' + stamp + u'"'}.join(c.Sep) +
                                 u"\r\n"_s;
        EXPECT_EQ(Doc->BuildDelimitedExport(c.Separator), expected);
    }
}

TEST_F(TextExportTest, DelimitedFieldsQuoteCommasQuotesAndLineBreaks)
{
    EnvData->CsvFormat = u"TX,LK"_s;
    MakeDoc(false);
    TFragment* f = Text(0, 0, 0, u"a,b \"q\"\r\nc"_s);
    f->LK = u"/x/\"y\".txt"_s;
    Doc->UpdateGroups();
    const QString csv = Doc->BuildDelimitedExport(u","_s);
    // TX and LK fields are always quoted. Inner quotes are doubled, while the comma and the CR LF
    // stay inside the quotes.
    EXPECT_EQ(csv, u"テキスト,リンク先\r\n\"a,b \"\"q\"\"\r\nc\",\"/x/\"\"y\"\".txt\"\r\n"_s);
    // The quoted fields read back whole.
    const QString row = csv.section(u"\r\n"_s, 1, 2);
    EXPECT_EQ(SplitCsvFields(row, 20).mid(0, 2), (QStringList{f->TX, f->LK}));
}

TEST_F(TextExportTest, DelimitedColumnsFollowTheFormat)
{
    struct Case {
        QString Format;
        QString Header;
        QString Row;
    };
    QStringList many;
    for (int i = 0; i < 22; ++i) many << u"GP"_s;
    // An empty format gives an empty header and row. An empty column name is kept as an empty
    // header. Names that are not recognised (lower case, GPX, a leading space) pass to the header
    // as written and give empty fields. With 22 GP columns, the header lists all 22 but the row
    // fills only 20.
    const Case cases[] = {
        {QString(), QString(), QString()},
        {u"GP,,TX"_s, u"グループ,,テキスト"_s, u"4"_s},
        {u"tx,ID,GPX, GP"_s, u"tx,ID,グループX, グループ"_s, u",,,"_s},
        {u"TP,FG,BG"_s, u"種類,文字色,背景色"_s, u"表札,0x00abcdef,0x1fffffff"_s},
        {many.join(u','), QStringList(22, u"グループ"_s).join(u','), QStringList(20, u"4"_s).join(u',')},
    };
    for (const Case& c : cases) {
        EnvData->CsvFormat = c.Format;
        MakeDoc(false);
        TFragment* plate = Build->Plate(4, {}, u"P"_s);
        plate->FG = 0x00ABCDEF;
        plate->BG = clNone;
        Doc->UpdateGroups();
        EXPECT_EQ(Doc->BuildDelimitedExport(u","_s), c.Header + u"\r\n"_s + c.Row + u"\r\n"_s) << c.Format.toStdString();
    }
}

TEST_F(TextExportTest, FailedExportsShowTheirErrorAndKeepTheOldFile)
{
    MakeDoc(false);
    Text(0, 0, 0, u"x"_s);
    Doc->UpdateGroups();
    const QString path = Path(u"locked.csv"_s);
    // The target already holds "old" and is made read-only for its owner, so the writes that
    // follow are refused.
    DocFileTest::WriteBytes(path, "old");
    QFile::setPermissions(path, QFile::ReadOwner);

    Doc->ExportText(path);
    Doc->ExportDelimited(path, u","_s);
    Doc->ExportText(Path(u"no/such/folder.txt"_s));

    // Each box's own line, then the file and the reason.
    const QString readOnly = u"\n"_s + WriteFailureText(path, u"読み取り専用のファイルです"_s);
    const QString missing = Path(u"no/such/folder.txt"_s);
    // The text export names the file in its first line, the delimited export uses a general
    // failure line, and the missing folder reports the system text for ENOENT.
    EXPECT_EQ(Boxes, (QStringList{u"エラー| [locked.csv] の保存に失敗しました"_s + readOnly, u"エラー|エクスポートに失敗しました"_s + readOnly,
                                  u"エラー| [folder.txt] の保存に失敗しました\n"_s + WriteFailureText(missing, qt_error_string(ENOENT))}));
    // A refused write leaves the earlier content untouched, and a failed export leaves Modified
    // false.
    EXPECT_EQ(DocFileTest::ReadBytes(path), QByteArray("old"));
    EXPECT_FALSE(Doc->Modified);
}

TEST_F(TextExportTest, CharactersCodePage932LacksAreNeverDroppedUnasked)
{
    EnvData->ExportUTF8 = false;
    EnvData->CsvFormat = u"TX"_s;
    MakeDoc(false);
    // 😀 and 𠮷 have no code page 932 form, as the replacement below shows, so two characters are
    // lacking across the two cards.
    Text(0, 0, 0, u"笑😀"_s);
    Text(0, 50, 0, u"𠮷野家"_s);
    Doc->UpdateGroups();
    const QString path = Path(u"faces.txt"_s);
    struct TExport {
        const char* Name;
        std::function<bool(const TExportQuestion&)> Run;
        QString Text;
    };
    const TExport exports[] = {
        {"text", [&](const TExportQuestion& ask) { return Doc->ExportText(path, ask); },
         u";無所属\r\n笑😀\r\n𠮷野家\r\n-\r\n"_s},
        {"CSV", [&](const TExportQuestion& ask) { return Doc->ExportDelimited(path, u","_s, ask); },
         u"テキスト\r\n\"笑😀\"\r\n\"𠮷野家\"\r\n"_s},
    };
    struct Case {
        TExportFallback Answer;
        bool Written;
    };
    for (const TExport& e : exports) {
        for (const Case c : {Case{TExportFallback::Utf8WithBom, true}, Case{TExportFallback::Replace, true},
                             Case{TExportFallback::Cancel, false}}) {
            SCOPED_TRACE(std::string(e.Name) + " answer " + std::to_string(int(c.Answer)));
            DocFileTest::WriteBytes(path, "old");
            QList<qsizetype> asked;
            // The question receives the count of lacking characters, and it runs before anything
            // is written to the file.
            EXPECT_EQ(e.Run([&](qsizetype lacking) {
                asked << lacking;
                EXPECT_EQ(DocFileTest::ReadBytes(path), QByteArray("old")) << "written before the answer";
                return c.Answer;
            }),
                      c.Written);
            EXPECT_EQ(asked, QList<qsizetype>{2});
            QString replaced = e.Text;
            replaced.replace(u"😀"_s, u"?"_s).replace(u"𠮷"_s, u"?"_s);
            // Utf8WithBom writes the original text, Replace writes code page 932 with a "?" for
            // each lacking character, and Cancel keeps "old".
            const QByteArray expected = c.Answer == TExportFallback::Utf8WithBom ? EncodeUtf8WithBom(e.Text)
                                        : c.Answer == TExportFallback::Replace   ? EncodeWith(replaced, TextEncoding::CP932)
                                                                                 : QByteArray("old");
            EXPECT_EQ(DocFileTest::ReadBytes(path), expected);
        }
        // Without a question nothing is lost either.
        EXPECT_TRUE(e.Run({}));
        // With an empty question function, the export falls back to UTF-8 with a byte order mark.
        EXPECT_EQ(DocFileTest::ReadBytes(path), EncodeUtf8WithBom(e.Text)) << e.Name;
    }
    // No answer, not even Cancel, raises an error box.
    EXPECT_TRUE(Boxes.isEmpty());
}
