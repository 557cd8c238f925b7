#include "Fragset.h"

#include "DocFileIO.h"
#include "DocFormat.h"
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

// Builds the lines of a document file; every line ends with CR LF.
class TDocWriter {
public:
    explicit TDocWriter(qsizetype reserve) { Text.reserve(reserve); }

    QString Text;

    void Line(QStringView line)
    {
        Text += line;
        Text += LineBreak;
    }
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
        Text += RecordEndLine;
        Text += LineBreak;
        Text += LineBreak;
    }
    void Key(QStringView key, QStringView value)
    {
        Text += key;
        Text += u'=';
        Text += value;
        Text += LineBreak;
    }
    void Key(QStringView key, int value) { Key(key, QString::number(value)); }
    void Hex(QStringView key, TColor value) { Key(key, HexColor(value)); }
};

// Date-times repeat a lot (cards made together); formatting is the costly part of a save.
class TStampCache {
public:
    const QString& Format(TDateTime value)
    {
        if (!mValid || value != mValue) {
            mValue = value;
            mText = FormatTimeStamp(value);
            mValid = true;
        }
        return mText;
    }

private:
    bool mValid = false;
    TDateTime mValue = 0;
    QString mText;
};

} // namespace

QString TFragSet::BuildFileText(const QString& path)
{
    TDocWriter w(static_cast<qsizetype>(Frags->size()) * 200 + static_cast<qsizetype>(Lines->size()) * 60 + 8192);

    w.Section(SecGeneral);
    w.Key(KeyMaxID, MaxID);
    w.Empty();

    w.Section(SecFragment);
    const bool relative = EnvData->LinkRelPath;
    TStampCache created, modified;
    for (const TFragment* frag : std::as_const(*Frags)) {
        if (!frag) continue;
        w.Record(FragmentTag(frag->Kind));
        w.Key(KeyID, frag->ID);
        w.Key(KeyText, QuoteFragmentText(frag->TX, EnvData->CR_String));
        w.Key(KeyGroups, FormatGroupList(frag->Groups));
        w.Key(KeyLeft, frag->Rect.Left);
        w.Key(KeyTop, frag->Rect.Top);
        w.Key(KeyWidth, frag->WD);
        w.Key(KeyHeight, frag->HI);
        w.Hex(KeyForeground, frag->FG);
        w.Hex(KeyBackground, frag->BG);
        w.Key(KeyLink, OneLine(relative && !frag->LK.isEmpty() ? RelativeLinkPath(frag->LK, path) : frag->LK));
        w.Key(KeyCreated, created.Format(frag->CT));
        w.Key(KeyModified, modified.Format(frag->MT));
        w.EndRecord();
    }
    w.Empty();

    w.Section(SecConnection);
    for (const TArrowLine* line : std::as_const(*Lines)) {
        if (!line || LineTag(line->Kind).isEmpty()) continue;
        w.Record(LineTag(line->Kind));
        w.Key(KeyFrom, line->FR);
        w.Key(KeyTo, line->TO);
        w.Key(KeyLineType, line->LT);
        w.Key(KeyLineWidth, line->LW);
        if (line->LC != clNone) w.Key(KeyLineColor, line->LC); // decimal, unlike every other colour
        w.Key(KeyArrowType, line->AT);
        w.Key(KeyArrowSize, line->AS);
        if (!line->TX.isEmpty()) w.Key(KeyLabel, QuoteLabel(line->TX));
        if (line->OP) w.Key(KeyOpposite, 1);
        w.EndRecord();
    }
    w.Empty();

    w.Section(SecGroup);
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
    w.Key(KeyDataTitle, QuoteLabel(DataTitle));
    w.Key(KeyTitlePos, TitlePos);
    w.Key(KeyScrWidth, ScrWidth);
    w.Key(KeyScrHeight, ScrHeight);
    w.Key(KeyScrDivMode, DivModeName(ScrDivMode));
    w.Key(KeyScrDivX, ScrDivX);
    w.Key(KeyScrDivY, ScrDivY);
    w.Key(KeyScrDivLw, ScrDivLw);
    const std::array<TColor, 7> colors{ColBackground, ColDivLine, ColGrpFrame, ColGrpLine, ColFrgLine, ColLinLbl, ColTitle};
    for (size_t i = 0; i < colors.size(); ++i) w.Hex(ColorKeys[i], colors[i]);
    const std::array<const TFont*, 5> fonts{&FontFrg, &FontNam, &FontSym, &FontLbl, &FontTit};
    for (size_t i = 0; i < fonts.size(); ++i)
        if (!FontIsDefault[i]) w.Key(FontKeys[i], FontSpec(*fonts[i]));
    if (Owner) {
        LastHPos = Owner->HorzScrollBar.Position();
        LastVPos = Owner->VertScrollBar.Position();
    }
    w.Key(KeyLastHPos, LastHPos);
    w.Key(KeyLastVPos, LastVPos);
    w.Key(KeyCurGroup, GrpInfs->CurGroup);
    return std::move(w.Text);
}

bool TFragSet::SaveToFile(const QString& path, bool keepDate)
{
    const QByteArray bytes = EncodeUtf8WithBom(BuildFileText(path));
    QString error;
    if (!WriteFileSafely(path, bytes, keepDate, error)) {
        ErrorBox(QStringLiteral(" [%1] の保存に失敗しました").arg(QFileInfo(path).fileName()), QStringLiteral("エラー"));
        return false;
    }
    FileName = path;
    Modified = false;
    ReadOnly = false;
    return true;
}
