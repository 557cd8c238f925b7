/*
 * Tests BreakTextLines through a table of cases measured at a fixed ten pixels per character, then
 * the search highlighting that colours each character of a fragment's text. SearchHighlightColors
 * returns one foreground and one background colour per character, and Marks turns them into a
 * string so each expectation fits on one line. The highlighting tests change EnvData's search
 * fields between calls and check that the shared compiled search and the optional hit cache follow
 * each change.
 */
#include "DocBuilder.h"

#include "Fragment_draw.h"
#include "Userfunc_search.h"

#include <QStringList>
#include <functional>

namespace {

// Ten pixels per character; a surrogate pair is one character.
int TenPerChar(const QString& text)
{
    // Skipping low surrogates makes a surrogate pair count as one character, so it measures 10
    // like any letter.
    int n = 0;
    for (QChar c : text)
        if (!c.isLowSurrogate()) ++n;
    return n * 10;
}

// Turns the returned Start/Length spans back into the substrings they cover.
QStringList Lines(const QString& text, int maxLines, int limit, const QString& cr, bool acceptCR)
{
    QStringList out;
    for (const TTextLine& line : BreakTextLines(text, maxLines, limit, cr, acceptCR, TenPerChar))
        out << text.mid(line.Start, line.Length);
    return out;
}

struct BreakCase {
    const char* name;
    QString text;
    int maxLines;
    int limit;
    QString cr;
    bool acceptCR;
    QStringList expected;
};

// Lets gtest show a case by its name instead of its bytes.
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

const QString kFace = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, a surrogate pair

class BreakTextLinesTable : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakTextLinesTable, GivesTheExpectedLines)
{
    const BreakCase& c = GetParam();
    EXPECT_EQ(Lines(c.text, c.maxLines, c.limit, c.cr, c.acceptCR), c.expected) << c.name;
}

const QString kSlash = QStringLiteral("/");

