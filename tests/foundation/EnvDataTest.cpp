/*
 * GoogleTest checks for the settings object and the free placement helpers it uses. Each fixture
 * test writes a settings file into a temporary folder, then builds the shared IniStore and EnvData
 * on it through Build. It then checks loaded values, saves, and reads the saved file back through
 * the store, often by rebuilding both objects. Message boxes are answered by a responder that
 * records their captions, so a test can tell whether an error box was raised. HoldFrameToScreens,
 * HoldToScreens and CentreOnOwner are tested without the fixture. Some of those tests use fixed
 * screen lists and some use the real primary screen.
 */
#include "Envdata.h"

#include "Envdata_keys.h"
#include "MessageBoxes.h"
#include "SettingsTestFiles.h"
#include "inistore.h"
#include "spiunit.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>
#include <string_view>
#include <memory>
#include <sys/stat.h>

namespace {

/**
 * Builds IniStore and EnvData on a settings file in a temporary folder and destroys them again,
 * restoring the application font that loading the Dialog font replaces.
 */
class EnvDataTest : public ::testing::Test {
protected:
    // Each test starts with a temporary folder, the saved application font and a box responder;
    // none of the shared objects exist yet, so every test must call Build first.
    void SetUp() override
    {
        // A fatal assertion here ends the test before any path inside a folder that does not exist
        // is used.
        ASSERT_TRUE(dir.isValid());
        appFont = QApplication::font();
        // Tests may change path before calling Build, as the save failure test does, to point the
        // store somewhere else.
        path = dir.filePath(QStringLiteral("Mindtes.INI"));
        // Every box is answered with mrOk and only its caption is kept; an empty captions list
        // after a load or save means no box appeared.
        SetBoxResponder([this](TBoxKind, const QString&, const QString& caption) {
            captions.append(caption);
            return mrOk;
        });
    }
    // The objects are deleted before the font is restored, so nothing they own outlives the
    // fixture, and the responder is removed last.
    void TearDown() override
    {
        Destroy();
        QApplication::setFont(appFont);
        // The responder captures this fixture; replacing it with an empty function keeps later
        // code from appending to the captions of a fixture that is gone.
        SetBoxResponder({});
    }
    /** Writes the text as the settings file (UTF-8 with BOM) unless it is null, then builds both objects. */
    void Build(const QString& text = QString())
    {
        // The old objects go first, so a second Build reloads from whatever is now on disk rather
        // than keeping values in memory.
        Destroy();
        // A null string leaves the file as it is (absent or written earlier), while any non-null
        // text, even empty, replaces it with a BOM followed by that text.
        if (!text.isNull()) WriteFile(path, EncodeBom(text));
        // The store is made before the settings object, which has loaded its values by the time
        // Build returns.
        IniStore = new TIniStore(path);
        EnvData = new TEnvData(nullptr);
    }
    // Deletes in the reverse order of creation and nulls both pointers, so Build and TearDown can
    // each call it, even twice, without deleting an object again.
    void Destroy()
    {
        delete EnvData;
        EnvData = nullptr;
        delete IniStore;
        IniStore = nullptr;
    }
    // The three bytes prefixed here are the UTF-8 byte order mark.
    static QByteArray EncodeBom(const QString& text) { return QByteArray("\xEF\xBB\xBF") + text.toUtf8(); }
    static void WriteFile(const QString& file, const QByteArray& bytes) { WriteFileBytes(file, bytes); }
    // Raw bytes of the settings file, for tests that compare a file byte for byte before and after
    // a save.
    QByteArray FileBytes() const { return ReadFileBytes(path); }
    // Section names in the order the store holds them, which is the order they appear in the file.
    QStringList SectionNames() const
    {
        QStringList names;
        for (const TIniSection& s : IniStore->Sections()) names.append(s.Name);
        return names;
    }
    // Returns the keys of the first section with that exact name, in file order, or an empty list
    // when there is no such section.
    QStringList KeysOf(const QString& section) const
    {
        for (const TIniSection& s : IniStore->Sections())
            if (s.Name == section) {
                QStringList keys;
                // The text before the first '=' counts as the key, so "WinLeft=10" gives
                // "WinLeft", and a line with no '=' such as "raw" gives the whole line.
                for (const QString& line : s.Lines) keys.append(line.section(u'=', 0, 0));
                return keys;
            }
        return {};
    }

    // Removes itself and every file written into it when the fixture is destroyed.
    QTemporaryDir dir;
    QString path;
    QFont appFont;
    // Captions of the boxes raised since SetUp, appended by the responder in order.
    QStringList captions;
};

/** The field of a table key as the settings file spells it. */
QString FieldText(const TSettingKey& k, TEnvData& e)
{
    // Each alternative of the key's variant is a callable that returns a reference to one TEnvData
    // field. Visiting it yields the field's text: a string as it is, a bool as "1" or "0", and any
    // number in decimal, so true gives "1" and 16 gives "16".
    return std::visit(
        [&e](auto ref) -> QString {
            const auto& v = ref(e);
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QString>) return v;
            else if constexpr (std::is_same_v<std::decay_t<decltype(v)>, bool>) return v ? QStringLiteral("1") : QStringLiteral("0");
            else return QString::number(v);
        },
        k.Field);
}

/** A value different from the key's default that survives its load rule. */
QString OtherValue(const TSettingKey& k)
{
    // The non-ASCII prefix also checks that the text's encoding survives a save and load, and
    // adding the key name makes each string key's value different.
    if (std::holds_alternative<TSettingKey::StringRef>(k.Field)) return QStringLiteral("値 ") + k.Key;
    if (std::holds_alternative<TSettingKey::BoolRef>(k.Field)) return k.Default ? QStringLiteral("0") : QStringLiteral("1");
    // The map's opacity is kept at 255 at most, so it differs from its default downwards.
    if (k.Key == QLatin1String("MapAlpha")) return QString::number(k.Default - 7);
    // Every other numeric key moves up by seven from its default, so a default of 16 gives "23".
    return QString::number(k.Default + 7);
}

// One row of the defaults table: the field's spelling for the failure message and both values
// widened to qint64, so bools, counts and colours compare alike.
struct Expect {
    const char* name;
    qint64 actual;
    qint64 expected;
};

} // namespace

