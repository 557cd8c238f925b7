/*
 * Tests how a document (TFragSet) is saved as text and loaded back. They check the exact records
 * BuildFileText produces, that SaveToFile writes them as UTF-8 behind a byte-order mark, and that
 * a save, load and second save repeats the same bytes. Each test builds its document through
 * DocBuilder in the fixture's fresh scratch folder, and the fixture records message boxes in Boxes
 * instead of showing them. Further cases check which names and flags a save changes, that failed
 * saves keep the old file and leave no temporary behind, saving through a symbolic link, the
 * keep-date option, and that writing in pieces gives the bytes of encoding the whole text at once.
 */
#include "DocFileTestUtil.h"

#include "AtomicFile.h"
#include "CodePage.h"
#include "DocFormat.h"
#include "Grpinfs.h"
#include "TDateTime.h"
#include "Userfunc_text.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

namespace {

// The [Group] and [Option] parts of a document whose slots and options are all as made.
QString DefaultGroupsAndOptions()
{
    // Group slots 0 through 100 inclusive make 101 records. Each is written visible, with frame
    // colour 0x1fffffff (clNone as HexColor writes it) and line width 0, and each record is
    // followed by a blank line.
    QStringList l{QStringLiteral("[Group]")};
    for (int g = 0; g <= 100; ++g)
        l << QStringLiteral(">GRP") << QStringLiteral("ID=%1").arg(g) << QStringLiteral("VS=1")
          << QStringLiteral("FC=0x1fffffff") << QStringLiteral("LW=0") << QStringLiteral("<") << QString();
    // One more blank line separates [Option] from the groups. The screen size comes from EnvData's
    // defaults, so the expected text follows whatever environment the fixture sets up.
    l << QString() << QStringLiteral("[Option]") << QStringLiteral("DataTitle=\"\"") << QStringLiteral("TitlePos=0")
      << QStringLiteral("ScrWidth=%1").arg(EnvData->DefScrWidth) << QStringLiteral("ScrHeight=%1").arg(EnvData->DefScrHeight)
      << QStringLiteral("ScrDivMode=NON") << QStringLiteral("ScrDivX=0") << QStringLiteral("ScrDivY=0")
      << QStringLiteral("ScrDivLw=1");
    // Every key in DocFormat::ColorKeys is expected at clNone, in the order that array lists them.
    for (QStringView key : DocFormat::ColorKeys) l << key.toString() + QStringLiteral("=0x1fffffff");
    // A new document writes CurGroup as 1.
    l << QStringLiteral("LastHPos=0") << QStringLiteral("LastVPos=0") << QStringLiteral("CurGroup=1");
    // Crlf ends every line with CR LF, the last line included.
    return Crlf(l);
}

// Every kind of fragment, nested groups, every line kind and style, title, pattern, colours, fonts.
void FillRichDocument(TFragSet& doc)
{
    // DocBuilder adds each fragment and line to doc. The IDs it gives are read back from the
    // returned pointers rather than assumed.
    DocBuilder b(doc);
    // The text holds double quotes, which the writer doubles, and full-width backslashes like the
    // break text used in DocFormatTest. The round trip must keep both apart from real breaks.
    TFragment* card = b.Card(120, 140, {3, 1}, QStringLiteral("日本語\"引用\"と＃#記号＼二行目＼\"\""));
    card->WD = 12;
    card->HI = 3;
    card->FG = RGB(1, 2, 3);
    card->BG = clNone;
    card->LK = QStringLiteral("/home/user/notes/a b.txt");
    // Times are set in whole seconds because the written stamp holds seconds only, as the
    // fixed-order test shows with CT=2023/04/05 09:07:03.
    card->CT = FromQDateTime(QDateTime(QDate(2023, 4, 5), QTime(9, 7, 3)));
    card->MT = FromQDateTime(QDateTime(QDate(2023, 4, 6), QTime(21, 0, 59)));
    TFragment* plate = b.Plate(3, {1}, QStringLiteral("内側"));
    // clWindowText is a named colour constant rather than an RGB value, so its written form must
    // also survive the round trip.
    plate->FG = clWindowText;
    b.Plate(1, {}, QStringLiteral("外側"));
    TFragment* sym = b.Card(300, 20, {1}, QStringLiteral("★"));
    // Kind is changed after creation, so the symbol and the image reuse Card's placement and group
    // handling.
    sym->Kind = fkSymbol;
    TFragment* img = b.Card(500, 60, {}, QString());
    img->Kind = fkImage;
    img->WD = 1;
    img->HI = 2;
    // The image has empty text and a URL as its link instead of a file path.
    img->LK = QStringLiteral("https://example.com/p.png");
    TFragment* jnc = b.Junction(250, 250, {3, 1});
    // Each row is {LT, LW, AT, AS} for one style. The fifth row has a negative width.
    const int styles[][4] = {{1, 1, 1, 8}, {2, 3, 0, 12}, {3, 5, 1, 16}, {4, 9, 0, 8}, {5, -1, 1, 12}, {6, 1, 2, 16}};
    int i = 0;
    for (const auto& s : styles) {
        // Each style once per kind, every line between ends of its own.
        const int g = 4 + i;
        // Groups 4 through 9 are used, one per style, so each style's group-group line joins a
        // group of its own to group 1.
        TFragment* member = b.Card(40 * i, 500, {g, 1}, QStringLiteral("%1").arg(i));
        // Each row is {kind, from, to}, covering all four line kinds. The group-fragment end
        // alternates between the junction (odd i) and the symbol (even i).
        const int ends[][3] = {{lkGroupGroup, g, 1}, {lkFragFrag, card->ID, member->ID},
                               {lkFragGroup, member->ID, 3}, {lkGroupFrag, g, i % 2 ? jnc->ID : sym->ID}};
        for (const auto& e : ends) {
            TArrowLine* line = b.Line(e[0], e[1], e[2]);
            line->LT = s[0];
            line->LW = s[1];
            line->AT = s[2];
            line->AS = s[3];
            // Lines whose kind number is odd get clNone. The others get an RGB value built from i
            // and the kind, so their colours differ from line to line.
            line->LC = e[0] % 2 ? clNone : RGB(255, i, e[0]);
            // The parity of i + kind decides whether a line has a label. Since i runs from 0 to 5,
            // every kind gets both labelled and unlabelled lines.
            line->TX = (i + e[0]) % 2 ? QStringLiteral("ラベル\"%1\"").arg(i) : QString();
            // OP is set where (i + kind) % 4 == 1, for example i = 0 with kind 1, or i = 2 with
            // kind 3.
            line->OP = (i + e[0]) % 4 == 1;
        }
        ++i;
    }
    // Slot 3 is hidden and framed in green, slot 1 has a wider line, and current group is 3. This
    // makes the group records differ from the defaults that DefaultGroupsAndOptions expects.
    doc.GrpInfs->Slots[3].VS = false;
    doc.GrpInfs->Slots[3].FC = RGB(0, 128, 0);
    doc.GrpInfs->Slots[1].LW = 3;
    doc.GrpInfs->CurGroup = 3;
    doc.DataTitle = QStringLiteral("題名 \"A\"");
    doc.TitlePos = 2;
    doc.ScrWidth = 4000;
    doc.ScrHeight = 3000;
    doc.ScrDivMode = 5;
    doc.ScrDivX = 3;
    doc.ScrDivY = 2;
    doc.ScrDivLw = 2;
    doc.ColBackground = RGB(240, 240, 200);
    // A colour with the high byte set is written in hex as 0xff00000f, as in the HexColor test.
    doc.ColGrpLine = static_cast<TColor>(0xff00000f);
    doc.ColTitle = RGB(255, 0, 0);
    // Font names hold full-width characters and a leading @. Each changed font also clears its
    // FontIsDefault entry: index 1 goes with FontNam and index 4 with FontTit, as paired here.
    doc.FontNam.Name = QStringLiteral("ＭＳ 明朝");
    doc.FontNam.SetSize(12);
    doc.FontNam.Style.Bold = true;
    doc.FontIsDefault[1] = false;
    doc.FontTit.Name = QStringLiteral("@ＭＳ ゴシック");
    doc.FontTit.SetSize(18);
    doc.FontTit.Style.Italic = true;
    doc.FontIsDefault[4] = false;
    doc.LastHPos = 30;
    doc.LastVPos = 45;
}

} // namespace

