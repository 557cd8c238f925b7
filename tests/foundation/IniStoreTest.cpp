/*
 * Tests TIniStore: loading INI text written in UTF-8 or UTF-16 with a byte-order mark or in code
 * page 932, case-insensitive lookup of sections and keys, parsing of integers, colors, booleans,
 * quoted strings and fonts, and writing back through UpdateFile. The fixture swaps the message box
 * for a responder that records each box and answers OK, so a test can count the error boxes a load
 * shows; TearDown removes it again. Writes change lines in memory and set Modified only when a
 * line changes, and UpdateFile writes UTF-8 with a byte-order mark and CRLF line ends, leaves a
 * file whose bytes already match in place, and never overwrites a file that failed to load.
 * DefaultIniPath is checked against the command line and the config folder.
 */
#include "inistore.h"

#include "CodePage.h"
#include "MessageBoxes.h"
#include "SettingsTestFiles.h"
#include "TFont.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Section name shared by most tests.
const QString S = QStringLiteral("S");

class IniStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Mindtes.INI"));
        // Error boxes are recorded with their caption and any other kind with "?", and each is
        // answered OK, so no dialog opens during a test.
        SetBoxResponder([this](TBoxKind kind, const QString& text, const QString& caption) {
            boxes.append({kind == TBoxKind::Error ? caption : QStringLiteral("?"), text});
            return mrOk;
        });
    }
    // The responder captures this, so it is cleared before the fixture goes away.
    void TearDown() override { SetBoxResponder({}); }

    void WriteBytes(const QByteArray& bytes) const { WriteFileBytes(path, bytes); }
    // Overload for files other than the store's own path.
    static void WriteBytes(const QString& file, const QByteArray& bytes) { WriteFileBytes(file, bytes); }
    QByteArray ReadBytes() const { return ReadFileBytes(path); }
    /** A store over a UTF-8 file of the given text. */
    std::unique_ptr<TIniStore> StoreOf(const QString& text)
    {
        WriteBytes(text.toUtf8());
        return std::make_unique<TIniStore>(path);
    }

    QTemporaryDir dir;
    QString path;
    QList<QPair<QString, QString>> boxes; // caption, text of each error box
};

struct EncodingCase {
    const char* name;
    QByteArray bytes;
};

} // namespace

