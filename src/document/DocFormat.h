#pragma once

// The document file format (.MTD): names of sections, keys and record tags, and the pieces of
// format logic that the reader and the writer share. Everything here works on strings only.
//
// Layout: UTF-8 with byte-order mark, CR LF line ends. Sections [General], [Fragment],
// [Connection], [Group], [Option]; records open with ">TAG" and close with "<"; key lines are
// "KEY=value" with nothing trimmed. Keys of the first four sections and the tags are matched
// exactly; section names and [Option] keys ignore ASCII case.

#include "Envdata.h"
#include "FragIds.h"
#include "Fragment.h"
#include "TColor.h"
#include "TextBuilder.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <array>

class TFont;

namespace DocFormat {

// Sections, in file order.
inline constexpr QStringView SecGeneral = u"General";
inline constexpr QStringView SecFragment = u"Fragment";
inline constexpr QStringView SecConnection = u"Connection";
inline constexpr QStringView SecGroup = u"Group";
inline constexpr QStringView SecOption = u"Option";

/** Section numbers of the reader: 0 none or skipped. */
enum TSection { secNone = 0, secGeneral = 1, secFragment = 2, secConnection = 3, secGroup = 4, secOption = 5 };

// Geometry read from a file is held to ranges that drawing can take in 32-bit arithmetic, where
// margins, zoom, scroll positions and pen widths are added to it.
inline constexpr int MaxDocCoord = MaxSheetCoord; // |XP|, |YP|; ScrWidth, ScrHeight
inline constexpr int MaxArrowSize = 1000;      // AS of a relation line (the tools give 8, 12, 16)
inline constexpr int MaxFrameWidth = 100;      // LW of a group frame (the popup gives 0..10)
inline constexpr int MaxDivLineWidth = 100;    // ScrDivLw (the dialog gives 1..9)

inline constexpr QChar RecordStart = u'>';
inline constexpr QChar RecordEnd = u'<';
inline constexpr QStringView RecordEndLine = u"<";
inline constexpr QStringView LineBreak = u"\r\n";

// [General]
inline constexpr QStringView KeyMaxID = u"MaxID";

// [Fragment] record tags by kind (index = kind; 0 and unknown kinds are text cards).
inline constexpr QStringView TagText = u"TXT";
inline constexpr QStringView TagPlate = u"PLT";
inline constexpr QStringView TagSymbol = u"SYM";
inline constexpr QStringView TagImage = u"IMG";
inline constexpr QStringView TagJunction = u"JNC";
// [Fragment] keys, in file order.
inline constexpr QStringView KeyID = u"ID";
inline constexpr QStringView KeyText = u"TX";
inline constexpr QStringView KeyGroups = u"GP";
inline constexpr QStringView KeyLeft = u"XP";
inline constexpr QStringView KeyTop = u"YP";
inline constexpr QStringView KeyWidth = u"WD";
inline constexpr QStringView KeyHeight = u"HI";
inline constexpr QStringView KeyForeground = u"FG";
inline constexpr QStringView KeyBackground = u"BG";
inline constexpr QStringView KeyLink = u"LK";
inline constexpr QStringView KeyCreated = u"CT";
inline constexpr QStringView KeyModified = u"MT";

// [Connection] record tags (kinds 1..4) and keys, in file order.
inline constexpr QStringView TagGroupGroup = u"GCL";
inline constexpr QStringView TagFragFrag = u"FCL";
inline constexpr QStringView TagFragGroup = u"FGL";
inline constexpr QStringView TagGroupFrag = u"GFL";
inline constexpr QStringView KeyFrom = u"FR";
inline constexpr QStringView KeyTo = u"TO";
inline constexpr QStringView KeyLineType = u"LT";
inline constexpr QStringView KeyLineWidth = u"LW";
inline constexpr QStringView KeyLineColor = u"LC";
inline constexpr QStringView KeyArrowType = u"AT";
inline constexpr QStringView KeyArrowSize = u"AS";
inline constexpr QStringView KeyLabel = u"TX";
inline constexpr QStringView KeyOpposite = u"OP";

// [Group]: one record per slot 0..100.
inline constexpr QStringView TagGroup = u"GRP";
inline constexpr QStringView KeyGroupID = u"ID";
inline constexpr QStringView KeyShown = u"VS";
inline constexpr QStringView KeyFrameColor = u"FC";
inline constexpr QStringView KeyFrameWidth = u"LW";

// [Option], in file order.
inline constexpr QStringView KeyDataTitle = u"DataTitle";
inline constexpr QStringView KeyTitlePos = u"TitlePos";
inline constexpr QStringView KeyScrWidth = u"ScrWidth";
inline constexpr QStringView KeyScrHeight = u"ScrHeight";
inline constexpr QStringView KeyScrDivMode = u"ScrDivMode";
inline constexpr QStringView KeyScrDivX = u"ScrDivX";
inline constexpr QStringView KeyScrDivY = u"ScrDivY";
inline constexpr QStringView KeyScrDivLw = u"ScrDivLw";
/** Option keys starting with this (any case) carry a colour. */
inline constexpr QStringView ColorKeyPrefix = u"Col";
inline constexpr std::array<QStringView, 7> ColorKeys{u"ColBackground", u"ColDivLine", u"ColGrpFrame",
                                                      u"ColGrpLine",    u"ColFrgLine", u"ColLinLbl",
                                                      u"ColTitle"};
/** Document fonts in file order: text cards, name plates, symbols, line labels, title. */
inline constexpr std::array<QStringView, 5> FontKeys{u"FontFrg", u"FontNam", u"FontSym", u"FontLbl", u"FontTit"};
inline constexpr QStringView KeyLastHPos = u"LastHPos";
inline constexpr QStringView KeyLastVPos = u"LastVPos";
inline constexpr QStringView KeyCurGroup = u"CurGroup";

/** Division pattern names by ScrDivMode (0..6). */
inline constexpr std::array<QStringView, 7> DivModeNames{u"NON", u"DVN", u"PXN", u"TRH", u"TRV", u"HXH", u"HXV"};

/**
 * Exact comparison of a key or tag with a name of the format. Inline, unlike QStringView's ==,
 * which matters where a large document compares a million keys.
 */
inline bool SameName(QStringView text, QStringView name)
{
    if (text.size() != name.size()) return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] != name[i]) return false;
    return true;
}