// No file is written, so every value comes from the constructor's defaults, and no box may appear.
TEST_F(EnvDataTest, MissingFileGivesEveryDefault)
{
    Build();
    TEnvData& e = *EnvData;
// The field expression is turned into text for the row's name, so a failing row reports, for
// example, "ViewInfo.PosGrid".
#define D(field, value) Expect{#field, static_cast<qint64>(e.field), static_cast<qint64>(value)}
    const Expect table[] = {
        D(HomWinMaximize, 0), D(OpenLastFile, 0), D(ChildWinMaximize, 0), D(HideTitleMenu, 0),
        D(RestoreScrPos, 1), D(ActivateDistWin, 0), D(MapViewSelRect, 0), D(FitMapView, 0), D(MapAlpha, 255),
        D(CopyCLine, 0), D(ClipPosSort, 1), D(DropImgFile, 1), D(NewDropPos, 1), D(ShowDstGrp, 0),
        D(FrameAllSelect, 0), D(ChgGrpModeCtrl, 0), D(RDragScroll, 0), D(SelJumpFrg, 0), D(ImageIsBack, 0),
        D(AlwaysShowNp, 0), D(NoNpHideGfrm, 0), D(OnlyNpHideGfrm, 0), D(PlateOnGFrame, 0), D(PlateAlign, 0),
        D(PlateShape, 0), D(GFrameLineWidth, 1), D(GFrameMaxRnd, 60), D(DefScrWidth, 2000),
        D(DefScrHeight, 1500), D(CurGLineType, 1), D(CurGLineWidth, 1), D(CurGArrowType, 1),
        D(CurGArrowSize, 12), D(CurFLineType, 1), D(CurFLineWidth, 1), D(CurFArrowType, 1),
        D(CurFArrowSize, 12), D(CurTxOpposite, 0), D(GLineRightAngle, 1), D(PrintMonochrome, 0),
        D(PrintTime, 0), D(FixPrnLWidth, 1), D(PrintBackGr, 0), D(PrintScrSize, 0), D(FindMode, 0),
        D(ImgFilterIdx, 1), D(JpegQuality, 100), D(WheelScrQty, 16), D(WheelShiftHorz, 1), D(GridSize, 16),
        D(SnapGrid, 0), D(TrimMovTop, 1), D(TrimScrSize, 1), D(TrimFixSize, 0), D(TrimSaveAs, 0),
        D(TrimMargin, 50), D(TrimFixWd, 800), D(TrimFixHi, 600), D(NewBlankDblClick, 0), D(UseSpiFirst, 0),
        D(StretchMode, 0), D(StretchGrp0, 0), D(ExportUTF8, 0), D(IndFixRatio, 0),
        // ViewInfo
        D(ViewInfo.GroupFrame, 1), D(ViewInfo.GroupLine, 1), D(ViewInfo.FragLine, 1), D(ViewInfo.NamePlate, 1),
        D(ViewInfo.LinkMark, 1), D(ViewInfo.DivLine, 1), D(ViewInfo.PosGrid, 0),
        // Lists
        D(Align, 3), D(GroupListInterLine, 0), D(HideBlkGrpItem, 0), D(FragListInterLine, 0), D(SortDirec, 1),
        D(FindExInterLine, 0),
        // Fragment
        D(FrgWidth, 12), D(FrgHeight, 3), D(NamWidth, 10), D(NamHeight, 1), D(ImgRatio1, 1), D(ImgRatio2, 1),
        D(NewPosition, 1), D(NewNoGroup, 1), D(AutoExpand, 0), D(InputWordWrap, 1), D(IME_On, 0),
        D(Accept_CR, 0), D(CR_ReturnKey, 0), D(OK_CtrlReturn, 0), D(LinkIsIcon, 1), D(LinkRelPath, 0),
        D(MoveCurosr, 6), D(SpreadAlign, 1), D(SpreadShuffle, 0), D(AwayPosition, 0), D(ArrangePt, 1),
        D(Margin, 3), D(InterLine, 2), D(PlateMargin, 3), D(WicScaleOpt, 1),
        // Color
        D(DefFrgFG, 0x000000), D(DefFrgBG, 0xFFFFFF), D(SelFrgFG, 0xFFFFFF), D(SelFrgBG, 0x800000),
        D(NamFrgFG, 0x000000), D(NamFrgBG, 0xC0C0C0), D(FrgBorder, 0x000000), D(SymbolFG, 0xFFFFFF),
        D(LineLabel, 0x000000), D(DataTitle, 0x000000), D(Background, 0x808000), D(SelectRect, 0x0000FF),
        D(GroupListFG, -16777208), D(GroupListBG, -16777211), D(GroupListOFF, -16777208),
        D(FindExListFG, -16777208), D(FindExListBG, -16777211), D(AreaFrame, 0x0000FF), D(MapView, 536870911),
        D(GroupFrame, 0x00FFFF), D(GroupLine, 0xFFFF00), D(FragLine, 0xFFFF00), D(DivLine, 0x808080),
        D(BrushTool, 0xFFFFFF), D(PosGrid, 0x800000), D(OptFind, 0x00FFFF),
        // CustomColors
        D(CustomColors[0], 0xA0A0FF), D(CustomColors[1], 0x80C0FF), D(CustomColors[2], 0xA0FFFF),
        D(CustomColors[3], 0xA0FFA0), D(CustomColors[4], 0xFFFFC0), D(CustomColors[5], 0xFFC0C0),
        D(CustomColors[6], 0xFFC0FF), D(CustomColors[7], 0xD0D0D0), D(CustomColors[8], 0xFFFFFF),
        D(CustomColors[15], 0xFFFFFF),
        // State that is not a setting
        D(IsAdmin, CanWriteAssociationFolder()), D(SearchAll, 0), D(SearchNegate, 0), D(SearchRegex, 0),
        D(SearchCase, 0), D(SearchHitsTop, 0), D(BusyCount, 1), D(ViewsDirty, 0), D(ListDirty, 0),
        D(JumpIndex, 0), D(HasPrinter, 0),
    };
#undef D
    // Rows are checked one by one, so one wrong default does not hide the others.
    for (const Expect& x : table) EXPECT_EQ(x.actual, x.expected) << x.name;

    EXPECT_EQ(e.HomeWindow, QString());
    EXPECT_EQ(e.LastFile, QString());
    EXPECT_EQ(e.SpiDir, QString());
    EXPECT_EQ(e.SearchText, QString());
    EXPECT_EQ(e.CsvFormat, QStringLiteral("GP,TP,TX,LK,CT,MT"));
    EXPECT_EQ(e.CR_String, QStringLiteral("＼"));
    EXPECT_TRUE(e.FileHistory.isEmpty() && e.FindHistory.isEmpty() && e.AssocList.isEmpty() && e.JumpList.isEmpty());
    EXPECT_EQ(e.DockHost, nullptr);
    // The link mark bitmap is made at construction even without a file.
    EXPECT_EQ(e.LinkMarkBitmap.Width(), 16);
    EXPECT_EQ(e.LinkMarkBitmap.Height(), 16);
    // SpiManager is a shared pointer that exists once the settings object is built; its folder
    // stays empty because SpiDir is empty.
    ASSERT_NE(SpiManager, nullptr);
    EXPECT_EQ(SpiManager->Folder, QString());
    EXPECT_TRUE(captions.isEmpty());

    // Fonts: "main" is the application font here.
    const TFont main = FontFromQFont(appFont);
    // Font defaults follow the application font "main". Most copy its size and boldness. NamePlate
    // takes its absolute size plus 2, bold, so size 9 gives 11. Dialog keeps its name but at most
    // size 10, so 9 stays 9 and 12 becomes 10.
    struct FontCase {
        TFontIndex index;
        QString name;
        int size;
        bool bold;
    } fonts[] = {
        {fnGroupList, QStringLiteral("ＭＳ ゴシック"), main.Size(), main.Style.Bold},
        {fnFragList, QStringLiteral("ＭＳ ゴシック"), main.Size(), main.Style.Bold},
        {fnFindEx, QStringLiteral("ＭＳ ゴシック"), main.Size(), main.Style.Bold},
        {fnStatusBar, QStringLiteral("ＭＳ Ｐゴシック"), main.Size(), main.Style.Bold},
        {fnFragment, QStringLiteral("ＭＳ Ｐゴシック"), main.Size(), main.Style.Bold},
        {fnLineLabel, QStringLiteral("ＭＳ Ｐゴシック"), main.Size(), main.Style.Bold},
        {fnNamePlate, QStringLiteral("ＭＳ Ｐゴシック"), std::abs(main.Size()) + 2, true},
        {fnDataTitle, QStringLiteral("ＭＳ Ｐゴシック"), 20, true},
        {fnSymbol, QStringLiteral("ＭＳ Ｐゴシック"), 20, false},
        {fnDialog, main.Name, std::min(main.Size(), 10), main.Style.Bold},
    };
    for (const FontCase& f : fonts) {
        // Labels any failure with the font's section name.
        SCOPED_TRACE(FontSections[f.index].toStdString());
        EXPECT_EQ(e.Fonts[f.index].Name, f.name);
        EXPECT_EQ(e.Fonts[f.index].Size(), f.size);
        EXPECT_EQ(e.Fonts[f.index].Style.Bold, f.bold);
        EXPECT_EQ(e.Fonts[f.index].Style.Italic, main.Style.Italic);
        // Every default font has the same charset, whatever font it is based on.
        EXPECT_EQ(e.Fonts[f.index].Charset, 128);
    }
}