TEST_F(DocFileTest, EmptyDocumentWritesEverySectionAndGroupRecord)
{
    auto doc = NewDoc();
    // An empty document writes MaxID=-1. [Fragment] and [Connection] are each followed by a blank
    // line only.
    const QString expected = Crlf({QStringLiteral("[General]"), QStringLiteral("MaxID=-1"), QString(),
                                   QStringLiteral("[Fragment]"), QString(), QStringLiteral("[Connection]"), QString()}) +
                             DefaultGroupsAndOptions();
    EXPECT_EQ(doc->BuildFileText(Path(QStringLiteral("a.MTD"))), expected);

    // The second argument false means the file's old time is not kept. The saved bytes are the
    // built text in UTF-8 behind the EF BB BF byte-order mark.
    ASSERT_TRUE(doc->SaveToFile(Path(QStringLiteral("a.MTD")), false));
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("a.MTD"))), QByteArray("\xEF\xBB\xBF") + expected.toUtf8());
}

TEST_F(DocFileTest, FragmentAndLineRecordsInTheirFixedOrder)
{
    // With LinkRelPath on, a link inside the document's folder is written relative to it, so
    // Path("sub/pic.png") comes out as LK=sub/pic.png.
    EnvData->LinkRelPath = true;
    auto doc = NewDoc();
    DocBuilder b(*doc);
    TFragment* f = b.Card(5, 7, {3, 1}, QStringLiteral("a\"b"));
    f->FG = RGB(255, 0, 0);
    f->BG = static_cast<TColor>(0xff00000f);
    f->LK = Path(QStringLiteral("sub/pic.png"));
    f->CT = FromQDateTime(QDateTime(QDate(2023, 4, 5), QTime(9, 7, 3)));
    f->MT = FromQDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 0, 0)));
    f->Kind = 9; // unknown kinds are written as text cards
    // Ends 0 and 4 need not both name fragments. The writer puts FR and TO out as given, even
    // though only fragment 0 exists.
    TArrowLine* plain = b.Line(lkFragFrag, 0, 4);
    TArrowLine* labelled = b.Line(lkGroupFrag, 2, 0);
    // LC is written in decimal (LC=255), unlike fragment colours, which are written as 0x hex.
    labelled->LC = 255;
    labelled->TX = QStringLiteral("x\"y");
    labelled->OP = true;
    b.Line(0, 1, 2); // not a kind of the file: left out
    (void)plain;

    const QString text = doc->BuildFileText(Path(QStringLiteral("doc.MTD")));
    // The fields come in a fixed order: TX, GP, XP, YP, WD, HI, FG, BG, LK, CT, MT. Text quotes
    // are doubled, RGB(255, 0, 0) is written 0x000000ff with red in the low byte, and kind 9 is
    // written >TXT. WD=4 and HI=1 are the card's size as made.
    const QString fragment = Crlf({QStringLiteral("[Fragment]"), QStringLiteral(">TXT"), QStringLiteral("ID=0"),
                                   QStringLiteral("TX=\"a\"\"b\""), QStringLiteral("GP=3,1"), QStringLiteral("XP=5"),
                                   QStringLiteral("YP=7"), QStringLiteral("WD=4"), QStringLiteral("HI=1"),
                                   QStringLiteral("FG=0x000000ff"), QStringLiteral("BG=0xff00000f"),
                                   QStringLiteral("LK=sub/pic.png"), QStringLiteral("CT=2023/04/05 09:07:03"),
                                   QStringLiteral("MT=2024/12/31 23:00:00"), QStringLiteral("<"), QString(), QString()});
    EXPECT_TRUE(text.contains(fragment)) << qPrintable(text.left(600));
    // The plain line has no LC, TX or OP fields. The label's inner quote is kept single, unlike
    // fragment text. The kind-0 line does not appear between the last record and [Group].
    const QString lines = Crlf({QStringLiteral("[Connection]"), QStringLiteral(">FCL"), QStringLiteral("FR=0"),
                                QStringLiteral("TO=4"), QStringLiteral("LT=1"), QStringLiteral("LW=1"), QStringLiteral("AT=1"),
                                QStringLiteral("AS=12"), QStringLiteral("<"), QString(), QStringLiteral(">GFL"),
                                QStringLiteral("FR=2"), QStringLiteral("TO=0"), QStringLiteral("LT=1"), QStringLiteral("LW=1"),
                                QStringLiteral("LC=255"), QStringLiteral("AT=1"), QStringLiteral("AS=12"),
                                QStringLiteral("TX=\"x\"y\""), QStringLiteral("OP=1"), QStringLiteral("<"), QString(), QString(),
                                QStringLiteral("[Group]")});
    EXPECT_TRUE(text.contains(lines)) << qPrintable(text.mid(text.indexOf(QStringLiteral("[Connection]")), 400));
}