/** The [Fragment] keys a record can hold; fkeyNone for any other key. */
enum TFragmentKey {
    fkeyNone,
    fkeyID,
    fkeyText,
    fkeyGroups,
    fkeyLeft,
    fkeyTop,
    fkeyWidth,
    fkeyHeight,
    fkeyForeground,
    fkeyBackground,
    fkeyLink,
    fkeyCreated,
    fkeyModified
};
/** The [Fragment] key a key names, compared exactly (a key in other letters or with a blank is none). */
TFragmentKey FragmentKeyOf(QStringView key);
/** Whether an [Option] key is the name given: [Option] keys ignore ASCII case. */
bool SameOptionKey(QStringView key, QStringView name);

/** The number of a value, default def, held to lo..hi. */
int ReadNumberIn(QStringView value, int def, int lo, int hi);
/** A fragment's ID: the number, default -1; an ID below -1 names nothing and reads as -1 (a new ID later). */
int ReadFragmentID(QStringView value);
/** [General] MaxID: the number, default 0; below -1 it reads as -1, so no new ID comes out negative. */
int ReadMaxID(QStringView value);
/** WD: the number, default the settings' FrgWidth, which also replaces a width outside 1..40. */
int ReadFragmentWidth(QStringView value);
/** HI: the number, default the settings' FrgHeight, which also replaces a height outside 1..50. */
int ReadFragmentHeight(QStringView value);
/**
 * FG (foreground) or BG: the number, default -1; -1 gives the settings' colour for a name plate
 * when the fragment is one (kind 2 when the key is read), otherwise the default fragment colour.
 */
