/*
 * Writes the document as a sectioned text file: general, fragments, connections, groups and
 * options, with one record per item. TDocWriter appends sections, records and key lines to a
 * TTextBuilder. BuildFileText collects the whole text in one buffer sized by ExpectedLength.
 * SaveToFile instead streams pieces through a UTF-8 encoder into an atomic file write. Both share
 * WriteFileText, which also copies the window's scroll positions into LastHPos and LastVPos.
 */
#include "Fragset.h"

#include "DocFileIO.h"
#include "DocFormat.h"
#include "DocStyle.h"
#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Grpinfs.h"
#include "MessageBoxes.h"
#include "SheetWindow.h"
#include "Userfunc_link.h"
#include "arwline.h"

#include "CodePage.h"

#include <QFileInfo>

using namespace DocFormat;

namespace {

// Builds the lines of a document file into one buffer; every line ends with CR LF. Values are
// appended in place, never built as strings of their own: a save writes every fragment.
class TDocWriter {
public:
    explicit TDocWriter(TTextBuilder& text) : Text(text) {}

    // This is a reference that the writer does not own, so the builder must outlive the writer.
    TTextBuilder& Text;

    void Empty() { Text += LineBreak; }
    void Section(QStringView name)
    {
        Text += u'[';
        Text += name;
        Text += u']';
        Text += LineBreak;
    }
    void Record(QStringView tag)
    {
        Text += RecordStart;
        Text += tag;
        Text += LineBreak;
    }
    void EndRecord()
    {
        // Each record closes with its end line followed by one blank line.
        Text += RecordEndLine;
        Text += LineBreak;
        Text += LineBreak;
    }
    /** Starts a key line; the caller appends the value to Text, then calls End. */
    TTextBuilder& Begin(QStringView key)
    {
        Text += key;
        Text += u'=';
        return Text;
    }
    void End() { Text += LineBreak; }
    void Key(QStringView key, QStringView value)
    {
        Begin(key) += value;
        End();
    }
    void Key(QStringView key, qint64 value)
    {
        AppendNumber(Begin(key), value);
        End();
    }
    void Hex(QStringView key, TColor value)
    {
        AppendHexColor(Begin(key), value);
        End();
    }
    void Stamp(QStringView key, TDateTime value)
    {
        AppendTimeStamp(Begin(key), value);
        End();
    }
};

// About the length of the file: the texts plus the fixed part of each record.
qsizetype ExpectedLength(const TFragList& frags, const TArrowList& lines)
{
    // For example, 10 fragments holding 50 characters of text each and no links, plus 5 unlabelled
    // lines, give 8192 + 400 + 2500 = 11092.
    qsizetype length = 8192 + lines.size() * 80;
    for (const TFragment* frag : frags)
        if (frag) length += 200 + frag->TX.size() + frag->LK.size();
    for (const TArrowLine* line : lines)
        if (line) length += line->TX.size();
    return length;
}

} // namespace

QString TFragSet::BuildFileText(const QString& path)
{
    // The estimate is handed to the builder's constructor before any text is written.
    TTextBuilder text(ExpectedLength(*Frags, *Lines));
    WriteFileText(text, path);
    return text.Take();
}

