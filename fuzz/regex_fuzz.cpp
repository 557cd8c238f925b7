// Regular expressions through the project's matcher: any pattern compiles or is refused, and
// any text is searched within the step budget, with the same answer each time. The first byte
// chooses case folding (bit 0) and whether the text is raw UTF-16 (bit 1, lone surrogates
// included) or UTF-8; the pattern (UTF-8) runs to the first zero byte and the text follows it.

#include "FuzzSupport.h"

#include "RegexMatch.h"
#include "Userfunc_text.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const size_t restSize = size - 1;
    const void* zero = std::memchr(rest, 0, restSize);
    const size_t patternSize = zero ? size_t(static_cast<const char*>(zero) - rest) : restSize;
    const QString pattern = QString::fromUtf8(rest, qsizetype(patternSize));
    const char* textBytes = rest + std::min(patternSize + 1, restSize);
    const size_t textSize = restSize - std::min(patternSize + 1, restSize);
    const QString text = (flags & 2)
                             ? QString(reinterpret_cast<const QChar*>(textBytes), qsizetype(textSize / 2))
                             : QString::fromUtf8(textBytes, qsizetype(textSize));

    const TRegexMatcher matcher(pattern, flags & 1);
    FUZZ_CHECK(matcher.IsValid() == IsValidRegEx(pattern) || pattern.isEmpty());
    if (!matcher.IsValid()) {
        FUZZ_CHECK(!matcher.ErrorText().isEmpty());
        return 0;
    }
    const TRegexResult test = matcher.Test(text);
    bool failed = false;
    const QList<TRegexMatch> all = matcher.FindAll(text, &failed);
    // Left to right, inside the text, never overlapping, never two at one index.
    qsizetype end = 0, last = -1;
    for (const TRegexMatch& m : all) {
        FUZZ_CHECK(m.Index > last && m.Index >= end && m.Length >= 0 && m.Index + m.Length <= text.size());
        last = m.Index;
        end = m.Index + m.Length;
    }
    if (!failed && test != TRegexResult::Failed) FUZZ_CHECK((test == TRegexResult::Match) == !all.isEmpty());
    // The answer is the text's own, counted in steps: the same on the matcher's first text and on
    // any later one.
    FUZZ_CHECK(matcher.Test(text) == test);
    return 0;
}
