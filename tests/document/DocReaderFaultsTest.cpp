// The reader against files that are no document, IDs at the top of their range and geometry at
// the ends of the 32-bit range.
#include "DocFileTestUtil.h"
#include "PaintTestEnv.h"

#include "DocFormat.h"
#include "Errors.h"
#include "Grpinfs.h"
#include "SheetWindow.h"
#include "TCanvas.h"

#include <QImage>
#include <climits>

namespace {

// A text card record.
QStringList Card(int id, int x, int y, const QString& groups = QStringLiteral("0"))
{
    // GP defaults to group 0. Each card gets text c<id> and a 4 by 1 size, and a blank line ends
    // the record.
    return {QStringLiteral(">TXT"), QStringLiteral("ID=%1").arg(id), QStringLiteral("TX=\"c%1\"").arg(id),
            QStringLiteral("GP=") + groups, QStringLiteral("XP=%1").arg(x), QStringLiteral("YP=%1").arg(y),
            QStringLiteral("WD=4"), QStringLiteral("HI=1"), QStringLiteral("<"), QString()};
}

TEST_F(DocFileTest, FileWithoutAnyDocumentSectionIsRefusedBeforeAnythingChanges)
{
    struct Case {
        const char* Name;
        QByteArray Bytes;
    };
    // None of these holds a known section in brackets. A known key without its section, or a
    // header that only begins like [Fragment], does not count.
    const Case refused[] = {
        {"text", "shopping list\r\nmilk\r\n"},
        {"binary", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0", 20)},
        {"blanks", " \t \r\n"},
        {"other ini", "\xEF\xBB\xBF[Settings]\r\nMaxID=3\r\n[Fragmentation]\r\n"},
        {"header without brackets", "General\r\nFragment\r\n"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.Name);
        const QString path = Path(QStringLiteral("x.MTD"));
        WriteBytes(path, c.Bytes);
        // Both a plain load and a merge must refuse the file.
        for (bool merge : {false, true}) {
            auto doc = NewDoc();
            // The document starts with a card, a screen width and a position, so any partial load
            // would show in the checks below.
            DocBuilder(*doc).Card(10, 10, {}, QStringLiteral("mine"));
            doc->ScrWidth = 1234;
            doc->LastHPos = 7;
            doc->Modified = false;
            try {
                doc->LoadFromFile(path, merge);
                ADD_FAILURE() << "not refused";
            } catch (const EMindtesError& e) {
                // The message names the full path and ends in a newline.
                EXPECT_EQ(e.Message(), QStringLiteral("[%1]は断片ファイルではありません\n").arg(path));
            }
            EXPECT_TRUE(doc->FileName.isEmpty());
            EXPECT_EQ(doc->Frags->Count(), 1);
            EXPECT_EQ(doc->ScrWidth, 1234);
            EXPECT_EQ(doc->LastHPos, 7);
            EXPECT_FALSE(doc->Modified);
        }
        // The refused file is left as it was.
        EXPECT_EQ(ReadBytes(path), c.Bytes);
    }

    // Empty files, blank lines and a lone byte-order mark are empty documents; one known section
    // among unknown lines is enough, with any letter case.
    const QByteArray accepted[] = {QByteArray(), "\r\n\n\r", "\xEF\xBB\xBF", "junk\r\n[option]\r\nTitlePos=3\r\n"};
    for (const QByteArray& bytes : accepted) {
        const QString path = Path(QStringLiteral("ok.MTD"));
        WriteBytes(path, bytes);
        auto doc = NewDoc();
        // Each accepted file loads without an exception and becomes the document's FileName.
        EXPECT_NO_THROW(doc->LoadFromFile(path, false));
        EXPECT_EQ(doc->FileName, path);
    }
}

TEST_F(DocFileTest, IdsAtTheTopOfTheRangeNeverWrap)
{
    // Fragments 0, 1 and 3; a line from 3 to 0 and one whose end 2 names no fragment.
    QStringList l{QStringLiteral("[General]"), QStringLiteral("MaxID=2147483647"), QString(), QStringLiteral("[Fragment]")};
    // The cards are listed as 0, 3, 1. The reload below shows that file order is kept, not sorted.
    l << Card(0, 10, 10) << Card(3, 100, 10) << Card(1, 200, 10);
    l << QStringLiteral("[Connection]") << QStringLiteral(">FCL") << QStringLiteral("FR=3") << QStringLiteral("TO=0")
      << QStringLiteral("<") << QStringLiteral(">FCL") << QStringLiteral("FR=1") << QStringLiteral("TO=2")
      << QStringLiteral("<");
    auto doc = NewDoc();
    doc->LoadFromText(Crlf(l), Path(QStringLiteral("top.MTD")), false);
    // MaxID is taken as written, even at INT_MAX.
    ASSERT_EQ(doc->MaxID, INT_MAX);

    // New fragments take the free IDs from the bottom, past those that lines still name.
    EXPECT_EQ(doc->NewFragment(true)->ID, 4);
    EXPECT_EQ(doc->NewFragment(true)->ID, 5);
    EXPECT_EQ(doc->MaxID, INT_MAX);

    const QString path = Path(QStringLiteral("top.MTD"));
    ASSERT_TRUE(doc->SaveToFile(path, false));
    auto back = NewDoc();
    ASSERT_EQ(back->LoadFromFile(path, false), 5);
    QList<int> ids;
    for (const TFragment* f : std::as_const(*back->Frags)) ids << f->ID;
    // Reloaded fragments keep the file's order, with the new ones last.
    EXPECT_EQ(ids, (QList<int>{0, 3, 1, 4, 5}));
    // Both lines survive the save, including the one whose end 2 names no fragment.
    ASSERT_EQ(back->Lines->size(), 2);
    EXPECT_EQ(back->Lines->at(0)->FR, 3);
    EXPECT_EQ(back->Lines->at(0)->TO, 0);

    // A file whose fragments lack IDs, with MaxID at the top; and one with MaxID below -1.
    QStringList noIds{QStringLiteral("[General]"), QStringLiteral("MaxID=2147483647"), QStringLiteral("[Fragment]"),
                      QStringLiteral(">TXT"), QStringLiteral(">TXT"), QStringLiteral("ID=0")};
    auto top = NewDoc();
    top->LoadFromText(Crlf(noIds), Path(QStringLiteral("n.MTD")), false);
    // The record without an ID gets 1, the lowest free ID, rather than one past MaxID.
    EXPECT_EQ(top->Frags->at(0)->ID, 1);
    EXPECT_EQ(top->Frags->at(1)->ID, 0);
    auto low = NewDoc();
    low->LoadFromText(Crlf({QStringLiteral("[General]"), QStringLiteral("MaxID=-7")}), Path(QStringLiteral("l.MTD")), false);
    // A MaxID below -1 still gives the first new fragment ID 0.
    EXPECT_EQ(low->NewFragment(true)->ID, 0);
}

// Values at both ends of the 32-bit range, read and then drawn on a window, in print and as an
// image: nothing overflows (the sanitizer build stops at the first overflow).
class GeometryLimits : public PaintTest {};

TEST_F(GeometryLimits, ExtremeValuesAreHeldToWhatDrawingTakes)
{
    QStringList l{QStringLiteral("[General]"), QStringLiteral("MaxID=3"), QString(), QStringLiteral("[Fragment]")};
    // Cards 1 and 2 sit at opposite corners of the 32-bit range.
    l << Card(0, 20, 20, QStringLiteral("1")) << Card(1, 2147483647, -2147483648, QStringLiteral("1"))
      << Card(2, -2147483648, 2147483647, QStringLiteral("2")) << Card(3, 120, 60, QStringLiteral("2"));
    l << QStringLiteral("[Connection]");
    const struct {
        const char* Tag;
        int From, To;
        const char* Size;
    } lines[] = {{"FCL", 0, 3, "2147483647"}, {"FCL", 3, 1, "-2147483648"}, {"GCL", 1, 2, "2147483647"},
                 {"FGL", 0, 2, "-2147483648"}};
    // The arrow sizes alternate between INT_MAX and INT_MIN across the lines. The lines join the
    // near and far cards by fragment and by group.
    for (const auto& line : lines)
        l << QStringLiteral(">") + QLatin1String(line.Tag) << QStringLiteral("FR=%1").arg(line.From)
          << QStringLiteral("TO=%1").arg(line.To) << QStringLiteral("LT=2") << QStringLiteral("AT=0")
          << QStringLiteral("AS=") + QLatin1String(line.Size) << QStringLiteral("TX=\"label\"") << QStringLiteral("<");
    // Frame widths are set to INT_MAX for group 1 and INT_MIN for group 2.
    l << QStringLiteral("[Group]") << QStringLiteral(">GRP") << QStringLiteral("ID=1") << QStringLiteral("LW=2147483647")
      << QStringLiteral("<") << QStringLiteral(">GRP") << QStringLiteral("ID=2") << QStringLiteral("LW=-2147483648")
      << QStringLiteral("<");
    l << QStringLiteral("[Option]") << QStringLiteral("ScrWidth=2147483647") << QStringLiteral("ScrHeight=-2147483648")
      << QStringLiteral("ScrDivMode=PXN") << QStringLiteral("ScrDivX=2147483647") << QStringLiteral("ScrDivY=-2147483648")
      << QStringLiteral("ScrDivLw=2147483647") << QStringLiteral("TitlePos=5") << QStringLiteral("DataTitle=\"T\"")
      << QStringLiteral("LastHPos=2147483647") << QStringLiteral("LastVPos=-2147483648");
    doc->LoadFromText(Crlf(l), QStringLiteral("/tmp/limits.MTD"), false);

    using namespace DocFormat;
    // Coordinates are clamped to ±MaxDocCoord and keep their sign. Arrow size, frame width and
    // screen height are clamped too, with negative values becoming 0.
    EXPECT_EQ(doc->Frags->at(1)->Rect.Left, MaxDocCoord);
    EXPECT_EQ(doc->Frags->at(1)->Rect.Top, -MaxDocCoord);
    EXPECT_EQ(doc->Frags->at(2)->Rect.Left, -MaxDocCoord);
    ASSERT_EQ(doc->Lines->size(), 4);
    EXPECT_EQ(doc->Lines->at(0)->AS, MaxArrowSize);
    EXPECT_EQ(doc->Lines->at(1)->AS, 0);
    EXPECT_EQ(doc->GrpInfs->Slots[1].LW, MaxFrameWidth);
    EXPECT_EQ(doc->GrpInfs->Slots[2].LW, 0);
    EXPECT_EQ(doc->ScrWidth, MaxDocCoord);
    EXPECT_EQ(doc->ScrHeight, 0);
    EXPECT_EQ(doc->ScrDivLw, MaxDivLineWidth);

    doc->Refresh(false);
    // The window is refreshed at horizontal scroll 0 and at MaxDocCoord, the two ends where the
    // far cards lie.
    for (int x : {0, MaxDocCoord}) {
        window->HorzScrollBar.SetPosition(x);
        doc->Refresh(false);
    }
    QImage image(300, 200, QImage::Format_RGB32);
    TCanvas canvas(&image, TCanvasTarget::Image);
    // Split lines are drawn onto a 300×200 image at scale 3.5 using the clamped screen size.
    doc->DrawDivLines(&canvas, doc->ScrWidth, doc->ScrHeight, 3.5);
    const QString text = doc->BuildFileText(QStringLiteral("/tmp/limits.MTD"));
    // The saved text carries the clamped arrow size, not the INT_MAX that was read.
    EXPECT_TRUE(text.contains(QStringLiteral("AS=%1").arg(MaxArrowSize)));
}

} // namespace