void TFragSet::WriteFileText(TTextBuilder& out, const QString& path)
{
    TDocWriter w(out);

    w.Section(SecGeneral);
    w.Key(KeyMaxID, MaxID);
    w.Empty();

    w.Section(SecFragment);
    const bool relative = EnvData->LinkRelPath;
    const QString& breakText = EnvData->CR_String;
    for (const TFragment* frag : std::as_const(*Frags)) {
        // Null entries are skipped and leave no record.
        if (!frag) continue;
        w.Record(FragmentTag(frag->Kind));
        w.Key(KeyID, frag->ID);
        AppendQuotedFragmentText(w.Begin(KeyText), frag->TX, breakText);
        w.End();
        AppendGroupList(w.Begin(KeyGroups), frag->Groups);
        w.End();
        w.Key(KeyLeft, frag->Rect.Left);
        w.Key(KeyTop, frag->Rect.Top);
        w.Key(KeyWidth, frag->WD);
        w.Key(KeyHeight, frag->HI);
        w.Hex(KeyForeground, frag->FG);
        w.Hex(KeyBackground, frag->BG);
        // A link is made relative to the file being saved only when LinkRelPath is on and the link
        // is not empty.
        AppendOneLine(w.Begin(KeyLink), relative && !frag->LK.isEmpty() ? RelativeLinkPath(frag->LK, path) : frag->LK);
        w.End();
        w.Stamp(KeyCreated, frag->CT);
        w.Stamp(KeyModified, frag->MT);
        w.EndRecord();
    }
    w.Empty();

    w.Section(SecConnection);
    for (const TArrowLine* line : std::as_const(*Lines)) {
        // A line whose kind has no tag is not written at all.
        if (!line || LineTag(line->Kind).isEmpty()) continue;
        w.Record(LineTag(line->Kind));
        w.Key(KeyFrom, line->FR);
        w.Key(KeyTo, line->TO);
        w.Key(KeyLineType, line->LT);
        w.Key(KeyLineWidth, line->LW);
        // No colour key is written when the line has no colour of its own.
        if (line->LC != clNone) w.Key(KeyLineColor, line->LC); // decimal, unlike every other colour
        w.Key(KeyArrowType, line->AT);
        w.Key(KeyArrowSize, line->AS);
        if (!line->TX.isEmpty()) {
            AppendQuotedLabel(w.Begin(KeyLabel), line->TX);
            w.End();
        }
        // The opposite flag is written only when set; a missing key stands for off.
        if (line->OP) w.Key(KeyOpposite, 1);
        w.EndRecord();
    }
    w.Empty();

    w.Section(SecGroup);
    // All GroupSlotCount slots are written, slot 0 and unused groups included.
    for (int g = 0; g < GroupSlotCount; ++g) {
        const TGrpInf& slot = GrpInfs->Slots[static_cast<size_t>(g)];
        w.Record(TagGroup);
        w.Key(KeyGroupID, g);
        w.Key(KeyShown, slot.VS ? 1 : 0);
        w.Hex(KeyFrameColor, slot.FC);
        w.Key(KeyFrameWidth, slot.LW);
        w.EndRecord();
    }
    w.Empty();

    w.Section(SecOption);
    AppendQuotedLabel(w.Begin(KeyDataTitle), DataTitle);
    w.End();
    w.Key(KeyTitlePos, TitlePos);
    w.Key(KeyScrWidth, ScrWidth);
    w.Key(KeyScrHeight, ScrHeight);
    w.Key(KeyScrDivMode, DivModeName(ScrDivMode));
    w.Key(KeyScrDivX, ScrDivX);
    w.Key(KeyScrDivY, ScrDivY);
    w.Key(KeyScrDivLw, ScrDivLw);
    // Each colour is read through the member pointer in the DocColors table.
    for (const TDocColorEntry& c : DocColors) w.Hex(c.Key, this->*c.Member);
    for (size_t i = 0; i < DocFonts.size(); ++i)
        if (!FontIsDefault[i]) w.Key(DocFonts[i].Key, FontSpec(this->*DocFonts[i].Member));
    if (Owner) {
        // Saving updates the stored scroll positions as a side effect.
        LastHPos = Owner->HorzScrollBar.Position();
        LastVPos = Owner->VertScrollBar.Position();
    }
    w.Key(KeyLastHPos, LastHPos);
    w.Key(KeyLastVPos, LastVPos);
    w.Key(KeyCurGroup, GrpInfs->CurGroup);
}

bool TFragSet::SaveToFile(const QString& path, bool keepDate, qsizetype pieceChars)
{
    // Each piece of the text is encoded and written as soon as it is made: the whole text never
    // lies in memory, neither as characters nor as bytes.
    const auto content = [&](TAtomicFileOut& out) {
        // Encoding an empty string yields only the byte-order mark, which is written before any
        // text.
        bool written = out.Write(EncodeUtf8WithBom(QString())); // the mark alone
        // Once a write fails, written stays false and the short-circuit skips every later write.
        TTextBuilder text(pieceChars, [&](QStringView piece) { written = written && out.Write(piece.toUtf8()); });
        WriteFileText(text, path);
        // Finish passes the last, partly filled piece to the callback.
        text.Finish();
        return written;
    };
    QString error;
    // On failure the user is shown the file name and reason, and FileName and the flags stay as
    // they were.
    if (!WriteFileSafely(path, content, keepDate, error)) {
        ErrorBox(WithReason(QStringLiteral(" [%1] の保存に失敗しました").arg(QFileInfo(path).fileName()), error),
                 QStringLiteral("エラー"));
        return false;
    }
    // The file name and flags are updated only after the write succeeds.
    FileName = path;
    Modified = false;
    ReadOnly = false;
    return true;
}
