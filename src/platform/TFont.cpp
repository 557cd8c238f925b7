#include "TFont.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>

#include <cmath>

namespace {
int gPixelsPerInch = 96;
}

int TFont::PixelsPerInch() { return gPixelsPerInch; }
void TFont::SetPixelsPerInch(int ppi) { gPixelsPerInch = ppi > 0 ? ppi : 96; }

int TFont::Size() const
{
    // VCL: Size = -MulDiv(Height, 72, PixelsPerInch), rounded to nearest.
    return static_cast<int>(std::lround(-mHeight * 72.0 / gPixelsPerInch));
}

void TFont::SetSize(int points)
{
    mHeight = -static_cast<int>(std::lround(points * static_cast<double>(gPixelsPerInch) / 72.0));
}

QFont TFont::ToQFont() const
{
    QFont f(InstalledFamily(FaceName()));
    const int h = mHeight;
    // A negative height is the character (em) height; a positive one the cell height, which
    // Qt has no direct notion of, so it is taken as the pixel size as well.
    f.setPixelSize(std::max(1, h < 0 ? -h : h));
    f.setBold(Style.Bold);
    f.setItalic(Style.Italic);
    f.setUnderline(Style.Underline);
    f.setStrikeOut(Style.StrikeOut);
    return f;
}

void RegisterFontSubstitutions()
{
    const QStringList gothic = {QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"),
                                QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP")};
    const QStringList pGothic = {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                                 QStringLiteral("Noto Sans CJK JP")};
    const QStringList mincho = {QStringLiteral("IPAMincho"), QStringLiteral("IPAexMincho"),
                                QStringLiteral("Noto Serif CJK JP")};
    const QStringList pMincho = {QStringLiteral("IPAPMincho"), QStringLiteral("IPAexMincho"),
                                 QStringLiteral("Noto Serif CJK JP")};
    const struct {
        const char16_t* face;
        const QStringList& to;
    } faces[] = {
        {u"ＭＳ ゴシック", gothic},     {u"MS Gothic", gothic},      {u"ＭＳ Ｐゴシック", pGothic},
        {u"MS PGothic", pGothic},       {u"MS UI Gothic", pGothic},  {u"メイリオ", pGothic},
        {u"Meiryo", pGothic},           {u"Meiryo UI", pGothic},     {u"游ゴシック", pGothic},
        {u"Yu Gothic", pGothic},        {u"ＭＳ 明朝", mincho},      {u"MS Mincho", mincho},
        {u"ＭＳ Ｐ明朝", pMincho},      {u"MS PMincho", pMincho},    {u"游明朝", pMincho},
        {u"Yu Mincho", pMincho},
    };
    for (const auto& f : faces) QFont::insertSubstitutions(QString::fromUtf16(f.face), f.to);
}

QString InstalledFamily(const QString& face)
{
    // Asking Qt for an absent face costs a font fallback search for every script before it
    // tries the substitutes; the answer never changes while the program runs.
    static QMutex lock;
    static QHash<QString, QString> resolved;
    const QMutexLocker locker(&lock);
    if (const auto it = resolved.constFind(face); it != resolved.constEnd()) return *it;
    QString family = face;
    // Qt keeps the substitutes in lower case; the family is handed over as the font system spells it.
    const QStringList substitutes = QFont::substitutes(face);
    if (!substitutes.isEmpty()) {
        const QStringList installed = QFontDatabase::families();
        auto installedSpelling = [&](const QString& name) {
            for (const QString& family : installed)
                if (family.compare(name, Qt::CaseInsensitive) == 0) return family;
            return QString();
        };
        if (installedSpelling(face).isEmpty())
            for (const QString& substitute : substitutes)
                if (const QString spelled = installedSpelling(substitute); !spelled.isEmpty()) {
                    family = spelled;
                    break;
                }
    }
    resolved.insert(face, family);
    return family;
}