TColor ReadFragmentColor(QStringView value, int kind, bool foreground);

/** A relation-line record of [Connection] as read so far, with the defaults of a record start. */
struct TLineRecord {
    int Kind = 0; // 0: no record of a known kind open
    int FR = -1;
    int TO = -1;
    int LT = 1;
    int LW = 1;
    TColor LC = clNone;
    int AT = 1;
    int AS = 12;
    QString TX;
    bool OP = false;
};

/**
 * The reading of a document's lines that every reader of the format shares, so that each sees a
 * file the same way: sections by their headers, record starts and ends, key lines split at their
 * first "=" with one enclosing pair of quotes removed, and the relation-line records of
 * [Connection] put together and checked. What each reader takes from them, it takes through the
 * hooks. A merge skips [Connection] and [Group].
 */
class TDocLineReader {
public:
    explicit TDocLineReader(bool merge) : mMerge(merge) {}
    virtual ~TDocLineReader() = default;
    TDocLineReader(const TDocLineReader&) = delete;
    TDocLineReader& operator=(const TDocLineReader&) = delete;

    /** Reads the next line of the document (without its line break). */
    void Line(QStringView line);

protected:
    bool Merge() const { return mMerge; }

    virtual void GeneralKey(QStringView /*key*/, QStringView /*value*/) {}
    /** A record start in [Fragment]: a new fragment of the kind its tag names. */
    virtual void FragmentStart(int /*kind*/) {}
    /** A key line in [Fragment], also before the first record start. */
    virtual void FragmentKey(QStringView /*key*/, QStringView /*value*/) {}
    /**
     * A completed relation-line record that names both its ends, whose group ends name slots of
     * the group table, with its line width corrected. Duplicates are the reader's to drop.
     */
    virtual void LineRecord(const TLineRecord& /*line*/) {}
    /** ">GRP" or a line starting with "<" in [Group]: no slot is current any more. */
    virtual void GroupRecordEnd() {}
    /** A key line in [Group] (also after GroupRecordEnd, for the lines that ended a record). */
    virtual void GroupKey(QStringView /*key*/, QStringView /*value*/) {}
    virtual void OptionKey(QStringView /*key*/, QStringView /*value*/) {}

private:
    void Header(QStringView name);
    void LineKey(QStringView key, QStringView value);
    void EndLine();

    const bool mMerge;
    TSection mSection = secNone;
    TLineRecord mPending;
};

/** The record tag of a fragment kind (text card for any unknown kind). */
QStringView FragmentTag(int kind);
/** The kind a fragment tag names: text card (1) for every unknown tag. */
int FragmentKindOfTag(QStringView tag);
/** The record tag of a relation-line kind 1..4; empty for any other kind (not written). */
QStringView LineTag(int kind);
/** The kind 1..4 a line tag names, or 0. */
int LineKindOfTag(QStringView tag);
/** The name of a division pattern ("NON" for 0 and every unknown mode). */
QStringView DivModeName(int mode);
/** The division pattern a name gives, compared exactly; 0 for any other text. */
int DivModeOfName(QStringView name);

// The Append forms write the same text onto the end of out, for the writer's one buffer.