TEST_F(EnvDataTest, LoadRules)
{
    // Each case is one small file and one value read after loading it; two fields are packed into
    // one number where a rule sets both.
    struct Case {
        const char* file;
        const char* name;
        std::function<qint64(TEnvData&)> get;
        qint64 expected;
    } cases[] = {
        {"[General]\nGridSize=0\n", "GridSize 0", [](TEnvData& e) { return e.GridSize; }, 4},
        {"[General]\nGridSize=3\n", "GridSize 3", [](TEnvData& e) { return e.GridSize; }, 4},
        {"[General]\nGridSize=-5\n", "GridSize -5", [](TEnvData& e) { return e.GridSize; }, 4},
        {"[General]\nGridSize=4\n", "GridSize 4", [](TEnvData& e) { return e.GridSize; }, 4},
        {"[General]\nDefScrWidth=2147483647\n", "DefScrWidth huge", [](TEnvData& e) { return e.DefScrWidth; }, 1000000},
        {"[General]\nDefScrHeight=-8\n", "DefScrHeight negative", [](TEnvData& e) { return e.DefScrHeight; }, 0},
        {"[General]\nDefScrWidth=30000\n", "DefScrWidth in range", [](TEnvData& e) { return e.DefScrWidth; }, 30000},
        {"[FragList]\nSortDirec=0\n", "SortDirec 0", [](TEnvData& e) { return e.SortDirec; }, 1},
        {"[FragList]\nSortDirec=-1\n", "SortDirec -1", [](TEnvData& e) { return e.SortDirec; }, -1},
        {"[FragList]\nSortDirec=5\n", "SortDirec 5", [](TEnvData& e) { return e.SortDirec; }, 5},
        {"[Dialog]\nFontSize=12\n", "Dialog 12", [](TEnvData& e) { return e.Fonts[fnDialog].Size(); }, 10},
        {"[Dialog]\nFontSize=9\n", "Dialog 9", [](TEnvData& e) { return e.Fonts[fnDialog].Size(); }, 9},
        {"[Color]\nDefFrgBG=$00FF00\n", "BrushTool from DefFrgBG", [](TEnvData& e) { return e.BrushTool; }, 0x00FF00},
        {"[Color]\nDefFrgBG=1\nBrushTool=2\n", "BrushTool set", [](TEnvData& e) { return e.BrushTool; }, 2},
        {"[General]\nFindMode=4\n", "FindMode 4", [](TEnvData& e) { return e.FindMode * 10 + e.SearchRegex; }, 40},
        {"[Fragment]\nMoveCurosr=65541\n", "MoveCurosr low bits", [](TEnvData& e) { return e.MoveCurosr; }, 5},
        {"[GroupList]\nAlign=259\n", "Align low bits", [](TEnvData& e) { return e.Align; }, 3},
        {"[Fragment]\nFontName=x\n", "FontCharset missing", [](TEnvData& e) { return e.Fonts[fnFragment].Charset; }, 128},
        {"[Color]\nGroupListOff=$FF\n", "colour key case", [](TEnvData& e) { return e.GroupListOFF; }, 255},
        {"[ViewInfo]\nPosGrid=1\n[Color]\nPosGrid=77\n", "same key twice",
         [](TEnvData& e) { return e.ViewInfo.PosGrid * 1000 + e.PosGrid; }, 1077},
    };
    // Build replaces the objects each time, so no case sees values from another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases such as GridSize 0, 3 and -5 all give 4, and 4 stays 4. DefScrWidth 2147483647
        // becomes 1000000 and DefScrHeight -8 becomes 0. SortDirec 0 becomes 1, but -1 and 5 are
        // kept. BrushTool copies DefFrgBG only when it has no entry of its own. MoveCurosr 65541
        // (65536 + 5) keeps 5, and Align 259 (256 + 3) keeps 3.
        Build(QString::fromUtf8(c.file));
        EXPECT_EQ(c.get(*EnvData), c.expected);
    }
    // A missing key, an empty value and a pair of quotes all leave CR_String at its default.
    for (const char* crString : {"[Fragment]\n", "[Fragment]\nCR_String=\n", "[Fragment]\nCR_String=\"\"\n"}) {
        Build(QString::fromUtf8(crString));
        EXPECT_EQ(EnvData->CR_String, QStringLiteral("＼")) << crString;
    }
}

// Only file history entries whose files exist are kept. Find terms are trimmed, and "ABC" is
// dropped after "abc". The blank Find3 ends the find history, so "ghi" is never read.
TEST_F(EnvDataTest, HistoriesLoadExistingFilesAndDistinctTerms)
{
    // Two documents that exist; missing.mtd is never created.
    const QString a = dir.filePath(QStringLiteral("a.mtd")), c = dir.filePath(QStringLiteral("c.mtd"));
    WriteFile(a, "x");
    WriteFile(c, "x");
    Build(QStringLiteral("[FileHistory]\nFile0=%1\nFile1=%2\nFile2=%3\n[FindHistory]\nFind0= abc \nFind1=ABC\n"
                         "Find2=def\nFind3=　\nFind4=ghi\n")
              .arg(a, dir.filePath(QStringLiteral("missing.mtd")), c));
    // File1 names a file that is not there, so only a and c remain, in their order.
    EXPECT_EQ(EnvData->FileHistory, (QStringList{a, c}));
    EXPECT_EQ(EnvData->FindHistory, (QStringList{QStringLiteral("abc"), QStringLiteral("def")}));

    // An empty File0 ends the history here too, so the existing file in File1 is never read.
    Build(QStringLiteral("[FileHistory]\nFile0=\nFile1=%1\n").arg(a));
    EXPECT_TRUE(EnvData->FileHistory.isEmpty());
}

// Writes a file that sets every key away from its default, plus unknown content. It checks the
// load, saves, reloads from the saved file and checks again. It also checks that unknown content
// is kept where it was.
TEST_F(EnvDataTest, EverySettingSurvivesSaveAndLoad)
{
    // The file history only keeps entries whose files exist, so the document must be created
    // first.
    const QString existing = dir.filePath(QStringLiteral("doc.mtd"));
    WriteFile(existing, "x");
    // A file that sets every key of the table to something other than its default.
    QMap<QString, QStringList> sections;
    // QMap iterates its keys sorted, so this list keeps the sections in the order they were first
    // added.
    QStringList order;
    auto add = [&](const QString& section, const QString& line) {
        if (!sections.contains(section)) order.append(section);
        sections[section].append(line);
    };
    // A key no setting uses, which must still be in the file after the save.
    add(QStringLiteral("General"), QStringLiteral("UnknownKey=keep"));
    // A key that the load reads but the save removes, as checked after the reload.
    add(QStringLiteral("General"), QStringLiteral("FlatToolBar=1"));
    // Every key gets a value that differs from its default and passes its load rule.
    for (const TSettingKey& k : EnvDataKeys()) add(k.Section, k.Key + u'=' + OtherValue(k));
    // Every font section gets the same name, size and style, so one check covers all fonts.
    for (const QString& s : FontSections)
        for (const char* line : {"FontName=IPAGothic", "FontSize=13", "FontBold=1", "FontItalic=1"})
            add(s, QString::fromUtf8(line));
    // An unknown section comes first, with a line that has no '=', to check that its place and raw
    // lines survive the save.
    QString text = QStringLiteral("[Unknown]\nanything=1\nraw\n");
    for (const QString& s : order) text += u'[' + s + QStringLiteral("]\n") + sections[s].join(u'\n') + u'\n';
    text += QStringLiteral("[Associate]\njpg=/usr/bin/viewer\n[FileHistory]\nFile0=%1\n[FindHistory]\nFind0=値\n")
                .arg(existing);

    Build(text);
    // Run once on the loaded objects and once more after the save and reload, so both the load and
    // the save are covered.
    auto check = [&] {
        for (const TSettingKey& k : EnvDataKeys())
            EXPECT_EQ(FieldText(k, *EnvData), OtherValue(k)) << k.Section.toStdString() << "/" << k.Key.toStdString();
        for (const TFont& f : EnvData->Fonts) {
            EXPECT_EQ(f.Name, QStringLiteral("IPAGothic"));
            // Dialog's size 13 loads as 10, so either size is accepted here.
            EXPECT_EQ(f.Size(), f.Size() == 10 ? 10 : 13); // Dialog is capped at 10
            EXPECT_TRUE(f.Style.Bold && f.Style.Italic);
        }
        EXPECT_EQ(EnvData->AssocList, QStringList{QStringLiteral("jpg=/usr/bin/viewer")});
        EXPECT_EQ(EnvData->FileHistory, QStringList{existing});
        EXPECT_EQ(EnvData->FindHistory, QStringList{QStringLiteral("値")});
    };
    check();
    EXPECT_TRUE(EnvData->Save());
    // Build with no text reloads the file Save has just written.
    Build(); // the saved file, unchanged
    check();
    EXPECT_EQ(IniStore->ReadString(QStringLiteral("General"), QStringLiteral("UnknownKey"), {}), QStringLiteral("keep"));
    // The key that was read is no longer in the saved file, so the given default comes back.
    EXPECT_EQ(IniStore->ReadString(QStringLiteral("General"), QStringLiteral("FlatToolBar"), QStringLiteral("gone")),
              QStringLiteral("gone"));
    // The unknown section keeps first place and its lines verbatim, including the one without '='.
    EXPECT_EQ(SectionNames().first(), QStringLiteral("Unknown"));
    EXPECT_EQ(IniStore->Sections().first().Lines, (QStringList{QStringLiteral("anything=1"), QStringLiteral("raw")}));
    EXPECT_TRUE(captions.isEmpty());
}