TEST_F(IniStoreTest, ReadsEveryEncodingAndLineEnd)
{
    // One text with CRLF, LF, a lone CR and an empty line, so every line-end form has to split
    // lines.
    const QString text = QStringLiteral("[S]\r\nA=値\nB=x\rC=y\r\n\r\n[T]\nD=z");
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    // Builds UTF-16 by hand, low byte first for le and high byte first for be; each character here
    // is a single UTF-16 unit.
    for (const QChar c : text) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    // The code page 932 case has no byte-order mark and must give the same values as the others.
    const EncodingCase cases[] = {
        {"utf8 bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf16le bom", le},
        {"utf16be bom", be},
        {"cp932", QByteArray("[S]\r\nA=\x92l\nB=x\rC=y\r\n\r\n[T]\nD=z")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(c.bytes);
        TIniStore ini(path);
        EXPECT_FALSE(ini.ReadFailed());
        EXPECT_EQ(ini.ReadString(S, QStringLiteral("A"), {}), QStringLiteral("値"));
        EXPECT_EQ(ini.ReadString(S, QStringLiteral("B"), {}), QStringLiteral("x"));
        EXPECT_EQ(ini.ReadString(S, QStringLiteral("C"), {}), QStringLiteral("y"));
        // Lower-case names find [T] and D: sections and keys are looked up without regard to case.
        EXPECT_EQ(ini.ReadString(QStringLiteral("t"), QStringLiteral("d"), {}), QStringLiteral("z"));
        EXPECT_EQ(ini.Sections().size(), 2);
        // Loading alone never marks the store modified.
        EXPECT_FALSE(ini.Modified());
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(IniStoreTest, LineRulesKeepRawLinesAndDropCommentsAndEmptyLines)
{
    // Traced: "lost=1" and the first "[General] " stand before any section and are dropped; with
    // its trailing blank "[General] " is no header, so the second one stays a raw line of [A]; the
    // comment and empty line go, the blank-only line and "noequals" stay, "[]" opens a section
    // with an empty name and "[" is kept as a raw line of it.
    auto ini = StoreOf(QStringLiteral("lost=1\n[General] \n[A]\n;comment\n\n   \nnoequals\nkey = 5\n"
                                      "[General] \n[]\nx=1\n[\n"));
    // Each section is written as its header, its lines and an empty line, every line ending in
    // CRLF.
    EXPECT_EQ(ini->BuildText(), QStringLiteral("[A]\r\n   \r\nnoequals\r\nkey = 5\r\n[General] \r\n\r\n"
                                               "[]\r\nx=1\r\n[\r\n\r\n"));
    // The key is "key " with its blank, so "key" is absent and 7 comes back, while "key " gives
    // the untrimmed value " 5".
    EXPECT_EQ(ini->ReadInteger(QStringLiteral("A"), QStringLiteral("key"), 7), 7);
    EXPECT_EQ(ini->ReadString(QStringLiteral("A"), QStringLiteral("key "), {}), QStringLiteral(" 5"));
    // An empty section name finds the "[]" section; General never became a section.
    EXPECT_EQ(ini->ReadString(QString(), QStringLiteral("x"), {}), QStringLiteral("1"));
    EXPECT_EQ(ini->ReadString(QStringLiteral("General"), QStringLiteral("x"), QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST_F(IniStoreTest, IntegerAndBoolSyntax)
{
    struct Case {
        const char* value;
        int def;
        int expected;
    } cases[] = {{"12", 0, 12},           {" 12", 0, 12},     {"12 ", 3, 3},       {"$FF", 0, 255},
                 {"0xff", 0, 255},        {"xFF", 0, 255},    {"0XfF", 0, 255},    {"-16777208", 0, -16777208},
                 {"+7", 0, 7},            {"\"5\"", 0, 5},    {"", 9, 9},          {"abc", 9, 9},
                 {"2147483648", 9, 9},    {"-2147483648", 0, INT32_MIN},           {"$FF000008", 0, -16777208},
                 {"1.5", 9, 9}};
    // Each value goes through ReadInteger and ReadColor with the same result: a leading blank or
    // "+" is allowed, a trailing blank or a fraction gives the default, "$", "0x" and "x" mark hex
    // in any case, one pair of quotes is removed, decimal 2147483648 is past the int range and
    // gives the default, while $FF000008 is taken as a 32-bit pattern: 2^32 − 0xFF000008 =
    // 16777208, so -16777208.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto ini = StoreOf(QStringLiteral("[S]\nKey=%1\n").arg(QString::fromUtf8(c.value)));
        // "KEY" finds "Key" in the file.
        EXPECT_EQ(ini->ReadInteger(S, QStringLiteral("KEY"), c.def), c.expected);
        EXPECT_EQ(ini->ReadColor(S, QStringLiteral("key"), c.def), c.expected);
    }
    auto ini = StoreOf(QStringLiteral("[S]\nA=2\nB=true\nC=0\n"));
    // Any non-zero integer is true; "true" is not an integer, so B returns whichever default is
    // given, as does a missing section.
    EXPECT_TRUE(ini->ReadBool(S, QStringLiteral("A"), false));
    EXPECT_TRUE(ini->ReadBool(S, QStringLiteral("B"), true));
    EXPECT_FALSE(ini->ReadBool(S, QStringLiteral("B"), false));
    EXPECT_FALSE(ini->ReadBool(S, QStringLiteral("C"), true));
    EXPECT_TRUE(ini->ReadBool(QStringLiteral("none"), QStringLiteral("C"), true));
}

TEST_F(IniStoreTest, QuotesAroundAValueAreRemovedOnce)
{
    // One pair of surrounding quotes is removed: "" leaves an empty value, which returns the
    // default like F; a lone quote and quotes not at both ends stay.
    auto ini = StoreOf(QStringLiteral("[S]\nA=\"\"\nB=\"\nC=\"abc\"\nD=\"\"x\"\"\nE=a\"b\"\nF=\n"));
    const QString d = QStringLiteral("def");
    EXPECT_EQ(ini->ReadString(S, QStringLiteral("A"), d), d);
    EXPECT_EQ(ini->ReadString(S, QStringLiteral("B"), d), QStringLiteral("\""));
    EXPECT_EQ(ini->ReadString(S, QStringLiteral("C"), d), QStringLiteral("abc"));
    EXPECT_EQ(ini->ReadString(S, QStringLiteral("D"), d), QStringLiteral("\"x\""));
    EXPECT_EQ(ini->ReadString(S, QStringLiteral("E"), d), QStringLiteral("a\"b\""));
    EXPECT_EQ(ini->ReadString(S, QStringLiteral("F"), d), d);
    EXPECT_EQ(ini->ReadString(S, QStringLiteral("missing"), d), d);
}

// A value that starts and ends with a quote gets one extra pair in the file, so reading, which
// removes one pair, gives it back exactly; a lone quote is written as it is.
TEST_F(IniStoreTest, WrittenValuesComeBackExactlyAfterARestart)
{
    struct Case {
        const char* name;
        QString value;
        QString line; // the value as it stands in the file
    } cases[] = {
        {"quoted folder", QStringLiteral("\"x\""), QStringLiteral("\"\"x\"\"")},
        {"quoted pattern", QStringLiteral("\"[^\"]*\""), QStringLiteral("\"\"[^\"]*\"\"")},
        {"two quotes", QStringLiteral("\"\""), QStringLiteral("\"\"\"\"")},
        {"one quote", QStringLiteral("\""), QStringLiteral("\"")},
        {"quote at the start", QStringLiteral("\"a"), QStringLiteral("\"a")},
        {"inner quotes", QStringLiteral("a\"b\""), QStringLiteral("a\"b\"")},
        {"equals signs", QStringLiteral("a=b=c"), QStringLiteral("a=b=c")},
        {"blanks", QStringLiteral(" 値 "), QStringLiteral(" 値 ")},
    };
    TIniStore ini(path);
    for (const Case& c : cases) ini.WriteString(S, QString::fromUtf8(c.name), c.value);
    ASSERT_TRUE(ini.UpdateFile());
    TIniStore again(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(again.ReadString(S, QString::fromUtf8(c.name), QStringLiteral("def")), c.value);
        // The raw line is checked too, so the doubling is in the file and not only in memory.
        EXPECT_TRUE(again.Sections()[0].Lines.contains(QString::fromUtf8(c.name) + u'=' + c.line));
    }
    EXPECT_EQ(again.Sections()[0].Lines.size(), std::size(cases));
    // Written again as read, nothing changes.
    for (const Case& c : cases) again.WriteString(S, QString::fromUtf8(c.name), c.value);
    // The rewritten values match the existing lines, so Modified stays false.
    EXPECT_FALSE(again.Modified());
}

// A CRLF pair becomes one blank and any other CR or LF one blank each, so LF CR gives two; NUL and
// a lone surrogate become U+FFFD while a surrogate pair stays; no value can open a new line, key
// or section.
TEST_F(IniStoreTest, LineBreaksInAValueNeverSplitItIntoLinesOrKeys)
{
    struct Case {
        const char* name;
        QString value;
        QString read;
    } cases[] = {
        {"lf with a key", QStringLiteral("a\nb=c"), QStringLiteral("a b=c")},
        {"cr lf", QStringLiteral("a\r\nb"), QStringLiteral("a b")},
        {"lone cr", QStringLiteral("a\rb"), QStringLiteral("a b")},
        {"lf cr", QStringLiteral("a\n\rb"), QStringLiteral("a  b")},
        {"section header", QStringLiteral("x\n[Other]\ny=1"), QStringLiteral("x [Other] y=1")},
        {"quoted with a break", QStringLiteral("\"a\nb\""), QStringLiteral("\"a b\"")},
        {"nul", QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), QStringLiteral("a\uFFFDb")},
        {"lone surrogate", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), QStringLiteral("a\uFFFDb")},
        {"pair kept", QStringLiteral("a\U0001F600b"), QStringLiteral("a\U0001F600b")},
    };
    TIniStore ini(path);
    for (const Case& c : cases) ini.WriteString(S, QString::fromUtf8(c.name), c.value);
    // Raw section lines follow the same rule, so the break inside the jpg line does not split it.
    const QStringList raw{QStringLiteral("jpg=/usr/bin/a\nb=c"), QStringLiteral("png=x")};
    ini.WriteSectionLines(QStringLiteral("Associate"), &raw);
    ASSERT_TRUE(ini.UpdateFile());
    TIniStore again(path);
    EXPECT_FALSE(again.ReadFailed());
    ASSERT_EQ(again.Sections().size(), 2);
    // One line per written key: no break in a value started a new line.
    EXPECT_EQ(again.Sections()[0].Lines.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(again.ReadString(S, QString::fromUtf8(c.name), QStringLiteral("def")), c.read);
    }
    // The "b=c" after a break never became a key of its own.
    EXPECT_EQ(again.ReadString(S, QStringLiteral("b"), QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(again.Sections()[1].Lines,
              (QStringList{QStringLiteral("jpg=/usr/bin/a b=c"), QStringLiteral("png=x")}));
}

TEST_F(IniStoreTest, DuplicateKeysAndSectionsUseTheFirstAndKeepTheRest)
{
    auto ini = StoreOf(QStringLiteral("[General]\nK=1\nK=2\n[Other]\n[general]\nK=3\n"));
    // Of the duplicates, the first K in the first matching section answers; the later [general]
    // section is left as it was.
    EXPECT_EQ(ini->ReadInteger(QStringLiteral("GENERAL"), QStringLiteral("k"), 0), 1);
    ini->WriteInteger(QStringLiteral("General"), QStringLiteral("K"), 9);
    // A new key goes to the end of the first matching section, its quoted value doubled in the
    // file.
    ini->WriteString(QStringLiteral("GENERAL"), QStringLiteral("New"), QStringLiteral("\"q\""));
    EXPECT_EQ(ini->BuildText(), QStringLiteral("[General]\r\nK=9\r\nK=2\r\nNew=\"\"q\"\"\r\n\r\n[Other]\r\n\r\n"
                                               "[general]\r\nK=3\r\n\r\n"));
}

TEST_F(IniStoreTest, WritesMarkModifiedOnlyWhenTheLineChanges)
{
    struct Case {
        const char* existing;
        bool modified;
        const char* line;
    } cases[] = {{"GroupListOff=5", false, "GroupListOff=5"},
                 {"GroupListOFF=5", true, "GroupListOff=5"},
                 {"GroupListOff=6", true, "GroupListOff=5"},
                 {"Other=1", true, "GroupListOff=5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing);
        // Writing GroupListOff=5: an identical line leaves Modified false; a key in other case is
        // rewritten with the written key's case, a different value is replaced and a missing key
        // appended, each marking the store.
        auto ini = StoreOf(QStringLiteral("[Color]\n%1\n").arg(QString::fromUtf8(c.existing)));
        ini->WriteString(QStringLiteral("Color"), QStringLiteral("GroupListOff"), QStringLiteral("5"));
        EXPECT_EQ(ini->Modified(), c.modified);
        EXPECT_TRUE(ini->Sections()[0].Lines.contains(QString::fromUtf8(c.line)));
    }
}

TEST_F(IniStoreTest, TypedWritesAndNewSectionsAppendInOrder)
{
    TIniStore ini(path);
    // A store over a missing file starts with no sections.
    EXPECT_TRUE(ini.Sections().isEmpty());
    ini.WriteInteger(QStringLiteral("B"), QStringLiteral("N"), -16777208);
    ini.WriteBool(QStringLiteral("A"), QStringLiteral("T"), true);
    ini.WriteBool(QStringLiteral("A"), QStringLiteral("F"), false);
    // Sections appear in the order of their first write; "b" finds the existing [B], and booleans
    // are written as 1 and 0.
    ini.WriteString(QStringLiteral("b"), QStringLiteral("S"), QStringLiteral(" 値 "));
    EXPECT_EQ(ini.BuildText(), QStringLiteral("[B]\r\nN=-16777208\r\nS= 値 \r\n\r\n[A]\r\nT=1\r\nF=0\r\n\r\n"));
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_FALSE(ini.Modified());
    // The file holds the built text in UTF-8 after a byte-order mark.
    EXPECT_EQ(ReadBytes(), QByteArray("\xEF\xBB\xBF") + ini.BuildText().toUtf8());
}

TEST_F(IniStoreTest, FontsReadWithDefaultsAndWriteFourKeys)
{
    // FontCharset 384 = 0x180 comes back as 0x80, its low byte.
    auto ini = StoreOf(QStringLiteral("[F]\nFontCharset=384\nFontSize=14\nFontItalic=1\n"));
    TFont def;
    def.Name = QStringLiteral("ＭＳ ゴシック");
    def.SetSize(9);
    def.Style = {true, false, true, true};
    def.Color = clRed;
    const auto f = ini->ReadFont(QStringLiteral("F"), &def);
    EXPECT_EQ(f->Charset, 0x80);
    EXPECT_EQ(f->Name, def.Name);
    EXPECT_EQ(f->Size(), 14);
    // The file gives size 14 and italic; the style keeps the default's first flag, takes the
    // second from FontItalic and clears the last two, and the color does not come from the
    // default.
    EXPECT_EQ(f->Style, (TFontStyles{true, true, false, false}));
    EXPECT_NE(f->Color, clRed);

    // With no section and no default font: charset 128, an empty name, size 11 and no style flags.
    const auto bare = ini->ReadFont(QStringLiteral("none"), nullptr);
    EXPECT_EQ(bare->Charset, 128);
    EXPECT_EQ(bare->Name, QString());
    EXPECT_EQ(bare->Size(), 11);
    EXPECT_EQ(bare->Style, TFontStyles{});

    // WriteFont writes exactly these four keys: no charset, color or last two style flags.
    ini->WriteFont(QStringLiteral("G"), *f);
    EXPECT_EQ(ini->Sections().last().Lines,
              (QStringList{QStringLiteral("FontName=ＭＳ ゴシック"), QStringLiteral("FontSize=14"),
                           QStringLiteral("FontBold=1"), QStringLiteral("FontItalic=1")}));
}

TEST_F(IniStoreTest, SectionLinesAndDeleteKey)
{
    auto ini = StoreOf(QStringLiteral("[Associate]\njpg=/usr/bin/viewer\nraw line\n[S]\nA=1\nA=2\n"));
    QStringList target{QStringLiteral("old")};
    // A missing section leaves the target list as it was; a found one is copied whole, lines
    // without "=" included, and a null target is accepted.
    ini->ReadSectionLines(QStringLiteral("missing"), &target);
    EXPECT_EQ(target, QStringList{QStringLiteral("old")});
    ini->ReadSectionLines(QStringLiteral("associate"), &target);
    EXPECT_EQ(target, (QStringList{QStringLiteral("jpg=/usr/bin/viewer"), QStringLiteral("raw line")}));
    ini->ReadSectionLines(QStringLiteral("S"), nullptr);

    // Only the first A is removed and the store is not marked modified, so the second A now
    // answers with 2.
    ini->DeleteKey(S, QStringLiteral("a"));
    ini->DeleteKey(QStringLiteral("missing"), QStringLiteral("A"));
    EXPECT_FALSE(ini->Modified());
    EXPECT_EQ(ini->ReadInteger(S, QStringLiteral("A"), 0), 2);

    // Section lines mark the store even when unchanged; a name not yet present appends a new
    // section.
    ini->WriteSectionLines(QStringLiteral("Associate"), &target);
    EXPECT_TRUE(ini->Modified());
    ini->WriteSectionLines(QStringLiteral("New"), &target);
    EXPECT_EQ(ini->Sections().size(), 3);
    EXPECT_EQ(ini->Sections().last().Lines, target);
}

TEST_F(IniStoreTest, UpdateFileWritesOnlyWhatChanged)
{
    const QByteArray cp932("[S]\r\nA=\x92l\r\n");
    WriteBytes(cp932);
    {
        TIniStore ini(path);
        ini.DeleteKey(S, QStringLiteral("A"));
        ini.WriteString(S, QStringLiteral("B"), QString()); // adds a line: modified
        ini.DeleteKey(S, QStringLiteral("B"));
        // The store is modified, so the deletions of A and B are written with it, leaving the
        // section empty.
        EXPECT_TRUE(ini.UpdateFile());
        EXPECT_EQ(ReadBytes(), QByteArray("\xEF\xBB\xBF[S]\r\n\r\n"));
    }
    WriteBytes(cp932);
    {
        TIniStore ini(path);
        ini.DeleteKey(S, QStringLiteral("A"));
        // With only a deletion the store is not modified, so UpdateFile succeeds without writing
        // and the code page 932 bytes remain.
        EXPECT_TRUE(ini.UpdateFile());
        EXPECT_EQ(ReadBytes(), cp932);
        QStringList same{QStringLiteral("A=値")};
        // Section lines mark the store, so the same content is now written again as UTF-8 with a
        // byte-order mark.
        ini.WriteSectionLines(S, &same);
        EXPECT_TRUE(ini.UpdateFile());
        EXPECT_EQ(ReadBytes(), QByteArray("\xEF\xBB\xBF[S]\r\nA=\xE5\x80\xA4\r\n\r\n"));
    }
}

TEST_F(IniStoreTest, UnchangedTextLeavesTheFileUntouched)
{
    // A file exactly as the store writes it: the same lines written again change nothing on disk.
    const QByteArray written("\xEF\xBB\xBF[Associate]\r\njpg=/usr/bin/viewer\r\n\r\n[S]\r\nA=1\r\n\r\n");
    WriteBytes(written);
    // Inode of the file, or 0 when stat fails; an unchanged inode shows the file was not replaced.
    const auto inode = [this] {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t before = inode();
    TIniStore ini(path);
    QStringList lines;
    ini.ReadSectionLines(QStringLiteral("Associate"), &lines);
    ini.WriteSectionLines(QStringLiteral("Associate"), &lines);
    ini.WriteInteger(S, QStringLiteral("A"), 1);
    EXPECT_TRUE(ini.Modified()); // section lines always mark the store
    // The built bytes equal those on disk, so UpdateFile succeeds and clears Modified without
    // writing.
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(inode(), before); // not replaced by a new file
    EXPECT_EQ(ReadBytes(), written);

    // A real change is written; so is the same text over a file that differs from it.
    ini.WriteInteger(S, QStringLiteral("A"), 2);
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(TIniStore(path).ReadInteger(S, QStringLiteral("A"), 0), 2);
    WriteBytes(QByteArray("[S]\r\nA=2\r\n")); // another program's hand, no byte-order mark
    const QStringList same{QStringLiteral("A=2")};
    ini.WriteSectionLines(S, &same);
    // The text matches but the bytes on disk differ, so the file is written again with its
    // byte-order mark.
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_TRUE(ReadBytes().startsWith("\xEF\xBB\xBF[Associate]"));
}

TEST_F(IniStoreTest, FailedWriteKeepsTheOldFileAndTheModifiedFlag)
{
    // A file larger than the size limit set below, so that writing it again must fail.
    const QByteArray old = QByteArray("\xEF\xBB\xBF[S]\r\nA=") + QByteArray(4000, 'x') + "\r\n\r\n";
    WriteBytes(old);
    TIniStore ini(path);
    // The new 5000-character value makes the file larger than the 1024-byte limit set below.
    ini.WriteString(S, QStringLiteral("A"), QString(5000, u'y'));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that passing the limit fails the write with an error instead of ending
    // the process.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = ini.UpdateFile();
    // Limit and handler are restored before any check, so a failing assertion cannot leave them
    // set.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ReadBytes(), old);
    // Only the original file remains: no temporary or partial file is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Mindtes.INI")});
    // Modified survived the failure, so the retry without the limit writes the value.
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(TIniStore(path).ReadString(S, QStringLiteral("A"), {}), QString(5000, u'y'));
}

TEST_F(IniStoreTest, WriteFailsWhereNoFileCanBeMade)
{
    const QString plainFile = dir.filePath(QStringLiteral("plain"));
    WriteBytes(plainFile, "keep");
    const QString folder = dir.filePath(QStringLiteral("folder.INI"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inner")));
    // A path below a plain file and a path that is itself a folder: no file can be made at either.
    for (const QString& target : {plainFile + QStringLiteral("/Mindtes.INI"), folder}) {
        SCOPED_TRACE(target.toStdString());
        TIniStore ini(target);
        ini.WriteInteger(S, QStringLiteral("A"), 1);
        EXPECT_FALSE(ini.UpdateFile());
        EXPECT_TRUE(ini.Modified());
        // The value stays readable in memory after the failed write.
        EXPECT_EQ(ini.ReadInteger(S, QStringLiteral("A"), 0), 1);
    }
    QFile f(plainFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/inner")).isDir());
}

TEST_F(IniStoreTest, UnreadableOrDamagedFileStartsEmptyAndIsNeverOverwritten)
{
    const EncodingCase damaged[] = {
        {"bad utf8", QByteArray("\xEF\xBB\xBF[S]\r\nA=\xC3\x28\r\n")},
        {"odd utf16", QByteArray("\xFF\xFE[\0S\0]\0\n", 9)},
        {"bad cp932", QByteArray("[S]\r\nA=\x81\x20\r\n")},
        {"binary", QByteArray("[S]\r\nA=\0\0\0\r\n", 12)},
        // A surrogate without its partner has no UTF-8 form: writing would turn it into "?".
        {"lone high surrogate utf16le", QByteArray("\xFF\xFE[\0S\0]\0\r\0\n\0A\0=\0\x00\xD8x\0\r\0\n\0", 22)},
        {"lone low surrogate utf16be", QByteArray("\xFE\xFF\0[\0S\0]\0\r\0\n\xDC\x00\0=\0x\0\r\0\n", 22)},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        WriteBytes(c.bytes);
        TIniStore ini(path);
        EXPECT_TRUE(ini.ReadFailed());
        EXPECT_TRUE(ini.Sections().isEmpty());
        // Exactly one box per damaged file, with the error caption.
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].first, QStringLiteral("エラー"));
        EXPECT_TRUE(ini.UpdateFile()); // nothing changed, nothing to do
        ini.WriteInteger(S, QStringLiteral("A"), 1);
        // Once changed, the store still refuses to write over the file it could not read, and its
        // bytes stay as they were.
        EXPECT_FALSE(ini.UpdateFile());
        EXPECT_EQ(ReadBytes(), c.bytes);
    }
    boxes.clear();
    const QString folder = dir.filePath(QStringLiteral("isfolder.INI"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A folder at the path also fails to load and shows one box.
    TIniStore ini(folder);
    EXPECT_TRUE(ini.ReadFailed());
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(IniStoreTest, MissingCodePageConverterIsReportedAndTheFileKept)
{
    struct Restore {
        // The destructor clears the override even when an ASSERT leaves the test early.
        ~Restore() { OverrideConverterName(TextEncoding::CP932, {}); }
    } restore;
    OverrideConverterName(TextEncoding::CP932, "NO-SUCH-CODE-PAGE");
    const QByteArray bytes("[S]\r\nA=\x89\xDB\r\n"); // no byte-order mark, not UTF-8: code page 932
    WriteBytes(bytes);
    TIniStore ini(path);
    EXPECT_TRUE(ini.ReadFailed());
    ASSERT_EQ(boxes.size(), 1);
    // The box text names the code page that could not be used.
    EXPECT_TRUE(boxes[0].second.contains(QStringLiteral("CP932")));
    ini.WriteInteger(S, QStringLiteral("B"), 2);
    // As with damaged files, a store that failed to load does not write.
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_EQ(ReadBytes(), bytes);
}

TEST_F(IniStoreTest, MissingFileIsNoError)
{
    TIniStore ini(dir.filePath(QStringLiteral("none.INI")));
    EXPECT_FALSE(ini.ReadFailed());
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(ini.ReadInteger(S, QStringLiteral("A"), 42), 42);
    // Nothing was written, so UpdateFile succeeds and creates no file.
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_FALSE(QFileInfo::exists(ini.FileName()));
}

TEST_F(IniStoreTest, DefaultPathFollowsTheCommandLine)
{
    const QString cwd = QDir::currentPath();
    const QString exe = dir.filePath(QStringLiteral("mindtessel2"));
    struct Case {
        QStringList args;
        QString expected;
    } cases[] = {
        {{}, dir.filePath(QStringLiteral("mindtessel2.INI"))},
        {{QStringLiteral("doc.mtd"), QStringLiteral("-x")}, dir.filePath(QStringLiteral("mindtessel2.INI"))},
        {{QStringLiteral("-I")}, QDir(cwd).filePath(QStringLiteral("Mindtes.INI"))},
        {{QStringLiteral("-iother.ini")}, QDir(cwd).filePath(QStringLiteral("other.ini"))},
        {{QStringLiteral("-I/abs/my.INI"), QStringLiteral("doc.mtd")}, QStringLiteral("/abs/my.INI")},
    };
    // Traced: without an -I option the file sits next to the executable with its name plus ".INI";
    // "-I" alone gives Mindtes.INI in the current folder; a name after "-I" or "-i" is resolved
    // against the current folder unless absolute, and other arguments are ignored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        EXPECT_EQ(DefaultIniPath(c.args, exe), c.expected);
    }
    // A suffix on the executable's name is replaced, so prog.exe gives prog.INI.
    EXPECT_EQ(DefaultIniPath({}, dir.filePath(QStringLiteral("prog.exe"))), dir.filePath(QStringLiteral("prog.INI")));

    // An executable folder that cannot be written sends the file to the user's config folder.
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    const QString moved = DefaultIniPath({}, QStringLiteral("/nonexistent/folder/mindtessel2"));
    savedXdg.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", savedXdg);
    EXPECT_EQ(moved, dir.filePath(QStringLiteral("config/mindtessel2/mindtessel2.INI")));
    // The config subfolder exists afterwards, so DefaultIniPath creates it.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("config/mindtessel2"))).isDir());
}
