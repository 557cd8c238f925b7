#include "Errors.h"
#include "SelectionEnv.h"
#include "ShellOpen.h"

#include <chrono>

#include <vector>

namespace {

/** A small document of five shown cards and one hidden card, on a window. */
class Find : public SelectionTest {
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        MakeDoc(true);
        const char16_t* texts[] = {u"Apple pie", u"pear tart", u"apple and pear", u"Plum", u"grape123"};
        int y = 10;
        for (const char16_t* t : texts) {
            Cards.push_back(Build->Card(10, y, {}, QString::fromUtf16(t)));
            y += 40;
        }
        Hidden = Build->Card(200, 10, {}, QStringLiteral("apple hidden"));
        Hidden->Shown = false;
        SyncWinRects();
        Doc->UpdateGroups();
    }
    void Mode(bool regex, bool all, bool negate, bool caseSensitive)
    {
        EnvData->SearchRegex = regex;
        EnvData->SearchAll = all;
        EnvData->SearchNegate = negate;
        EnvData->SearchCase = caseSensitive;
    }
    /** The indexes (into Cards) of the selected cards. */
    std::vector<int> SelectedCards() const
    {
        std::vector<int> out;
        for (size_t i = 0; i < Cards.size(); ++i)
            if (Cards[i]->Selected) out.push_back(static_cast<int>(i));
        return out;
    }

    std::vector<TFragment*> Cards;
    TFragment* Hidden = nullptr;
};

struct FindCase {
    const char* Name;
    const char16_t* Query;
    bool Regex, All, Negate, Case;
    std::vector<int> Hits;
};

} // namespace

TEST_F(Find, QueriesOfEveryModeSelectExactlyTheHits)
{
    const FindCase cases[] = {
        {"any term", u"apple plum", false, false, false, false, {0, 2, 3}},
        {"all terms", u"apple pear", false, true, false, false, {2}},
        {"not all terms", u"apple pear", false, false, true, false, {0, 1, 3, 4}},
        {"no term", u"apple pear", false, true, true, false, {3, 4}},
        {"case kept", u"Apple", false, false, false, true, {0}},
        {"ideographic space splits", u"plum　tart", false, false, false, false, {1, 3}},
        {"escaped blank", u"pie\\s", false, false, false, false, {}},
        {"escaped blank inside", u"e\\sp", false, false, false, false, {0}},
        {"empty word query", u"", false, false, false, false, {0, 1, 2, 3, 4}},
        {"pattern", u"^p", true, false, false, false, {1, 3}},
        {"pattern case kept", u"^P", true, false, false, true, {3}},
        {"pattern digits", u"\\d{3}$", true, false, false, false, {4}},
        {"pattern matching empty", u"x*", true, false, false, false, {0, 1, 2, 3, 4}},
        {"empty pattern", u"", true, false, false, false, {0, 1, 2, 3, 4}},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Select({});
        Mode(c.Regex, c.All, c.Negate, c.Case);
        const int n = Doc->FindFragments(QString::fromUtf16(c.Query), false);
        EXPECT_EQ(n, static_cast<int>(c.Hits.size()));
        EXPECT_EQ(SelectedCards(), c.Hits);
        for (size_t i = 0; i < Cards.size(); ++i)
            EXPECT_EQ(Cards[i]->SearchHit, std::find(c.Hits.begin(), c.Hits.end(), int(i)) != c.Hits.end());
        EXPECT_FALSE(Hidden->Selected);
        EXPECT_FALSE(Hidden->SearchHit);
        EXPECT_EQ(Doc->SelFrags->Count(), n);
    }
}