TEST_F(DocFileTest, NoValueBreaksItsLine)
{
    auto doc = NewDoc();
    DocBuilder b(*doc);
    // Each value holds CR, LF and record or section markers that would start a new record or key
    // if a break reached the file.
    TFragment* f = b.Card(1, 1, {}, QStringLiteral("a\r\nID=5\r\n>IMG\n<\r[Option]"));
    f->LK = QStringLiteral("/x/y\r\nID=7.txt");
    TArrowLine* line = b.Line(lkFragFrag, 0, 0);
    line->TX = QStringLiteral("l1\r\n>GCL");
    doc->DataTitle = QStringLiteral("t\nCurGroup=9");
    doc->FontFrg.Name = QStringLiteral("F\r\nFontNam=x");
    doc->FontIsDefault[0] = false;
    const QString path = Path(QStringLiteral("h.MTD"));
    ASSERT_TRUE(doc->SaveToFile(path, false));

    auto back = NewDoc();
    // LoadFromFile returns the number of fragments read. Its second argument false loads rather
    // than merges.
    ASSERT_EQ(back->LoadFromFile(path, false), 1);
    const TFragment* g = back->Frags->at(0);
    const QString br = EnvData->CR_String;
    EXPECT_EQ(g->ID, 0);
    EXPECT_EQ(g->Kind, fkText);
    // In fragment text, CR LF, a lone LF and a lone CR each come back as one EnvData->CR_String.
    EXPECT_EQ(g->TX, QStringLiteral("a") + br + QStringLiteral("ID=5") + br + QStringLiteral(">IMG") + br +
                         QStringLiteral("<") + br + QStringLiteral("[Option]"));
    // Links, labels, the title and font names are flattened instead. CR LF becomes two spaces and
    // a lone LF one space, so no injected key takes effect.
    EXPECT_EQ(g->LK, QStringLiteral("/x/y  ID=7.txt"));
    ASSERT_EQ(back->Lines->size(), 1);
    EXPECT_EQ(back->Lines->at(0)->TX, QStringLiteral("l1  >GCL"));
    EXPECT_EQ(back->DataTitle, QStringLiteral("t CurGroup=9"));
    // CurGroup staying 1 and FontIsDefault[1] staying true show that neither the title's tail nor
    // the font name's tail was read as a key of its own.
    EXPECT_EQ(back->GrpInfs->CurGroup, 1);
    EXPECT_EQ(back->FontFrg.Name, QStringLiteral("F  FontNam=x"));
    EXPECT_TRUE(back->FontIsDefault[1]);
}

