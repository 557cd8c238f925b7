#include "LazyIcon.h"

#include "LazyIconPixels.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <cstring>
#include <optional>
#include <vector>

namespace {

int FileReads = 0;

/** The build's pictures of one file, in the order of the table. */
std::vector<const TIconPixels*> PixelsOfFile(const QString& fileName)
{
    std::vector<const TIconPixels*> found;
    const QByteArray name = fileName.toUtf8();
    for (int i = 0; i < IconPixelsTableSize; ++i)
        if (std::strcmp(IconPixelsTable[i].FileName, name.constData()) == 0) found.push_back(&IconPixelsTable[i]);
    return found;
}

const TIconPixels* PixelsForSize(const std::vector<const TIconPixels*>& pictures, const QSize& size)
{
    for (const TIconPixels* p : pictures)
        if (p->AskedWidth == size.width() && p->AskedHeight == size.height()) return p;
    return nullptr;
}

/** Wraps the build's pixels without copying them. */
QImage ImageOf(const TIconPixels& p)
{
    return QImage(reinterpret_cast<const uchar*>(p.Pixels), p.Width, p.Height, p.Width * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

/**
 * The picture of a mode other than normal, made from the normal one as Qt makes it for an icon
 * that has a file for the normal mode only: by the application's style with its palette.
 */
QPixmap PixmapOfMode(const QPixmap& normal, QIcon::Mode mode)
{
    if (mode == QIcon::Normal || !qobject_cast<QApplication*>(QCoreApplication::instance())) return normal;
    QStyleOption option(0);
    option.palette = QGuiApplication::palette();
    const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, normal, &option);
    return generated.isNull() ? normal : generated;
}

/**
 * Serves the build's pixels where it has them for the asked size in device pixels, and hands
 * every other size to the icon of the file, read at the first such request. Every size is
 * answered as the SVG icon engine answers it (the size in device pixels, the mode made by the
 * style), so the two ways give the same pictures.
 */
class TLazyFileIconEngine : public QIconEngine {
public:
    explicit TLazyFileIconEngine(QString fileName)
        : mFileName(std::move(fileName)), mPictures(PixelsOfFile(mFileName))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        QSize size = rect.size();
        if (painter->device()) size *= painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, DevicePixmap(size, mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return DevicePixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        return DevicePixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (const TIconPixels* p = PixelsForSize(mPictures, size)) return QSize(p->Width, p->Height);
        const QPixmap pm = DevicePixmap(size, mode, state);
        return pm.isNull() ? QSize() : pm.size();
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return File().availableSizes(mode, state);
    }
    QIconEngine* clone() const override { return new TLazyFileIconEngine(mFileName); }
    QString key() const override { return QStringLiteral("TLazyFileIconEngine"); }
    // Asked while menus and buttons are laid out: the files are the program's own, so they are
    // taken as there until read.
    bool isNull() override { return mPictures.empty() && mFile && mFile->isNull(); }

private:
    struct TMade {
        QSize Size;
        QIcon::Mode Mode;
        qint64 PaletteKey;
        const QStyle* Style;
        QPixmap Pixmap;
    };

    const QIcon& File()
    {
        if (!mFile) {
            ++FileReads;
            mFile = QIcon(mFileName);
        }
        return *mFile;
    }

    /** The picture at a size in device pixels, its ratio 1. */
    QPixmap DevicePixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
    {
        const TIconPixels* pictures = PixelsForSize(mPictures, size);
        if (!pictures) return File().pixmap(size, 1.0, mode, state);

        // The other modes follow the palette and the style, which may change.
        const qint64 paletteKey = QGuiApplication::palette().cacheKey();
        const QStyle* style = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
        for (const TMade& made : mMade)
            if (made.Size == size && made.Mode == mode && made.PaletteKey == paletteKey && made.Style == style)
                return made.Pixmap;
        const QPixmap pixmap = PixmapOfMode(QPixmap::fromImage(ImageOf(*pictures)), mode);
        std::erase_if(mMade, [&](const TMade& made) { return made.Size == size && made.Mode == mode; });
        mMade.push_back({size, mode, paletteKey, style, pixmap});
        return pixmap;
    }

    QString mFileName;
    std::vector<const TIconPixels*> mPictures;
    std::vector<TMade> mMade;
    std::optional<QIcon> mFile;
};

} // namespace

QIcon LazyFileIcon(const QString& fileName) { return QIcon(new TLazyFileIconEngine(fileName)); }

QImage BuiltIconPixels(const QString& fileName, const QSize& size)
{
    const TIconPixels* p = PixelsForSize(PixelsOfFile(fileName), size);
    return p ? ImageOf(*p) : QImage();
}

int LazyIconFileReads() { return FileReads; }