TEST_F(Find, AnInvalidPatternRaisesBeforeAnythingChanges)
{
    Select({Cards[1], Cards[3]});
    Cards[1]->SearchHit = true;
    Mode(true, false, false, false);
    EXPECT_THROW(Doc->FindFragments(QStringLiteral("(unclosed"), false), EMindtesError);
    EXPECT_EQ(SelectedCards(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(Cards[1]->SearchHit);
}

TEST_F(Find, ATextThePatternFailsOnIsLeftOutAndReported)
{
    // Catastrophic on a long run of "a" only (its match limit or its time stops it): that card
    // counts as a miss, the cards after it are still searched, and the find says what it left out.
    Cards[2]->TX = QString(1000, u'a');
    Mode(true, false, false, false);
    Select({Cards[2], Cards[3]});
    try {
        Doc->FindFragments(QStringLiteral("(a|aa){1,18}[bc]|p"), false);
        ADD_FAILURE() << "no EFindIncomplete";
    } catch (const EFindIncomplete& e) {
        EXPECT_EQ(e.Hits, 4);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("1枚"))) << e.Message().toStdString();
    }
    EXPECT_EQ(SelectedCards(), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_FALSE(Cards[2]->SearchHit);
    EXPECT_TRUE(Cards[4]->SearchHit);
    EXPECT_EQ(Doc->SelFrags->Count(), 4);

    // Without the card the same pattern goes through.
    Cards[2]->TX = QStringLiteral("apple and pear");
    EXPECT_EQ(Doc->FindFragments(QStringLiteral("(a|aa){1,18}[bc]|p"), false), 5);
    EXPECT_EQ(SelectedCards(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(Find, PastItsTimeAFindStillFindsWhatThePatternIsQuickOn)
{
    // Milliseconds of backtracking on the run of "a", well within that text's own budget; with
    // the find's time already spent only that card is left out, and the quick ones are found.
    const QString pattern = QStringLiteral("(a|aa){1,12}[bc]|p");
    Cards[2]->TX = QString(60, u'a');
    Mode(true, false, false, false);
    Doc->FindTimeLimit = std::chrono::milliseconds(-1);
    try {
        Doc->FindFragments(pattern, false);
        ADD_FAILURE() << "no EFindIncomplete";
    } catch (const EFindIncomplete& e) {
        EXPECT_EQ(e.Hits, 4);
    }
    EXPECT_EQ(SelectedCards(), (std::vector<int>{0, 1, 3, 4}));

    // In its time the slow card is searched as well (and is no hit).
    Doc->FindTimeLimit = std::chrono::minutes(10);
    EXPECT_EQ(Doc->FindFragments(pattern, false), 4);
    EXPECT_EQ(SelectedCards(), (std::vector<int>{0, 1, 3, 4}));

    // A word search never runs out of time.
    Doc->FindTimeLimit = std::chrono::milliseconds(-1);
    Mode(false, false, false, false);
    EXPECT_EQ(Doc->FindFragments(QStringLiteral("p"), false), 4);
}

TEST_F(Find, RefineSearchesOnlyTheSelectionAndDropsItsMisses)
{
    Mode(false, false, false, false);
    Select({Cards[0], Cards[1], Cards[3]});
    const int n = Doc->FindFragments(QStringLiteral("p"), true);
    // "apple and pear" matches too but was not selected, so it stays out.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(SelectedCards(), (std::vector<int>{0, 1, 3}));
    EXPECT_FALSE(Cards[2]->SearchHit);

    const int m = Doc->FindFragments(QStringLiteral("tart"), true);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(SelectedCards(), (std::vector<int>{1}));
    EXPECT_TRUE(Cards[1]->SearchHit);
    EXPECT_FALSE(Cards[0]->SearchHit);
}

TEST_F(Find, RefineWithNothingSelectedFindsNothing)
{
    Mode(false, false, false, false);
    Select({});
    EXPECT_EQ(Doc->FindFragments(QString(), true), 0);
    EXPECT_TRUE(SelectedCards().empty());
}

TEST_F(Find, TheFirstHitInReadingOrderIsFocusedAndTheFindCursorReset)
{
    Mode(false, false, false, false);
    Doc->FindIndex = 3;
    // Reading order puts the card at the top first, whatever the list order.
    Cards[4]->Rect.Offset(0, -200);
    SyncWinRects();
    Doc->FindFragments(QStringLiteral("grape pear"), false);
    EXPECT_EQ(Doc->FindIndex, 0);
    ASSERT_FALSE(Doc->SelFrags->isEmpty());
    EXPECT_EQ(Doc->SelFrags->first(), Cards[4]);
    EXPECT_EQ(Doc->FocusFrag, Cards[4]);
    EXPECT_TRUE(Cards[4]->Focused);

    // Without a hit the cursor and focus are left alone.
    Doc->FindIndex = 2;
    EXPECT_EQ(Doc->FindFragments(QStringLiteral("kiwi"), false), 0);
    EXPECT_EQ(Doc->FindIndex, 2);
}

TEST_F(Find, FollowingALinkToTheDesktopOpensItOnce)
{
    std::vector<QString> opened;
    SetShellOpener([&](const QString& target, const QString&) {
        opened.push_back(target);
        return true;
    });
    Cards[0]->LK = QStringLiteral("https://example.com/a b");
    Doc->OpenLink(Cards[0]);
    SetShellOpener({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QStringLiteral("https://example.com/a b"));
}