TEST_F(DocFileTest, RichDocumentSurvivesSaveLoadSaveByteForByte)
{
    auto doc = NewDoc();
    FillRichDocument(*doc);
    const QString first = Path(QStringLiteral("first.MTD"));
    ASSERT_TRUE(doc->SaveToFile(first, false));

    auto back = NewDoc();
    // The count returned equals the number of fragments saved. A fresh load is not Modified and
    // takes the path as FileName.
    ASSERT_EQ(back->LoadFromFile(first, false), doc->Frags->Count());
    EXPECT_FALSE(back->Modified);
    EXPECT_EQ(back->FileName, first);
    EXPECT_EQ(back->Lines->size(), doc->Lines->size());
    for (int i = 0; i < doc->Frags->Count(); ++i) {
        const TFragment* a = doc->Frags->at(i);
        const TFragment* c = back->Frags->at(i);
        EXPECT_EQ(c->TX, a->TX);
        EXPECT_EQ(c->Groups, a->Groups);
        EXPECT_EQ(c->LK, a->LK);
        EXPECT_EQ(c->Kind, a->Kind);
        // Stamps are compared in their written form, which holds whole seconds only.
        EXPECT_EQ(FormatTimeStamp(c->CT), FormatTimeStamp(a->CT));
    }
    const QString second = Path(QStringLiteral("second.MTD"));
    ASSERT_TRUE(back->SaveToFile(second, false));
    // Byte equality of the two saves also covers what the field checks above leave out: lines,
    // groups, options and fonts.
    EXPECT_EQ(ReadBytes(second), ReadBytes(first));
}

TEST_F(DocFileTest, FixtureSavesBackToItsOwnBytes)
{
    EnvData->LinkRelPath = true;
    const QString copy = Path(QStringLiteral("sample.MTD"));
    // The fixture is copied so the load and save happen in the scratch folder. The fixture holds 5
    // fragments, and the output must equal it byte for byte.
    WriteBytes(copy, ReadBytes(FixturePath()));
    auto doc = NewDoc();
    ASSERT_EQ(doc->LoadFromFile(copy, false), 5);
    const QString out = Path(QStringLiteral("out.MTD"));
    ASSERT_TRUE(doc->SaveToFile(out, false));
    EXPECT_EQ(ReadBytes(out), ReadBytes(FixturePath()));
}

