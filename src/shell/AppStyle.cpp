#include "AppStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

/** An icon engine that makes its icon at the first call that needs it, then passes everything on. */
class TLazyIconEngine : public QIconEngine {
public:
    explicit TLazyIconEngine(std::function<QIcon()> make) : mShared(std::make_shared<Shared>(std::move(make))) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    QString iconName() override { return Icon().name(); }
    bool isNull() override { return Icon().isNull(); }
    QString key() const override { return QStringLiteral("TLazyIconEngine"); }
    // Copies share the icon, so it is made once for all of them.
    QIconEngine* clone() const override { return new TLazyIconEngine(*this); }

private:
    struct Shared {
        explicit Shared(std::function<QIcon()> make) : Make(std::move(make)) {}
        std::function<QIcon()> Make;
        std::optional<QIcon> Icon;
    };

    const QIcon& Icon()
    {
        Shared& s = *mShared;
        if (!s.Icon) {
            s.Icon = s.Make();
            s.Make = nullptr;
        }
        return *s.Icon;
    }

    std::shared_ptr<Shared> mShared;
};

/**
 * The longest strip in device pixels. The raster painter hands a fill to its threads from 96
 * spans on; a strip this long makes at most 64 spans of any line or gradient fill within it.
 */
constexpr int StripDevicePixels = 64;

/**
 * Runs paint once per strip across the long side of rect, clipped to the strip, on the raster
 * painter; once and unclipped elsewhere (printing, pictures) and where rect is short anyway.
 */
template <typename Paint>
void PaintInStrips(QPainter* painter, const QRect& rect, Paint&& paint)
{
    const QPaintEngine* engine = painter->paintEngine();
    const QTransform& transform = painter->worldTransform();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const qreal scale = ratio * std::max({std::abs(transform.m11()), std::abs(transform.m22()), 1.0});
    const int strip = std::max(1, int(StripDevicePixels / scale));
    const bool tall = rect.height() >= rect.width();
    const int length = tall ? rect.height() : rect.width();
    if (!engine || engine->type() != QPaintEngine::Raster || transform.type() > QTransform::TxScale || length <= strip) {
        paint();
        return;
    }
    for (int from = 0; from < length; from += strip) {
        const int extent = std::min(strip, length - from);
        const QRect part = tall ? QRect(rect.left(), rect.top() + from, rect.width(), extent)
                                : QRect(rect.left() + from, rect.top(), extent, rect.height());
        painter->save();
        painter->setClipRect(part, Qt::IntersectClip);
        paint();
        painter->restore();
    }
}

} // namespace

TAppStyle::TAppStyle() : QProxyStyle() {}

QIcon TAppStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    // The option and the widget may be gone when the icon is made: what the base style reads of
    // them (the layout direction, the widget's style and palette) is kept now.
    std::optional<QStyleOption> optionCopy;
    if (option) optionCopy = *option;
    QPointer<const QWidget> widgetRef(widget);
    QPointer<QStyle> base(baseStyle());
    return QIcon(new TLazyIconEngine([standardIcon, optionCopy, widgetRef, base]() {
        if (!base) return QIcon();
        return base->standardIcon(standardIcon, optionCopy ? &*optionCopy : nullptr, widgetRef.data());
    }));
}

void TAppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element != CE_ToolBar) return QProxyStyle::drawControl(element, option, painter, widget);
    PaintInStrips(painter, option->rect, [&] { QProxyStyle::drawControl(element, option, painter, widget); });
}

void TAppStyle::Install()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (qobject_cast<TAppStyle*>(QApplication::style())) return;
    QApplication::setStyle(new TAppStyle);
}