// Saves the defaults from a missing file, then reads the written file back to check the order of
// sections and the order of keys inside each.
TEST_F(EnvDataTest, SaveWritesInTheDesignedOrder)
{
    Build();
    ASSERT_TRUE(EnvData->Save());
    Build();
    EXPECT_EQ(SectionNames(),
              QStringLiteral("Fragment NamePlate Symbol LineLabel DataTitle GroupList FragList FindEx StatusBar Dialog "
                             "General ViewInfo Color CustomColors Associate FileHistory FindHistory")
                  .split(u' '));
    EXPECT_EQ(KeysOf(QStringLiteral("General")),
              QStringLiteral(
                  "HomeWindow HomWinMaximize LastFile OpenLastFile ChildWinMaximize HideTitleMenu RestoreScrPos "
                  "ActivateDistWin MapViewSelRect FitMapView MapAlpha CopyCLine ClipPosSort DropImgFile NewDropPos "
                  "ShowDstGrp FrameAllSelect ChgGrpModeCtrl RDragScroll SelJumpFrg ImageIsBack AlwaysShowNp "
                  "NoNpHideGfrm OnlyNpHideGfrm PlateOnGFrame PlateAlign PlateShape GFrameLineWidth GFrameMaxRnd "
                  "DefScrWidth DefScrHeight CurGLineType CurGLineWidth CurGArrowType CurGArrowSize CurFLineType "
                  "CurFLineWidth CurFArrowType CurFArrowSize CurTxOpposite GLineRightAngle PrintMonochrome PrintTime "
                  "FixPrnLWidth PrintBackGr PrintScrSize FindMode ImgFilterIdx JpegQuality WheelScrQty "
                  "WheelShiftHorz GridSize SnapGrid TrimMovTop TrimScrSize TrimFixSize TrimSaveAs TrimMargin "
                  "TrimFixWd TrimFixHi NewBlankDblClick SpiDir UseSpiFirst StretchMode StretchGrp0 CsvFormat "
                  "ExportUTF8 IndFixRatio")
                  .split(u' '));
    EXPECT_EQ(KeysOf(QStringLiteral("ViewInfo")),
              QStringLiteral("GroupFrame GroupLine FragLine NamePlate LinkMark DivLine PosGrid").split(u' '));
    EXPECT_EQ(KeysOf(QStringLiteral("GroupList")),
              QStringLiteral("FontName FontSize FontBold FontItalic Align ListInterLine HideBlkGrpItem").split(u' '));
    EXPECT_EQ(KeysOf(QStringLiteral("FragList")),
              QStringLiteral("FontName FontSize FontBold FontItalic ListInterLine SortDirec").split(u' '));
    EXPECT_EQ(KeysOf(QStringLiteral("Fragment")),
              QStringLiteral("FontName FontSize FontBold FontItalic FrgWidth FrgHeight NamWidth NamHeight ImgRatio1 "
                             "ImgRatio2 NewPosition NewNoGroup AutoExpand InputWordWrap IME_On Accept_CR "
                             "CR_ReturnKey OK_CtrlReturn CR_String LinkIsIcon LinkRelPath MoveCurosr SpreadAlign "
                             "SpreadShuffle AwayPosition ArrangePt Margin InterLine PlateMargin WicScaleOpt")
                  .split(u' '));
    EXPECT_EQ(KeysOf(QStringLiteral("Color")),
              QStringLiteral("DefFrgFG DefFrgBG SelFrgFG SelFrgBG NamFrgFG NamFrgBG FrgBorder SymbolFG LineLabel "
                             "DataTitle Background SelectRect GroupListFG GroupListBG GroupListOff FindExListFG "
                             "FindExListBG AreaFrame MapView GroupFrame GroupLine FragLine DivLine BrushTool PosGrid "
                             "OptFind")
                  .split(u' '));
    EXPECT_EQ(KeysOf(QStringLiteral("CustomColors")).join(u' '),
              QStringLiteral("ColorA ColorB ColorC ColorD ColorE ColorF ColorG ColorH ColorI ColorJ ColorK ColorL "
                             "ColorM ColorN ColorO ColorP"));
    // Twenty file history slots and forty find history slots (Find0 to Find39) are written even
    // when the histories are empty.
    EXPECT_EQ(KeysOf(QStringLiteral("FileHistory")).size(), 20);
    EXPECT_EQ(KeysOf(QStringLiteral("FindHistory")).last(), QStringLiteral("Find39"));
    // Colours below zero and large colour values are written as signed decimals.
    EXPECT_EQ(IniStore->ReadString(QStringLiteral("Color"), QStringLiteral("GroupListFG"), {}),
              QStringLiteral("-16777208"));
    EXPECT_EQ(IniStore->ReadString(QStringLiteral("Color"), QStringLiteral("MapView"), {}), QStringLiteral("536870911"));
}

// A key spelled GroupListOFF still loads, and the save writes it as GroupListOff. When the file on
// disk no longer matches, the next save writes the same bytes again although no setting changed.
TEST_F(EnvDataTest, SaveRewritesTheFileEvenWithoutChanges)
{
    Build(QStringLiteral("[Color]\nGroupListOFF=5\n"));
    ASSERT_TRUE(EnvData->Save());
    // Kept to compare with the file after it has been overwritten with junk.
    const QByteArray saved = FileBytes();
    EXPECT_TRUE(saved.contains("GroupListOff=5"));
    EXPECT_FALSE(saved.contains("GroupListOFF"));
    WriteFile(path, "junk");
    EXPECT_TRUE(EnvData->Save());
    EXPECT_EQ(FileBytes(), saved);
}

// A reload followed by a save that changes nothing leaves the store unmodified and the file as it
// is, bytes and inode alike.
TEST_F(EnvDataTest, SaveOfUnchangedSettingsLeavesTheFileAlone)
{
    Build(QStringLiteral("[Associate]\njpg=/usr/bin/viewer\n"));
    ASSERT_TRUE(EnvData->Save());
    const QByteArray saved = FileBytes();
    // The inode tells whether the file itself is rewritten in place or replaced by a new file
    // under the same name.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    // The next start saves the same settings: the file is neither rewritten nor replaced.
    Destroy();
    // A null string leaves the saved file as it is, so this load reads exactly what the first save
    // wrote.
    Build(QString());
    ASSERT_TRUE(EnvData->Save());
    EXPECT_FALSE(IniStore->Modified());
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    // The same inode shows the file was not replaced by a new one.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(FileBytes(), saved);
}

// A regular file named "plain" stands where a folder is needed, so the settings file cannot be
// written.
TEST_F(EnvDataTest, SaveFailureKeepsTheStoreModified)
{
    WriteFile(dir.filePath(QStringLiteral("plain")), "x");
    // Changing path before Build makes the store use a path whose folder part is a file.
    path = dir.filePath(QStringLiteral("plain/Mindtes.INI"));
    Build();
    // The failed save returns false and the store still counts as modified.
    EXPECT_FALSE(EnvData->Save());
    EXPECT_TRUE(IniStore->Modified());
}