TEST_F(DocFileTest, SuccessfulSaveTakesTheNameAndClearsTheFlags)
{
    auto doc = NewDoc();
    doc->Modified = true;
    // A successful save clears ReadOnly as well as Modified and shows no box.
    doc->ReadOnly = true;
    const QString path = Path(QStringLiteral("n.MTD"));
    ASSERT_TRUE(doc->SaveToFile(path, false));
    EXPECT_EQ(doc->FileName, path);
    EXPECT_FALSE(doc->Modified);
    EXPECT_FALSE(doc->ReadOnly);
    EXPECT_TRUE(Boxes.isEmpty());
}

// Every failure keeps the old file, shows the error box and leaves name and flags alone.
TEST_F(DocFileTest, FailedSavesKeepTheOldFile)
{
    // Each case writes these bytes to its target first, so a failed save can be seen to leave them
    // unchanged.
    const QByteArray old = "old content\r\n";
    struct Case {
        const char* name;
        std::function<QString(DocFileTest&)> prepare; // returns the path to save to
        QString reason;                                // as the box gives it
    };
    const Case cases[] = {
        {"parent is a file",
         [&](DocFileTest& t) {
             // A plain file stands where a folder is expected, so the save fails with ENOTDIR.
             t.WriteBytes(t.Path(QStringLiteral("plain")), old);
             return t.Path(QStringLiteral("plain/x.MTD"));
         },
         qt_error_string(ENOTDIR)},
        {"read-only target",
         [&](DocFileTest& t) {
             const QString p = t.Path(QStringLiteral("ro.MTD"));
             t.WriteBytes(p, old);
             // Owner and group may read but no one may write. The expected reason is the
             // application's own read-only text, not a system error string.
             QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
             return p;
         },
         QStringLiteral("読み取り専用のファイルです")},
        {"write fails part-way",
         [&](DocFileTest& t) {
             const QString p = t.Path(QStringLiteral("big.MTD"));
             t.WriteBytes(p, old);
             // Files may not grow beyond 1 KiB: the save's write stops short, as on a full disk.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit lim{};
             getrlimit(RLIMIT_FSIZE, &lim);
             // Only the soft limit is lowered and the hard limit stays, so the loop below can
             // raise the soft limit back to it.
             lim.rlim_cur = 1024;
             setrlimit(RLIMIT_FSIZE, &lim);
             return p;
         },
         qt_error_string(EFBIG)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boxes.clear();
        auto doc = NewDoc();
        doc->Modified = true;
        const QString path = c.prepare(*this);
        const bool saved = doc->SaveToFile(path, false);
        // The limit is lifted right after the save: before any assertion can return early, and
        // before the next case writes its files.
        rlimit lim{};
        getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_FSIZE, &lim);

        EXPECT_FALSE(saved);
        // A failed save leaves FileName empty and Modified still set.
        EXPECT_TRUE(doc->FileName.isEmpty());
        EXPECT_TRUE(doc->Modified);
        ASSERT_EQ(Boxes.size(), 1);
        // The box's own line, then the file and the reason.
        const QStringList box = Boxes[0].split(u'\n');
        ASSERT_EQ(box.size(), 2) << Boxes[0].toStdString();
        EXPECT_EQ(box[0], QStringLiteral("エラー| [%1] の保存に失敗しました").arg(QFileInfo(path).fileName()));
        // The texts are compared as std::string so gtest prints both in full on a mismatch.
        EXPECT_EQ(box[1].toStdString(), WriteFailureText(path, c.reason).toStdString());
        // In the first case the target cannot exist as a file, so only the other cases check the
        // old bytes.
        if (QFileInfo(path).isFile()) {
            EXPECT_EQ(ReadBytes(path), old);
        }
        // A name containing .MTD. would be a temporary file left from the save. Hidden files are
        // listed too.
        EXPECT_EQ(QDir(Dir->path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".MTD.")).size(), 0)
            << "temporary file left behind";
    }
}