// At limit 25 two characters fit (20) and a third does not (30). A line takes at least one
// character even past the limit, and maxLines 0 still yields one line. The break string splits
// only when acceptCR is on and it is not empty, and a pair that would overflow moves whole to the
// next line: "ab" is 20, adding the pair makes 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, BreakTextLinesTable,
    ::testing::Values(
        BreakCase{"EmptyTextIsOneEmptyLine", {}, 5, 100, kSlash, true, {QString()}},
        BreakCase{"FitsOnOneLine", QStringLiteral("abc"), 5, 30, kSlash, true, {QStringLiteral("abc")}},
        BreakCase{"BreaksAtTheWidth", QStringLiteral("abcdef"), 5, 25, kSlash, true,
                  {QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("ef")}},
        BreakCase{"StopsAfterMaxLines", QStringLiteral("abcdefghij"), 3, 25, kSlash, true,
                  {QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("ef")}},
        BreakCase{"NoMaxLinesStillWritesOne", QStringLiteral("abcdef"), 0, 25, kSlash, true, {QStringLiteral("ab")}},
        BreakCase{"BreakStringAccepted", QStringLiteral("a/b"), 5, 100, kSlash, true,
                  {QStringLiteral("a"), QStringLiteral("b")}},
        BreakCase{"BreakStringIgnoredWithoutAcceptCR", QStringLiteral("a/b"), 5, 100, kSlash, false,
                  {QStringLiteral("a/b")}},
        BreakCase{"BreakStringAtStartGivesEmptyLine", QStringLiteral("/a"), 5, 100, kSlash, true,
                  {QString(), QStringLiteral("a")}},
        BreakCase{"BreakStringAtEndGivesEmptyLastLine", QStringLiteral("a/"), 5, 100, kSlash, true,
                  {QStringLiteral("a"), QString()}},
        BreakCase{"TwoBreakStringsInARow", QStringLiteral("a//b"), 5, 100, kSlash, true,
                  {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        BreakCase{"LongBreakString", QStringLiteral("ab<br>cd"), 5, 100, QStringLiteral("<br>"), true,
                  {QStringLiteral("ab"), QStringLiteral("cd")}},
        BreakCase{"DefaultBreakString", QStringLiteral("あ＼い"), 5, 100, QStringLiteral("＼"), true,
                  {QStringLiteral("あ"), QStringLiteral("い")}},
        BreakCase{"EmptyBreakStringBreaksNothing", QStringLiteral("a/b"), 5, 100, QString(), true,
                  {QStringLiteral("a/b")}},
        BreakCase{"WidthAndBreakStringTogether", QStringLiteral("abc/d"), 5, 25, kSlash, true,
                  {QStringLiteral("ab"), QStringLiteral("c"), QStringLiteral("d")}},
        BreakCase{"NarrowBoxOneCharacterPerLine", QStringLiteral("abc"), 5, 5, kSlash, true,
                  {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        BreakCase{"SurrogatePairAloneInNarrowBox", QStringLiteral("a") + kFace + QStringLiteral("b"), 5, 5, kSlash,
                  true, {QStringLiteral("a"), kFace, QStringLiteral("b")}},
        BreakCase{"SurrogatePairMovesToTheNextLineWhole", QStringLiteral("ab") + kFace + QStringLiteral("c"), 5, 25,
                  kSlash, true, {QStringLiteral("ab"), kFace + QStringLiteral("c")}},
        BreakCase{"SurrogatePairBeforeBreakString", kFace + QStringLiteral("/x"), 5, 100, kSlash, true,
                  {kFace, QStringLiteral("x")}}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

// At limit 15 each pair takes a line of its own; the callback counts any piece ending in a high
// surrogate, which would mean a pair had been split.
TEST(BreakTextLines, NeverMeasuresHalfASurrogatePair)
{
    const QString text = kFace + kFace + kFace;
    int halves = 0;
    BreakTextLines(text, 9, 15, kSlash, true, [&](const QString& t) {
        if (!t.isEmpty() && t.back().isHighSurrogate()) ++halves;
        return TenPerChar(t);
    });
    EXPECT_EQ(halves, 0);
}

class SearchHighlightTest : public DocTest {
protected:
    // Fixed selection colours, so a hit shows as exactly these two swapped.
    void SetUp() override
    {
        DocTest::SetUp();
        EnvData->SelFrgFG = clRed;
        EnvData->SelFrgBG = clBlue;
    }
    // "x" for a character in the selection colours, "H" for a swapped (hit) one.
    static QString Marks(const QString& text)
    {
        std::vector<TColor> fg, bg;
        SearchHighlightColors(text, fg, bg);
        QString out;
        for (size_t i = 0; i < fg.size(); ++i) {
            if (fg[i] == clRed && bg[i] == clBlue) out += u'x';
            else if (fg[i] == clBlue && bg[i] == clRed) out += u'H';
            else out += u'?';
        }
        return out;
    }
};

TEST_F(SearchHighlightTest, WordsIgnoringCaseMarkEveryOccurrence)
{
    // Words ignore case unless SearchCase is set, so "Ab" is a hit only without it.
    EnvData->SearchText = QStringLiteral("ab");
    EXPECT_EQ(Marks(QStringLiteral("xAbyab")), QStringLiteral("xHHxHH"));
    EnvData->SearchCase = true;
    EXPECT_EQ(Marks(QStringLiteral("xAbyab")), QStringLiteral("xxxxHH"));
}

TEST_F(SearchHighlightTest, PassesSkipOccurrencesStartingInsideTheLastPass)
{
    // Pass 1 marks "x" at 0 and "abcdef" at 2..8; pass 2 starts at 8, so the "x" at 1 stays plain.
    EnvData->SearchText = QStringLiteral("x abcdef");
    EXPECT_EQ(Marks(QStringLiteral("xxabcdef")), QStringLiteral("HxHHHHHH"));
    // Later passes find later occurrences.
    EnvData->SearchText = QStringLiteral("abc cd");
    // "abc" at 0 and "cd" at 2 together mark 0 to 3, and the later "abc" at 6 is found as well.
    EXPECT_EQ(Marks(QStringLiteral("abcdxxabc")), QStringLiteral("HHHHxxHHH"));
}

TEST_F(SearchHighlightTest, RegularExpressionMarksEveryMatch)
{
    EnvData->SearchRegex = true;
    EnvData->SearchText = QStringLiteral("a+b");
    // Patterns ignore case too, so "AB" matches, while "-" and the lone "b" do not.
    EXPECT_EQ(Marks(QStringLiteral("aab-AB-b")), QStringLiteral("HHHxHHxx"));
    EnvData->SearchText = QStringLiteral("(");
    EXPECT_EQ(Marks(QStringLiteral("a(b")), QStringLiteral("xxx")); // invalid: nothing marked
}

// In "aAb+a": with SearchCase on, "A?b" matches only "Ab" at 1, and "b+" matches the single b.
// Back in words mode, "b+" is plain text and marks "b+" at 2 and 3.
TEST_F(SearchHighlightTest, TheSharedSearchFollowsEachChangeOfTheFind)
{
    // Every card shares one compiled search; a change of term, kind or case must reach it.
    struct Step {
        const char* name;
        std::function<void()> apply;
        QString marks; // of "aAb+a"
    } steps[] = {
        {"words", [] { EnvData->SearchText = QStringLiteral("a"); }, QStringLiteral("HHxxH")},
        {"case", [] { EnvData->SearchCase = true; }, QStringLiteral("HxxxH")},
        {"pattern", [] { EnvData->SearchRegex = true; EnvData->SearchText = QStringLiteral("A?b"); }, QStringLiteral("xHHxx")},
        {"term", [] { EnvData->SearchText = QStringLiteral("b+"); }, QStringLiteral("xxHxx")},
        {"caseless", [] { EnvData->SearchCase = false; EnvData->SearchText = QStringLiteral("A+"); }, QStringLiteral("HHxxH")},
        {"words again", [] { EnvData->SearchRegex = false; EnvData->SearchText = QStringLiteral("b+"); }, QStringLiteral("xxHHx")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply();
        EXPECT_EQ(Marks(QStringLiteral("aAb+a")), step.marks);
        // The shared search reports the term it was built from, which must equal SearchText after
        // every step.
        EXPECT_EQ(HighlightSearch().Term(), EnvData->SearchText);
    }
}

TEST_F(SearchHighlightTest, RegexHitsAreKeptUntilTextOrQueryChanges)
{
    EnvData->SearchRegex = true;
    EnvData->SearchText = QStringLiteral("b+");
    const QString text = QStringLiteral("abba");
    TSearchHitCache cache;
    std::vector<TColor> fg, bg;
    SearchHighlightColors(text, fg, bg, &cache);
    ASSERT_TRUE(cache.Filled);
    // Hits are start and length: "b+" in "abba" is the one hit {1, 2}.
    EXPECT_EQ(cache.Hits, (QList<TRegexMatch>{{1, 2}}));

    // While text and query stay, the kept hits are drawn without matching again.
    cache.Hits = {{0, 1}};
    SearchHighlightColors(text, fg, bg, &cache);
    EXPECT_EQ(fg[0], clBlue);
    EXPECT_EQ(fg[1], clRed);

    struct Change {
        const char* name;
        std::function<void()> apply;
        QString text;
        QList<TRegexMatch> hits;
    } changes[] = {
        {"text", [] {}, QStringLiteral("bab"), {{0, 1}, {2, 1}}},
        {"query", [] { EnvData->SearchText = QStringLiteral("a"); }, QStringLiteral("bab"), {{1, 1}}},
        {"case", [] { EnvData->SearchCase = true; }, QStringLiteral("bAb"), {}},
    };
    // Each change of text, term or case refills the cache: "a" in "bab" is {1, 1}, and with
    // SearchCase the "A" in "bAb" no longer matches.
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply();
        SearchHighlightColors(c.text, fg, bg, &cache);
        EXPECT_EQ(cache.Hits, c.hits);
    }
}

} // namespace
