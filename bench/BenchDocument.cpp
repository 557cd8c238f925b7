/*
 * Builds a synthetic document in memory and can save it to a file. MakeBenchDocument lays the
 * cards out in blocks, ten blocks to a row on the sheet, and fills in each card's kind, text,
 * groups, link and dates. It then adds relation lines of the four kinds in turn.
 * WriteBenchDocument saves the result, first creating a temporary settings store and settings
 * object when none exists.
 */
#include "BenchDocument.h"

#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "TDateTime.h"
#include "arwline.h"
#include "inistore.h"

#include <QTemporaryDir>
#include <cmath>
#include <memory>

namespace {

constexpr int Groups = 100;
constexpr int CardWidth = 100, CardHeight = 40; // pixels on the sheet
constexpr int PitchX = 120, PitchY = 60;        // card to card
constexpr int BlockGap = 80;                    // between the groups' blocks

} // namespace

std::unique_ptr<TFragSet> MakeBenchDocument(int fragments)
{
    // With 10,000 fragments: perGroup 100, columns ceil(sqrt 100) = 10, rows 10, so a block is
    // 1280 x 680. Below 100 fragments, perGroup is clamped to 1.
    const int perGroup = std::max(1, fragments / Groups);
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(perGroup))));
    const int rows = (perGroup + columns - 1) / columns;
    const int blockWidth = columns * PitchX + BlockGap, blockHeight = rows * PitchY + BlockGap;

    auto doc = std::make_unique<TFragSet>(nullptr);
    doc->ScrWidth = 10 * blockWidth + 40;
    doc->ScrHeight = 10 * blockHeight + 40;
    TDateTime base = 0, time = 0;
    TryEncodeDate(2024, 5, 1, base);
    TryEncodeTime(9, 30, 0, 0, time);
    base += time;
    for (int i = 0; i < fragments; ++i) {
        // Past 100 blocks the index wraps: with 150 fragments (perGroup 1), card 120 lands in
        // block 20 and becomes its plate again.
        const int g = i / perGroup % Groups;  // block of the card
        const int k = i % perGroup;           // place in the block
        const int x = 20 + g % 10 * blockWidth + k % columns * PitchX;
        const int y = 40 + g / 10 * blockHeight + k / columns * PitchY;
        TFragment* frag = doc->NewFragment(true);
        // The first card of every block is its name plate.
        frag->Kind = k == 0 ? fkPlate : i % 97 == 0 ? fkJunction : i % 31 == 0 ? fkSymbol : fkText;
        frag->Rect = TRect(x, y, x + CardWidth, y + CardHeight);
        frag->TX = k == 0 ? QStringLiteral("グループ %1 の見出し").arg(g + 1)
                          : QStringLiteral("断片 %1 の本文です＼二行目には \"引用\" と # も").arg(i);
        // Every third non-plate card is also in the next group, and group 100 wraps to group 1.
        frag->Groups = {g + 1, k != 0 && i % 3 == 0 ? 1 + (g + 1) % Groups : -1, -1, -1, -1, -1};
        frag->LK = i % 4 == 1 ? QStringLiteral("/home/user/docs/note%1.txt").arg(i) : QString();
        // CT steps back twice as fast as MT, so each later card has MT after CT.
        frag->CT = base - i / 1440.0;
        frag->MT = base - i / 2880.0;
        frag->WD = 8;
        frag->HI = 2;
    }
    // The kinds take turns: a card and the next one in its block's row, a card and its group, two groups.
    for (int i = 0, made = 0; made < fragments / 2 && i + 1 < fragments; ++i) {
        // Skips the card in the last column of its row, so a card-to-card line never wraps to the
        // next row.
        if ((i % perGroup) % columns == columns - 1) continue;
        const int g = i / perGroup % Groups + 1;
        auto* line = new TArrowLine;
        line->Kind = 1 + made % 4;
        const bool groupFrom = line->Kind == lkGroupGroup || line->Kind == lkGroupFrag;
        const bool groupTo = line->Kind == lkGroupGroup || line->Kind == lkFragGroup;
        // Two groups are joined once at most: the pairs step through ever wider distances.
        const int q = made / 4;
        // Group pair q runs from group 1 + q % 100 at distance 1 + q / 100: q 0 gives 1 to 2, and
        // q 100 gives 1 to 3.
        line->FR = line->Kind == lkGroupGroup ? 1 + q % Groups : groupFrom ? g : i;
        line->TO = line->Kind == lkGroupGroup ? 1 + (q % Groups + 1 + q / Groups) % Groups : groupTo ? g : i + 1;
        line->LT = 1 + made % 6;
        // Only every fifth line gets a label.
        line->TX = made % 5 == 0 ? QStringLiteral("ラベル%1").arg(made) : QString();
        doc->Lines->append(line);
        ++made;
    }
    return doc;
}

bool WriteBenchDocument(const QString& path, int fragments)
{
    if (EnvData) return MakeBenchDocument(fragments)->SaveToFile(path, false);
    // The temporary folder is declared first, so it outlives the store and settings object deleted
    // below.
    QTemporaryDir dir;
    IniStore = new TIniStore(dir.filePath(QStringLiteral("Mindtes.INI")));
    EnvData = new TEnvData(nullptr);
    const bool ok = MakeBenchDocument(fragments)->SaveToFile(path, false);
    delete EnvData;
    EnvData = nullptr;
    delete IniStore;
    IniStore = nullptr;
    return ok;
}
