/*
 * Builds document pieces in memory for tests: Card makes a text fragment through the document,
 * Plate and Junction reshape a card into their own kind, and Line appends a relation line to the
 * document's line list. DocTest creates the settings before each test and destroys them after it.
 */
#include "DocBuilder.h"

#include "inistore.h"

void DocTest::SetUp()
{
    // A failed assertion here stops the test before its body runs.
    ASSERT_TRUE(settings.Create());
}

void DocTest::TearDown()
{
    settings.Destroy();
}

TGroupList Groups(std::initializer_list<int> groups)
{
    return Groups(std::vector<int>(groups));
}

TGroupList Groups(const std::vector<int>& groups)
{
    // Given groups overwrite the slots in order, so {3, 5} gives 3, 5, -1, -1, -1, -1, and an
    // empty list leaves 0 first.
    TGroupList list{0, -1, -1, -1, -1, -1};
    size_t i = 0;
    for (int g : groups) list[i++] = g;
    return list;
}

TFragment* DocBuilder::Card(int x, int y, std::initializer_list<int> groups, const QString& text, int w, int h)
{
    TFragment* frag = Doc.NewFragment(true);
    frag->Kind = fkText;
    frag->Rect = TRect(x, y, x + w, y + h);
    frag->Groups = Groups(groups);
    frag->TX = text;
    return frag;
}

TFragment* DocBuilder::Plate(int g, std::initializer_list<int> outer, const QString& text)
{
    TFragment* frag = Card(0, 0, {}, text);
    frag->Kind = fkPlate;
    frag->Groups = Groups(outer);
    frag->AddGroup(g, true, true);
    return frag;
}

TFragment* DocBuilder::Junction(int x, int y, std::initializer_list<int> groups)
{
    TFragment* frag = Card(x, y, groups, {}, 8, 8);
    frag->Kind = fkJunction;
    return frag;
}

TArrowLine* DocBuilder::Line(int kind, int from, int to)
{
    auto* line = new TArrowLine;
    line->Kind = kind;
    line->FR = from;
    line->TO = to;
    Doc.Lines->append(line);
    return line;
}