TEST_F(DocFileTest, SaveThroughALinkReplacesTheTargetAndKeepsTheLink)
{
    const QString target = Path(QStringLiteral("real.MTD"));
    const QString link = Path(QStringLiteral("link.MTD"));
    WriteBytes(target, "old");
    // The target is owner read-write and readable by others but not by the group. Keeping exactly
    // these bits can therefore be told apart from a default mask.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ASSERT_TRUE(QFile::link(target, link));
    auto doc = NewDoc();
    // The save goes to the link's path. The link stays a link, and the new bytes land in its
    // target.
    ASSERT_TRUE(doc->SaveToFile(link, false));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(ReadBytes(target).startsWith("\xEF\xBB\xBF[General]"));
    const QFileDevice::Permissions kept = QFileInfo(target).permissions();
    EXPECT_TRUE(kept.testFlag(QFileDevice::ReadOther));
    EXPECT_FALSE(kept.testFlag(QFileDevice::ReadGroup));
}

TEST_F(DocFileTest, KeepDateRestoresTheOldTimeAtTwoSeconds)
{
    const QString path = Path(QStringLiteral("d.MTD"));
    WriteBytes(path, "old");
    // The old time is half a second past 07:08:09. It comes back as 07:08:08, an even second,
    // since the kept time is held in two-second steps.
    const QDateTime old(QDate(2020, 5, 6), QTime(7, 8, 9, 500));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    auto doc = NewDoc();
    // true asks for the file's old modification time to be kept.
    ASSERT_TRUE(doc->SaveToFile(path, true));
    EXPECT_EQ(QFileInfo(path).lastModified(), QDateTime(QDate(2020, 5, 6), QTime(7, 8, 8)));

    // The file system's clock may trail this one by a tick, never by a second; how long the saves
    // take does not matter.
    const QDateTime beforeSaving = QDateTime::currentDateTime().addSecs(-1);
    // Without keep-date the file takes the time of the save itself.
    ASSERT_TRUE(doc->SaveToFile(path, false));
    EXPECT_GE(QFileInfo(path).lastModified(), beforeSaving);

    // With keep-date, a file that did not exist before has no old time, so it gets the current
    // one.
    const QString fresh = Path(QStringLiteral("fresh.MTD"));
    ASSERT_TRUE(doc->SaveToFile(fresh, true));
    EXPECT_GE(QFileInfo(fresh).lastModified(), beforeSaving);
}

// A save encodes and writes its text a piece at a time; the bytes are those of the whole text
// encoded at once, wherever a piece ends: inside a surrogate pair, next to a lone surrogate,
// inside a value longer than a piece.
TEST_F(DocFileTest, SavedInPiecesTheBytesAreThoseOfTheWholeText)
{
    auto doc = NewDoc();
    DocBuilder b(*doc);
    // A lone high surrogate and a lone low surrogate sit with an x between them, next to a real
    // surrogate pair (the emoji).
    const QString mixed = QStringLiteral(u"ab課😀c題\"") + QChar(0xD800) + QStringLiteral("x") + QChar(0xDC00);
    for (int i = 0; i < 300; ++i) {
        // Text lengths vary with i % 7 and i % 5, so piece ends fall at many offsets within the
        // repeated pattern.
        TFragment* card = b.Card(i * 3, i * 5, {1}, mixed.repeated(1 + i % 7) + QString(i % 5, u'z'));
        // The link cuts mixed at i % mixed.size(). Some cuts fall between the two halves of the
        // emoji's surrogate pair.
        card->LK = QStringLiteral(u"/書類/") + mixed.left(i % mixed.size()) + QStringLiteral(".txt");
    }
    b.Card(0, 0, {}, QStringLiteral(u"長い\r\n行").repeated(20000)); // far longer than a piece
    TArrowLine* line = b.Line(lkFragFrag, 0, 1);
    line->TX = QStringLiteral(u"ラベル\n😀").repeated(9000);
    doc->DataTitle = mixed;

    const QString path = Path(QStringLiteral("pieces.MTD"));
    // The expected bytes come from encoding the whole built text in one go. EncodeUtf8WithBom is
    // the reference for how lone surrogates come out.
    const QByteArray whole = EncodeUtf8WithBom(doc->BuildFileText(path));
    // The file is more than four pieces of the default size, so even the largest piece size splits
    // it several times.
    ASSERT_GT(whole.size(), 4 * TFragSet::SavePieceChars);
    // The third SaveToFile argument overrides the piece size in characters. Sizes 16 and 17 shift
    // every boundary by one character, so some ends fall inside pairs and some beside them.
    for (const qsizetype pieceChars : {qsizetype(16), qsizetype(17), qsizetype(1000), TFragSet::SavePieceChars}) {
        SCOPED_TRACE(pieceChars);
        ASSERT_TRUE(doc->SaveToFile(path, false, pieceChars));
        EXPECT_EQ(ReadBytes(path), whole);
    }
}
