#include "Fragment.h"

#include "Envdata.h"
#include "Fragment_draw.h"
#include "RegexMatch.h"
#include "TCanvas.h"
#include "Userfunc_draw.h"
#include "Userfunc_search.h"
#include "Userfunc_text.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <span>

namespace {

/** Swaps the colours of the code units [from, from + length). */
void MarkHit(std::vector<TColor>& fg, std::vector<TColor>& bg, qsizetype from, qsizetype length)
{
    const qsizetype end = std::min<qsizetype>(from + length, static_cast<qsizetype>(fg.size()));
    for (qsizetype i = std::max<qsizetype>(from, 0); i < end; ++i) {
        fg[static_cast<size_t>(i)] = EnvData->SelFrgBG;
        bg[static_cast<size_t>(i)] = EnvData->SelFrgFG;
    }
}

/** The regex hits of text for the current search, found again only when cache does not hold them. */
const QList<TRegexMatch>& RegexHits(const TTextSearch& search, const QString& text, TSearchHitCache& cache)
{
    const QString& query = search.Term();
    const bool caseless = !search.IsCaseSensitive();
    if (!cache.Filled || cache.Caseless != caseless || cache.Query != query || cache.Text != text) {
        // A search stopped by the budget is kept as well: trying again at each paint would only
        // stop again.
        cache.Hits = search.HitRanges(text);
        cache.Text = text;
        cache.Query = query;
        cache.Caseless = caseless;
        cache.Filled = true;
    }
    return cache.Hits;
}

} // namespace

QList<TTextLine> BreakTextLines(const QString& text, int maxLines, int limit, const QString& crString,
                                bool acceptCR, const std::function<int(const QString&)>& width)
{
    QList<TTextLine> lines;
    const qsizetype len = text.size();
    // 1-based position of the next break string relative to s (0: none), as the line loop counts.
    auto findBreak = [&](qsizetype s) -> qsizetype {
        if (crString.isEmpty() || s >= len) return 0;
        const qsizetype at = text.indexOf(crString, s);
        return at < 0 ? 0 : at - s + 1;
    };

    qsizetype s = 0;     // start of the current line
    qsizetype guess = 1; // where the search for the line's end starts: the last line's length
    for (;;) {
        const qsizetype b = findBreak(s);
        const bool breakEnds = acceptCR && b > 0;
        const qsizetype room = breakEnds ? b - 1 : len - s;
        const qsizetype over = FirstOverflow(width, text, s, room, limit, guess);
        if (over > 0) {
            // The line ends before the character that did not fit (a pair is one character); one
            // too wide alone stays.
            const bool pairLast = over >= 2 && text[s + over - 2].isHighSurrogate() && text[s + over - 1].isLowSurrogate();
            const qsizetype last = pairLast ? 2 : 1;
            const qsizetype take = over > last ? over - last : over;
            lines.append({s, take});
            s += take;
            guess = take + 1;
            if (s >= len) return lines;
        } else if (breakEnds) {
            lines.append({s, b - 1});
            s += b - 1 + crString.size();
        } else {
            lines.append({s, len - s});
            return lines;
        }
        if (lines.size() >= maxLines) return lines;
    }
}

void SearchHighlightColors(const QString& text, std::vector<TColor>& fg, std::vector<TColor>& bg,
                           TSearchHitCache* cache)
{
    const size_t len = static_cast<size_t>(text.size());
    fg.assign(len, EnvData->SelFrgFG);
    bg.assign(len, EnvData->SelFrgBG);
    if (EnvData->SearchText.isEmpty() || text.isEmpty()) return;

    // The word passes are the search window's too: one rule, one compiled search for every card.
    const TTextSearch& search = HighlightSearch();
    if (search.IsRegex()) {
        TSearchHitCache once;
        for (const TRegexMatch& m : RegexHits(search, text, cache ? *cache : once)) MarkHit(fg, bg, m.Index, m.Length);
        return;
    }
    for (const TRegexMatch& m : search.HitRanges(text)) MarkHit(fg, bg, m.Index, m.Length);
}

void TFragment::RenderText(TCanvas& canvas, int left, int top, int right, int bottom, int margin, int interline,
                           TCanvas* measure)
{
    const int pitch = CanvasLineHeight(canvas, interline);
    const bool highlight = Selected && SearchHit && !EnvData->SearchText.isEmpty() && !EnvData->SearchNegate;
    const bool vertical = canvas.Font.IsVertical();
    const int limit = vertical ? bottom - top - 2 * margin : right - left - 2 * margin;

    const QList<TTextLine> lines = BreakTextLines(TX, HI, limit, EnvData->CR_String, EnvData->Accept_CR,
                                                  [m = measure ? measure : &canvas](const QString& t) { return m->TextWidth(t); });

    std::vector<TColor> fg, bg;
    if (highlight) {
        SearchHighlightColors(TX, fg, bg, &SearchHits);
        canvas.Font.Color = fg.empty() ? EnvData->SelFrgFG : fg.front();
        canvas.Brush.Color = bg.empty() ? EnvData->SelFrgBG : bg.front();
    }

    // Horizontal lines start below the margin less the font's internal leading.
    int m = margin;
    if (margin >= 1) {
        const int lead = std::max(0, canvas.TextHeight(QStringLiteral("Q")) - std::abs(canvas.Font.Height()));
        m = std::max(0, margin - lead);
    }
    const int x0 = left + margin, y0 = top + 2 + m;  // horizontal
    const int colRight = right - margin, colTop = top + margin; // vertical

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TTextLine& line = lines[i];
        const QString str = TX.mid(line.Start, line.Length);
        const int step = static_cast<int>(i) * pitch;
        if (highlight) {
            const auto from = static_cast<size_t>(line.Start);
            const std::span<const TColor> f = std::span<const TColor>(fg).subspan(std::min(from, fg.size()));
            const std::span<const TColor> g = std::span<const TColor>(bg).subspan(std::min(from, bg.size()));
            if (vertical) DrawColoredTextVert(canvas, colRight - step, colTop, str, f, g);
            else DrawColoredText(canvas, x0, y0 + step, str, f, g);
        } else if (vertical) {
            TextOutVert(canvas, colRight - step, colTop, str);
        } else {
            canvas.TextOut(x0, y0 + step, str);
        }
    }
}