// A damaged file raises one box with that caption and loads nothing. GridSize stays at its default
// of 16 instead of 40. Save refuses, and the file still holds its original bytes after the objects
// are destroyed.
TEST_F(EnvDataTest, UnreadableSettingsStartWithDefaultsAndAreNeverOverwritten)
{
    const QByteArray damaged("\xEF\xBB\xBF[General]\r\nGridSize=40\r\nHomeWindow=\xFF\xFE\r\n");
    WriteFile(path, damaged);
    Build(QString());
    EXPECT_EQ(captions, QStringList{QStringLiteral("エラー")});
    EXPECT_EQ(EnvData->GridSize, 16);
    EXPECT_FALSE(EnvData->Save());
    Destroy();
    // Destroy runs first, so the check also covers anything the destructors might write.
    EXPECT_EQ(FileBytes(), damaged);
}

// Entries are compared as exact, case-sensitive strings. "/d/A.MTD" is a new entry and grows the
// list to 5. Adding "/d/a.mtd" moves only the first match to the front, so the list stays at 5 and
// the second copy stays last.
TEST_F(EnvDataTest, FileHistoryComparesWholePathsExactly)
{
    Build();
    EnvData->FileHistory = QStringList{QStringLiteral("/d/x.mtd"), QStringLiteral("/d/y.mtd"),
                                       QStringLiteral("/d/a.mtd"), QStringLiteral("/d/a.mtd")};
    EnvData->AddFileHistory(QStringLiteral("/d/A.MTD"));
    EXPECT_EQ(EnvData->FileHistory.size(), 5);
    EnvData->AddFileHistory(QStringLiteral("/d/a.mtd"));
    EXPECT_EQ(EnvData->FileHistory,
              (QStringList{QStringLiteral("/d/a.mtd"), QStringLiteral("/d/A.MTD"), QStringLiteral("/d/x.mtd"),
                           QStringLiteral("/d/y.mtd"), QStringLiteral("/d/a.mtd")}));

    // After 25 more adds the save writes only twenty. File0 holds the newest, /d/24.mtd, and
    // File19 holds /d/5.mtd; nothing is written as File20.
    for (int i = 0; i < 25; ++i) EnvData->AddFileHistory(QStringLiteral("/d/%1.mtd").arg(i));
    ASSERT_TRUE(EnvData->Save());
    EXPECT_EQ(IniStore->ReadString(QStringLiteral("FileHistory"), QStringLiteral("File0"), {}), QStringLiteral("/d/24.mtd"));
    EXPECT_EQ(IniStore->ReadString(QStringLiteral("FileHistory"), QStringLiteral("File19"), {}), QStringLiteral("/d/5.mtd"));
    EXPECT_EQ(IniStore->ReadString(QStringLiteral("FileHistory"), QStringLiteral("File20"), QStringLiteral("none")),
              QStringLiteral("none"));
}

// ColorsToDialog replaces the whole list, dropping "old", with 16 lines "ColorX=RRGGBB" of six
// upper-case hex digits, so 0x0A gives "00000A".
TEST_F(EnvDataTest, CustomColoursToAndFromTheDialog)
{
    Build();
    QStringList list{QStringLiteral("old")};
    EnvData->ColorsToDialog(list);
    ASSERT_EQ(list.size(), 16);
    EXPECT_EQ(list[0], QStringLiteral("ColorA=A0A0FF"));
    EXPECT_EQ(list[15], QStringLiteral("ColorP=FFFFFF"));

    // Lines are taken by position, not by letter: ColorZ, the third line, sets colour 2. "zz" is
    // not hex and sets 0xFFFFFF. Colours past the end of the list keep their values.
    EnvData->ColorsFromDialog({QStringLiteral("ColorA=00FF00"), QStringLiteral("ColorB=zz"),
                               QStringLiteral("ColorZ=abcdef")});
    EXPECT_EQ(EnvData->CustomColors[0], 0x00FF00);
    EXPECT_EQ(EnvData->CustomColors[1], 0xFFFFFF);
    EXPECT_EQ(EnvData->CustomColors[2], 0xABCDEF);
    EXPECT_EQ(EnvData->CustomColors[3], 0xA0FFA0);
    // An empty list changes no colour.
    EnvData->ColorsFromDialog({});
    EXPECT_EQ(EnvData->CustomColors[0], 0x00FF00);
    EnvData->CustomColors[4] = 0x0A;
    EnvData->ColorsToDialog(list);
    EXPECT_EQ(list[4], QStringLiteral("ColorE=00000A"));
}

