#include "Fragment_draw.h"

#include "Envdata.h"
#include "TCanvas.h"
#include "Userfunc_link.h"
#include "Userfunc_text.h"

#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kIcon = 16;

/** The cache key of a link: ".html" for web pages, ".one" for OneNote, else the extension. */
QString IconKey(const QString& link)
{
    if (link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        link.startsWith(QLatin1String("https:"), Qt::CaseInsensitive))
        return QStringLiteral(".html");
    if (link.startsWith(QLatin1String("onenote:///"), Qt::CaseInsensitive)) return QStringLiteral(".one");
    const qsizetype slash = std::max(link.lastIndexOf(u'/'), link.lastIndexOf(u'\\'));
    const qsizetype dot = link.lastIndexOf(u'.');
    return dot > slash ? link.mid(dot).toLower() : QString();
}

/** A plain page with a folded corner: the icon of a type the icon theme does not know. */
const QImage& OwnPageImage()
{
    static const QImage image = [] {
        QImage img(kIcon, kIcon, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        const QPolygon page({QPoint(2, 0), QPoint(10, 0), QPoint(14, 4), QPoint(14, 15), QPoint(2, 15)});
        p.setPen(QColor(96, 96, 96));
        p.setBrush(Qt::white);
        p.drawPolygon(page);
        p.drawPolyline(QPolygon({QPoint(10, 0), QPoint(10, 4), QPoint(14, 4)}));
        // A few text lines on the page.
        p.setPen(QColor(160, 160, 160));
        for (int y = 7; y <= 12; y += 2) p.drawLine(4, y, 12, y);
        return img;
    }();
    return image;
}

/** The icon as a 16 x 16 picture; null when it gives no visible pixel. */
QImage IconImage(const QIcon& icon)
{
    if (icon.isNull()) return {};
    QImage img = icon.pixmap(QSize(kIcon, kIcon), 1.0).toImage();
    if (img.isNull()) return {};
    if (img.size() != QSize(kIcon, kIcon))
        img = img.scaled(kIcon, kIcon, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) != 0) return img;
    }
    return {};
}

QIcon IconOf(const QImage& img) { return QIcon(QPixmap::fromImage(img)); }

/** The theme's icon of the file type that the extension key names, or null. */
QImage ThemeTypeImage(const QString& key)
{
    const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(QStringLiteral("x") + key, QMimeDatabase::MatchExtension);
    QImage img = IconImage(QIcon::fromTheme(type.iconName()));
    if (img.isNull()) img = IconImage(QIcon::fromTheme(type.genericIconName()));
    return img;
}

/** The icon of a link by its key (and the program Associate names for it), cached by key. */
QImage TypeImage(const QString& link, const QString& key)
{
    QHash<QString, QIcon>& cache = EnvData->ExtIconCache;
    if (const auto it = cache.constFind(key); it != cache.constEnd()) return IconImage(*it);
    QImage img;
    const QString program = UnquoteStr(EnvData->GetAssociation(link));
    if (!program.isEmpty()) img = IconImage(QIcon::fromTheme(QFileInfo(program).completeBaseName()));
    if (img.isNull()) img = ThemeTypeImage(key);
    if (img.isNull()) img = OwnPageImage();
    cache.insert(key, IconOf(img));
    return img;
}

/** The picture of an icon or cursor file itself, cached by path; a null entry records a failure. */
QImage FileOwnImage(const QString& path)
{
    QHash<QString, QIcon>& cache = EnvData->PathIconCache;
    auto it = cache.constFind(path);
    if (it == cache.constEnd()) {
        QImageReader reader(path);
        const QImage img = reader.read();
        it = cache.insert(path, img.isNull() ? QIcon() : IconOf(img));
    }
    return IconImage(*it);
}

} // namespace

bool DrawLinkIcon(const QString& link, TCanvas& canvas, int x, int y, bool pressed)
{
    const QString key = IconKey(link);
    QImage img;
    if (ExtInList(key, QStringLiteral(".ico.cur"))) img = FileOwnImage(link);
    if (img.isNull()) img = TypeImage(link, key);
    if (img.isNull()) return false;
    if (!pressed) {
        canvas.Draw(x, y, img);
        return true;
    }
    // Pressed: the icon on a white square, the whole square inverted.
    QImage square(kIcon, kIcon, QImage::Format_RGB32);
    square.fill(Qt::white);
    {
        QPainter p(&square);
        p.drawImage(0, 0, img);
    }
    square.invertPixels();
    canvas.Draw(x, y, square);
    return true;
}

void ClearLinkIconFailures()
{
    for (QHash<QString, QIcon>* cache : {&EnvData->PathIconCache, &EnvData->ExtIconCache})
        cache->removeIf([](const auto& entry) { return entry.value().isNull(); });
}