/** Decimal digits, with "-" before a negative value, as QString::number gives them. */
void AppendNumber(TTextBuilder& out, qint64 value);
/** "0x" and eight lower-case hex digits of the 32-bit value (two's complement). */
QString HexColor(TColor color);
void AppendHexColor(TTextBuilder& out, TColor color);
/** A value fit for one line: CR and LF become blanks. */
QString OneLine(const QString& value);
void AppendOneLine(TTextBuilder& out, QStringView value);
/** Fragment text as written: line breaks become breakText, quotes doubled, the whole quoted. */
QString QuoteFragmentText(const QString& text, const QString& breakText);
void AppendQuotedFragmentText(TTextBuilder& out, QStringView text, QStringView breakText);
/** Fragment text from its value (outer quotes already removed): "" becomes ". */
QString UnquoteFragmentText(QStringView value);
/** Label and title form: quoted, inner quotes kept single, CR and LF made blanks. */
QString QuoteLabel(const QString& text);
void AppendQuotedLabel(TTextBuilder& out, QStringView text);
/** The value without one enclosing pair of double quotes (a value of two or more characters). */
QStringView StripQuotePair(QStringView value);

/** "g0,g1,..." up to the first -1 entry; "0" for no group. */
QString FormatGroupList(const TGroupList& groups);
void AppendGroupList(TTextBuilder& out, const TGroupList& groups);
/**
 * The membership list of a GP value: at most six comma-separated numbers; numbers outside
 * 1..100, repeated ones and unreadable ones are dropped and the rest close up, innermost first.
 * No group left gives (0, -1, ...).
 */
TGroupList ParseGroupList(QStringView value);
/** "name,size,bold,italic" with bold and italic as 1 or 0; a name holding a comma or a quote is quoted. */
QString FontSpec(const TFont& font);

/**
 * Splits the text into lines ending at CR LF, LF or CR. A final line break does not start an
 * empty last line. The views point into text.
 */
QList<QStringView> SplitLines(const QString& text);
/**
 * The line of text that starts at pos, by the rule of SplitLines, and pos moved past its line
 * break; false when pos is at the end. The view points into text.
 */
bool NextLine(QStringView text, qsizetype& pos, QStringView& line);

/** The section a header names (the text between "[" and "]"), ignoring ASCII case; secNone for others. */
TSection SectionOfName(QStringView name);
/**
 * Whether lines handed over one at a time can be a document: at least one of them is the header
 * of a document section, or none holds anything (an empty file is an empty document). To be
 * stopped once it Knows.
 */
class TDocumentTextCheck {
public:
    void Add(QStringView line);
    /** True once a document section has been seen: no further line can change the answer. */
    bool Knows() const { return mFound; }
    /** The answer for the lines added so far, taken as the whole text. */
    bool Holds() const { return mFound || mEmpty; }

private:
    bool mEmpty = true;
    bool mFound = false;
};
/** The refusal of a file that is no document: "[name]は断片ファイルではありません" and a line break. */
QString NotDocumentMessage(const QString& name);

/** Splits a key line at its first "=": false when it has none. */
bool SplitKeyLine(QStringView line, QStringView& key, QStringView& value);

/**
 * New IDs for the fragments read without a valid one of their own (none, below 0, or one that an
 * earlier fragment already holds), in list order, counting on from maxID once it covers every ID
 * in use, without ever wrapping (TIdSource). idOf(item) gives a pointer to the item's ID (null:
 * skip the item); alsoUsed adds further IDs in use (the fragment ends of relation lines). Returns
 * the new maxID.
 */
template <typename List, typename IdOf>
int AssignMissingIDs(const List& items, int maxID, IdOf idOf, const TIdSource::TGather& alsoUsed = {})
{
    for (const auto& item : items)
        if (const int* id = idOf(item)) maxID = std::max(maxID, *id);
    TIdSource ids(maxID, [&](QSet<int>& used) {
        for (const auto& item : items)
            if (const int* id = idOf(item); id && *id >= 0) used.insert(*id);
        if (alsoUsed) alsoUsed(used);
    });
    QSet<int> seen;
    seen.reserve(items.size());
    for (const auto& item : items) {
        int* id = idOf(item);
        if (!id) continue;
        if (*id < 0 || seen.contains(*id)) *id = ids.Next();
        seen.insert(*id);
    }
    return maxID;
}

} // namespace DocFormat