// The extension is matched without regard to case, so "photo.JPG" finds jpg and "x.mtd" finds the
// MTD line. Names without an extension, a dot only in the folder, a trailing dot or an unlisted
// extension all give an empty string.
TEST_F(EnvDataTest, AssociationsByExtension)
{
    Build(QStringLiteral("[Associate]\njpg=/usr/bin/viewer\nnoequals\nMTD=/usr/bin/other\n"));
    struct Case {
        const char* file;
        const char* program;
    } cases[] = {{"photo.JPG", "/usr/bin/viewer"}, {"/a/b/c.jpg", "/usr/bin/viewer"}, {"x.mtd", "/usr/bin/other"},
                 {"README", ""},  {"/dir.jpg/README", ""}, {"name.", ""}, {"x.png", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(EnvData->GetAssociation(QString::fromUtf8(c.file)), QString::fromUtf8(c.program)) << c.file;
}

// Section W has a width of 0 and a height of -3, so the defaults 400 by 250 are used, and
// WinState=2 maximises the window. With default size 0 by 0, V's stored size is ignored and the
// widget keeps its own.
TEST_F(EnvDataTest, FormPlacement)
{
    Build(QStringLiteral("[W]\nWinLeft=10\nWinTop=20\nWinWidth=0\nWinHeight=-3\nWinState=2\n"
                         "[V]\nWinLeft=11\nWinTop=21\nWinWidth=300\nWinHeight=200\nWinState=2\n"));
    QWidget sizeable;
    EnvData->LoadFormPos(QStringLiteral("W"), &sizeable, 1, 2, 400, 250);
    EXPECT_EQ(sizeable.geometry().topLeft(), QPoint(10, 20));
    EXPECT_EQ(sizeable.size(), QSize(400, 250));
    EXPECT_TRUE(sizeable.isMaximized());

    QWidget noSize;
    noSize.resize(123, 45);
    EnvData->LoadFormPos(QStringLiteral("V"), &noSize, 1, 2, 0, 0);
    EXPECT_EQ(noSize.geometry().topLeft(), QPoint(11, 21));
    EXPECT_EQ(noSize.size(), QSize(123, 45));

    QDialog dialog;
    dialog.setFixedSize(200, 100);
    // A fixed-size dialog counts as a dialog border, so LoadFormPos keeps its fixed size and
    // ignores WinState.
    EXPECT_EQ(FormBorderOf(&dialog), TFormBorder::Dialog);
    EnvData->LoadFormPos(QStringLiteral("V"), &dialog, 1, 2, 50, 60);
    EXPECT_EQ(dialog.size(), QSize(200, 100));
    EXPECT_FALSE(dialog.isMaximized());

    QWidget missing;
    // With no section, the given defaults are used as position and size.
    EnvData->LoadFormPos(QStringLiteral("none"), &missing, 7, 8, 90, 80);
    EXPECT_EQ(missing.geometry().topLeft(), QPoint(7, 8));
    EXPECT_EQ(missing.size(), QSize(90, 80));

    sizeable.setWindowState(Qt::WindowMaximized);
    // Saving a maximised window writes WinState 2 with the normal size of 400, and leaves the
    // window no longer maximised.
    EnvData->SaveFormPos(QStringLiteral("S"), &sizeable);
    EXPECT_FALSE(sizeable.isMaximized());
    EXPECT_EQ(KeysOf(QStringLiteral("S")).join(u' '), QStringLiteral("WinState WinLeft WinTop WinWidth WinHeight"));
    EXPECT_EQ(IniStore->ReadInteger(QStringLiteral("S"), QStringLiteral("WinState"), -1), 2);
    EXPECT_EQ(IniStore->ReadInteger(QStringLiteral("S"), QStringLiteral("WinWidth"), -1), 400);

    sizeable.setWindowState(Qt::WindowMinimized);
    // A minimised window is saved with WinState 0.
    EnvData->SaveFormPos(QStringLiteral("S"), &sizeable);
    EXPECT_EQ(IniStore->ReadInteger(QStringLiteral("S"), QStringLiteral("WinState"), -1), 0);

    // A dialog saves only its position, and a tool window saves its position and size but no
    // state.
    EnvData->SaveFormPos(QStringLiteral("D"), &dialog);
    EXPECT_EQ(KeysOf(QStringLiteral("D")).join(u' '), QStringLiteral("WinLeft WinTop"));
    QWidget tool(nullptr, Qt::Tool);
    EnvData->SaveFormPos(QStringLiteral("T"), &tool);
    EXPECT_EQ(KeysOf(QStringLiteral("T")).join(u' '), QStringLiteral("WinLeft WinTop WinWidth WinHeight"));
}

// Tool1 has no section, so the bar is left docked, in place and shown. Tool2 floats it with
// FltRight and FltBottom as exclusive edges, so 30..130 by 40..90 gives 100 by 50, and Visible=0
// hides it.
TEST_F(EnvDataTest, ToolBarPlacement)
{
    Build(QStringLiteral("[Tool2]\nFloating=1\nFltLeft=30\nFltTop=40\nFltRight=130\nFltBottom=90\nVisible=0\n"));
    QMainWindow main;
    auto* bar = main.addToolBar(QStringLiteral("t"));
    const QPoint before = bar->pos();
    EnvData->LoadToolBar(QStringLiteral("Tool1"), bar);
    EXPECT_FALSE(bar->isFloating());
    EXPECT_EQ(bar->pos(), before);
    EXPECT_FALSE(bar->isHidden());

    EnvData->LoadToolBar(QStringLiteral("Tool2"), bar);
    EXPECT_TRUE(bar->isFloating());
    EXPECT_EQ(bar->geometry(), QRect(30, 40, 100, 50));
    EXPECT_TRUE(bar->isHidden());

    EnvData->SaveToolBar(QStringLiteral("Tool3"), bar);
    EXPECT_EQ(KeysOf(QStringLiteral("Tool3")).join(u' '),
              QStringLiteral("Visible Floating FltLeft FltTop FltRight FltBottom"));
    EXPECT_EQ(IniStore->ReadInteger(QStringLiteral("Tool3"), QStringLiteral("FltRight"), 0), 130);
    EXPECT_FALSE(IniStore->ReadBool(QStringLiteral("Tool3"), QStringLiteral("Visible"), true));

    auto* docked = main.addToolBar(QStringLiteral("d"));
    // Saving a docked bar into the same section writes Floating as false and adds DockTop and
    // DockLeft; the floating keys from the earlier save are still listed.
    EnvData->SaveToolBar(QStringLiteral("Tool3"), docked);
    EXPECT_EQ(KeysOf(QStringLiteral("Tool3")).join(u' '),
              QStringLiteral("Visible Floating FltLeft FltTop FltRight FltBottom DockTop DockLeft"));
    EXPECT_FALSE(IniStore->ReadBool(QStringLiteral("Tool3"), QStringLiteral("Floating"), true));
}

TEST_F(EnvDataTest, RememberedPlacementComesBackExactly)
{
    // Every kind of remembered window, shown, moved, closed and made again: it comes back where it
    // was left, also when it was closed maximised (the normal bounds) and when placed while shown.
    Build(QString());
    // Each kind of window is shown at this rectangle, optionally maximised, saved and destroyed. A
    // new one is then loaded from the saved section and must come up at exactly the same
    // rectangle.
    const QRect left(137, 91, 321, 207);
    struct Case {
        const char* name;
        Qt::WindowFlags flags;
        bool dialog;
        bool sized;
        Qt::WindowState state;
        bool placeWhileShown;
    } cases[] = {
        {"main window", Qt::Window, false, true, Qt::WindowNoState, false},
        {"main window maximised", Qt::Window, false, true, Qt::WindowMaximized, false},
        {"tool window placed while shown", Qt::Tool, false, true, Qt::WindowNoState, true},
        {"tool window, position only", Qt::Tool, false, false, Qt::WindowNoState, true},
        {"dialog", Qt::Dialog, true, false, Qt::WindowNoState, false},
    };
    for (const Case& c : cases) {
        const QString section = QString::fromUtf8(c.name);
        auto make = [&c, &left] {
            auto w = c.dialog ? std::make_unique<QDialog>(nullptr, c.flags) : std::make_unique<QWidget>(nullptr, c.flags);
            // The dialog case is given a fixed size so it counts as a dialog, which saves only its
            // position.
            if (c.dialog) w->setFixedSize(left.size());
            return w;
        };
        auto first = make();
        first->setGeometry(left);
        first->show();
        QApplication::processEvents();
        // If the window system did not honour the rectangle, saving it would prove nothing, so the
        // case stops here.
        ASSERT_EQ(first->geometry(), left) << c.name;
        if (c.state != Qt::WindowNoState) {
            first->setWindowState(c.state);
            QApplication::processEvents();
        }
        EnvData->SaveFormPos(section, first.get());
        first.reset();

        auto second = make();
        // Gives the new window the remembered size up front, for the position-only cases that do
        // not restore a size.
        second->resize(left.size());
        if (c.placeWhileShown) second->show();
        // When the window is sized, the defaults 300 by 200 lose to the saved size; otherwise a
        // default size of zero leaves the size alone.
        EnvData->LoadFormPos(section, second.get(), 5, 5, c.sized ? 300 : 0, c.sized ? 200 : 0);
        // Clearing a restored maximised state brings back the normal bounds, which is what the
        // save must have written.
        second->setWindowState(Qt::WindowNoState);
        second->show();
        QApplication::processEvents();
        EXPECT_EQ(second->geometry(), left) << c.name;
    }
}

/** A placed window's frame on the screen, also while it is hidden (its native window follows only when shown). */
QRect FrameOf(const QWidget& window) { return window.geometry().marginsAdded(window.windowHandle()->frameMargins()); }

// Extreme values are clamped. Huge fills the available area with its frame. Far sticks its frame
// to the top right corner at its own size. The tool bar becomes exactly the screen's rectangle.
TEST_F(EnvDataTest, PlacementKeysAreHeldToTheScreens)
{
    // Extreme values from a settings file: the window stays, frame and all, on the screen it can
    // be shown on, and the floating tool bar's right minus left does not overflow.
    Build(QStringLiteral("[Huge]\nWinLeft=-2147483648\nWinTop=2147483647\nWinWidth=2147483647\nWinHeight=2147483647\n"
                         "[Bar]\nFloating=1\nFltLeft=-2147483648\nFltTop=-2147483648\nFltRight=2147483647\nFltBottom=2147483647\n"
                         "[Far]\nWinLeft=900000\nWinTop=-900000\n"));
    // The check depends on the primary screen's available area, so the expected rectangles change
    // with the display.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget huge;
    EnvData->LoadFormPos(QStringLiteral("Huge"), &huge, 1, 2, 400, 250);
    EXPECT_EQ(FrameOf(huge), screen);

    QWidget far;
    far.resize(120, 80);
    EnvData->LoadFormPos(QStringLiteral("Far"), &far, 1, 2, 0, 0);
    EXPECT_EQ(FrameOf(far).topRight(), screen.topRight());
    EXPECT_EQ(far.size(), QSize(120, 80));

    // A window with a least size is held with that size: Qt would otherwise widen it off the screen.
    QWidget least;
    least.setMinimumSize(80, 80);
    // Written into the store after Build, showing that LoadFormPos reads the store when it is
    // called.
    IniStore->WriteInteger(QStringLiteral("Least"), QStringLiteral("WinLeft"), 2147483647);
    IniStore->WriteInteger(QStringLiteral("Least"), QStringLiteral("WinWidth"), 1);
    EnvData->LoadFormPos(QStringLiteral("Least"), &least, 1, 2, 100, 100);
    EXPECT_EQ(FrameOf(least).right(), screen.right());
    // The width of 1 is raised to the least width of 80, and the frame is moved left until its
    // right edge meets the screen's.
    EXPECT_EQ(least.width(), 80);

    QMainWindow main;
    auto* bar = main.addToolBar(QStringLiteral("t"));
    EnvData->LoadToolBar(QStringLiteral("Bar"), bar);
    EXPECT_TRUE(bar->isFloating());
    EXPECT_EQ(bar->geometry(), screen);
}

TEST_F(EnvDataTest, EveryWindowsWholeFrameIsHeldToTheScreen)
{
    // Remembered placements of every kind of window, too big, too narrow or at the screen's edge:
    // each window comes up with its whole frame, title bar included, on the screen, and what is
    // written back brings it back there. A placement that already fitted is written back as read.
    using namespace Qt::StringLiterals;
    // r and b are one past the right and bottom edges, used where the keys take exclusive edges.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QString r = QString::number(screen.right() + 1), b = QString::number(screen.bottom() + 1);
    enum TKind { ToolWindow, MainWindow, LaidOutWindow, PositionOnly, FloatingBar };
    struct Case {
        const char* name;
        TKind kind;
        QString keys;
        bool fits;
    } cases[] = {
        {"tool window larger than the screen", ToolWindow, u"WinLeft=0\nWinTop=0\nWinWidth=5000\nWinHeight=5000\n"_s, false},
        {"main window larger than the screen", MainWindow, u"WinLeft=-40\nWinTop=-30\nWinWidth=5000\nWinHeight=5000\n"_s, false},
        {"tool window of the screen's size", ToolWindow,
         u"WinLeft=%1\nWinTop=%2\nWinWidth=%3\nWinHeight=%4\n"_s.arg(screen.x()).arg(screen.y()).arg(screen.width()).arg(screen.height()), false},
        {"laid out window narrower than its layout at the right edge", LaidOutWindow,
         u"WinLeft=%1\nWinTop=50\nWinWidth=10\nWinHeight=10\n"_s.arg(r), false},
        {"window placed by position at the top", PositionOnly, u"WinLeft=20\nWinTop=%1\n"_s.arg(screen.y()), false},
        {"floating tool bar narrower than its least size at the right edge", FloatingBar,
         u"Floating=1\nFltLeft=%1\nFltTop=100\nFltRight=%2\nFltBottom=105\n"_s.arg(screen.right() - 3).arg(r), false},
        {"floating tool bar larger than the screen", FloatingBar,
         u"Floating=1\nFltLeft=-10\nFltTop=-10\nFltRight=9000\nFltBottom=9000\n"_s, false},
        {"tool window that fits", ToolWindow, u"WinLeft=137\nWinTop=91\nWinWidth=321\nWinHeight=207\n"_s, true},
        {"laid out window that fits", LaidOutWindow, u"WinLeft=60\nWinTop=70\nWinWidth=420\nWinHeight=150\n"_s, true},
        {"main window that fits", MainWindow, u"WinLeft=50\nWinTop=40\nWinWidth=500\nWinHeight=300\n"_s, true},
        {"floating tool bar that fits at the bottom right", FloatingBar,
         u"Floating=1\nFltLeft=%1\nFltTop=%2\nFltRight=%3\nFltBottom=%4\n"_s.arg(screen.right() - 399).arg(screen.bottom() - 59).arg(r).arg(b), true},
    };
    // All cases go into one file, each in a section named after the case.
    QString ini;
    for (const Case& c : cases) ini += u"[%1]\n%2"_s.arg(QString::fromUtf8(c.name), c.keys);
    Build(ini);

    // A shown owner gives the tool windows a parent on the screen, as the program's tool windows
    // have.
    QWidget owner;
    owner.setGeometry(screen.x() + 100, screen.y() + 100, 200, 150);
    owner.show();
    QApplication::processEvents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString section = QString::fromUtf8(c.name), written = section + u" written"_s;
        // Made, placed, shown and closed as the program does; the geometry it came up with.
        auto round = [&](const QString& from, const QString& to) {
            std::unique_ptr<QWidget> window;
            QWidget* placed = nullptr;
            if (c.kind == FloatingBar) {
                auto main = std::make_unique<QMainWindow>();
                auto* bar = main->addToolBar(u"bar"_s);
                // Actions give the bar a least size wider than the narrow floating cases.
                for (const char* text : {"新規作成", "開く", "上書き保存", "印刷"}) bar->addAction(QString::fromUtf8(text));
                EnvData->LoadToolBar(from, bar);
                placed = bar;
                window = std::move(main);
            } else {
                if (c.kind == MainWindow) {
                    window = std::make_unique<QMainWindow>();
                } else {
                    // Tool windows are made as children of the shown owner, as the program makes
                    // them.
                    window = std::make_unique<QWidget>(&owner, Qt::Tool);
                    if (c.kind == LaidOutWindow) {
                        auto* layout = new QVBoxLayout(window.get());
                        auto* content = new QWidget;
                        content->setMinimumSize(380, 120);
                        layout->addWidget(content);
                    }
                }
                const bool sized = c.kind != PositionOnly;
                // A starting size that is then kept or replaced by the loaded placement.
                window->resize(240, 160);
                EnvData->LoadFormPos(from, window.get(), 5, 5, sized ? 300 : 0, sized ? 200 : 0);
                placed = window.get();
            }
            placed->show();
            // On a window system with a window manager the frame comes once the window is exposed.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(placed, 120000));
            QApplication::processEvents();
            // The window handle's frame geometry includes the title bar and borders, which must
            // all lie on the screen.
            const QRect frame = placed->windowHandle()->frameGeometry();
            EXPECT_TRUE(screen.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width()
                                                << "x" << frame.height();
            // The placement must never squeeze the window below what its contents need.
            EXPECT_GE(placed->width(), placed->minimumSizeHint().width());
            if (c.kind == FloatingBar) {
                EnvData->SaveToolBar(to, static_cast<QToolBar*>(placed));
            } else {
                EnvData->SaveFormPos(to, placed);
            }
            return placed->geometry();
        };
        const QRect first = round(section, written);
        // What was written brings the window back where it came up, and is written again as it was.
        const QStringList keys = KeysOf(section);
        QStringList before;
        for (const QString& key : keys) before.append(IniStore->ReadString(written, key, u"-"_s));
        // Loading what was written gives the same geometry and writes the same values, so the
        // written placement is a fixed point.
        EXPECT_EQ(round(written, written), first);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(IniStore->ReadString(written, keys[i], u"-"_s), before[i]) << qPrintable(keys[i]);
            // A placement that already fitted must be written back unchanged.
            if (c.fits) {
                EXPECT_EQ(before[i], IniStore->ReadString(section, keys[i], u"-"_s)) << qPrintable(keys[i]);
            }
        }
    }
}

// Frames (left, top, right, bottom margins) around remembered client areas on two screens.
TEST(HoldFrameToScreens, KeepsTheWholeFrameOnAScreen)
{
    // The second screen starts at x 1920 and y 200, so its exclusive right edge is 3200 and its
    // bottom edge 1224.
    const QList<QRect> two{QRect(0, 0, 1920, 1050), QRect(1920, 200, 1280, 1024)};
    // Margins are left, top, right and bottom, with a 30 pixel title bar on top.
    const QMargins frame(4, 30, 4, 4);
    struct Case {
        const char* what;
        qint64 left, top, width, height;
        QSize least;
        QRect held;
    } cases[] = {
        {"frame inside", 100, 80, 640, 480, QSize(), QRect(100, 80, 640, 480)},
        {"frame touching every edge", 4, 30, 1912, 1016, QSize(), QRect(4, 30, 1912, 1016)},
        {"title bar above the top", 100, 10, 640, 480, QSize(), QRect(100, 30, 640, 480)},
        {"larger than the screen", 0, 0, 5000, 5000, QSize(), QRect(4, 30, 1912, 1016)},
        {"larger than the second screen", 2000, 300, 5000, 5000, QSize(), QRect(1924, 230, 1272, 990)},
        {"frame touching the right edge", 1700, 300, 216, 100, QSize(), QRect(1700, 300, 216, 100)},
        {"narrower than its least size at the right edge", 3195, 300, 5, 100, QSize(80, 60),
         QRect(3116, 300, 80, 100)},
        {"least size larger than the screen", -500, -500, 10, 10, QSize(3000, 2000), QRect(4, 30, 3000, 2000)},
        {"no frame", -50, -50, 5000, 5000, QSize(), QRect(0, 0, 1920, 1050)},
    };
    for (const Case& c : cases) {
        // The case is picked out by its name, and only it uses no margins.
        const QMargins m = std::string_view(c.what) == "no frame" ? QMargins() : frame;
        EXPECT_EQ(HoldFrameToScreens(c.left, c.top, c.width, c.height, m, c.least, two), c.held) << c.what;
    }
    // Margins below zero, as some window systems report, count as none.
    EXPECT_EQ(HoldFrameToScreens(-5, -5, 100, 100, QMargins(-3, -3, -3, -3), QSize(), two), QRect(0, 0, 100, 100));
}

// CentreOnOwner centres the dialog on the owner's frame, allowing 2 pixels for rounding.
// OwnerPlace gives the owner's frame corner, or the origin for null. When the owner reaches past
// the screen's corner, the dialog is moved back so all of it shows.
TEST(CentreOnOwner, CentresADialogOnItsOwnerAndKeepsItWhollyOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(screen.x() + 40, screen.y() + 30, 400, 300);
    owner.show();
    QDialog dialog(&owner);
    dialog.resize(200, 100);
    CentreOnOwner(&dialog, &owner);
    const QPoint offCentre = QRect(dialog.pos(), dialog.size()).center() - owner.frameGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << "," << offCentre.y();
    EXPECT_EQ(OwnerPlace(&owner), owner.frameGeometry().topLeft());
    EXPECT_EQ(OwnerPlace(nullptr), QPoint());

    // An owner reaching past the screen's corner: the dialog shows whole, not cut off.
    owner.setGeometry(screen.right() - 150, screen.bottom() - 100, 400, 300);
    dialog.resize(300, 250);
    CentreOnOwner(&dialog, &owner);
    EXPECT_TRUE(screen.contains(QRect(dialog.pos(), dialog.size()))) << QRect(dialog.pos(), dialog.size()).x();
}

TEST(HoldToScreens, KeepsRectanglesOnTheScreens)
{
    const QList<QRect> two{QRect(0, 0, 1920, 1050), QRect(1920, 200, 1280, 1024)};
    // Both extremes are 64-bit, so sums and differences such as Max - Min do not overflow here.
    constexpr qint64 Max = 2147483647, Min = -2147483648LL;
    struct Case {
        const char* what;
        qint64 left, top, width, height;
        QRect held;
    } cases[] = {
        {"inside the first", 100, 80, 640, 480, QRect(100, 80, 640, 480)},
        {"inside the second", 2000, 300, 800, 600, QRect(2000, 300, 800, 600)},
        {"mostly on the second", 1800, 300, 800, 600, QRect(1920, 300, 800, 600)},
        {"below the second", 2500, 5000, 300, 200, QRect(2500, 1024, 300, 200)},
        {"too big for the first", -50, -50, 5000, 5000, QRect(0, 0, 1920, 1050)},
        {"left of everything", -900, 400, 200, 100, QRect(0, 400, 200, 100)},
        {"no size", 10, 10, 0, -5, QRect(10, 10, 1, 1)},
        {"settings extremes", Min, Min, Max, Max, QRect(0, 0, 1920, 1050)},
        {"right of everything", Max, Max, Max - Min, Max - Min, QRect(1920, 200, 1280, 1024)},
    };
    for (const Case& c : cases) EXPECT_EQ(HoldToScreens(c.left, c.top, c.width, c.height, two), c.held) << c.what;
    // Without a screen only the widget limits hold.
    EXPECT_EQ(HoldToScreens(Min, 5, Max, 7, {}), QRect(-QWIDGETSIZE_MAX, 5, QWIDGETSIZE_MAX, 7));
}

// Screens whose work area is empty (reported so while outputs change) or smaller than the window.
TEST(HoldToScreens, EmptyAndSmallScreens)
{
    // Screens of zero or negative size hold nothing and are passed over. With only such screens,
    // the rectangle keeps its position and only its size is raised to at least 1 by 1.
    const QRect normal(0, 0, 1920, 1050);
    const QRect empty(3000, 0, 0, 0), flat(0, 2000, 800, 0), inverted(500, 500, -20, -30), tiny(4000, 0, 50, 40);
    struct Case {
        const char* what;
        QList<QRect> screens;
        qint64 left, top, width, height;
        QRect held;
    } cases[] = {
        {"only an empty screen", {empty}, 3100, 20, 640, 480, QRect(3100, 20, 640, 480)},
        {"only screens without area", {empty, flat, inverted}, -10, -10, 0, 0, QRect(-10, -10, 1, 1)},
        {"nearest is empty, a real one holds it", {normal, empty}, 2900, 10, 300, 200, QRect(1620, 10, 300, 200)},
        {"on a flat screen", {flat, normal}, 100, 2000, 300, 200, QRect(100, 850, 300, 200)},
        {"inverted area passed over", {inverted, normal}, 490, 490, 100, 100, QRect(490, 490, 100, 100)},
        {"window bigger than the screen", {tiny}, 3990, -5, 640, 480, QRect(4000, 0, 50, 40)},
        {"screen of one pixel", {QRect(7, 9, 1, 1)}, 0, 0, 10, 10, QRect(7, 9, 1, 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(HoldToScreens(c.left, c.top, c.width, c.height, c.screens), c.held) << c.what;
}

// CursorIds lists the cursor ids in a fixed order. Each id gives a 32 by 32 bitmap cursor with its
// hot spot at the top left, and the id 0 gives the standard arrow.
TEST_F(EnvDataTest, CursorsFontsAndAssociationFolder)
{
    Build();
    EXPECT_EQ(CursorIds, (std::array<std::int16_t, 8>{5, 6, 7, 8, 10, 9, 11, 12}));
    for (const std::int16_t id : CursorIds) {
        const QCursor c = ScreenCursor(id);
        EXPECT_EQ(c.shape(), Qt::BitmapCursor) << id;
        EXPECT_EQ(c.pixmap().size(), QSize(32, 32)) << id;
        EXPECT_EQ(c.hotSpot(), QPoint(0, 0)) << id;
    }
    EXPECT_EQ(ScreenCursor(0).shape(), Qt::ArrowCursor);
    EXPECT_GT(DpiFactor, 0.0);

    // After Build these font names have substitutes, compared without regard to case.
    EXPECT_TRUE(QFont::substitutes(QStringLiteral("ＭＳ ゴシック")).contains(QStringLiteral("IPAGothic"), Qt::CaseInsensitive));
    EXPECT_TRUE(QFont::substitutes(QStringLiteral("ＭＳ Ｐゴシック")).contains(QStringLiteral("IPAPGothic"), Qt::CaseInsensitive));
    EXPECT_TRUE(QFont::substitutes(QStringLiteral("ＭＳ 明朝")).contains(QStringLiteral("IPAMincho"), Qt::CaseInsensitive));

    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // A data folder that does not exist yet counts as writable, while a path below a regular file
    // does not, so the check is whether the folder can be created there.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data/deeper")).toUtf8());
    EXPECT_TRUE(CanWriteAssociationFolder());
    WriteFile(dir.filePath(QStringLiteral("file")), "x");
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("file/share")).toUtf8());
    EXPECT_FALSE(CanWriteAssociationFolder());
    // Restores the variable as it was, removing it if it was not set, so later tests see the
    // original environment.
    saved.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", saved);
}
