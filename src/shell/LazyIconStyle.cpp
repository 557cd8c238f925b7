#include "LazyIconStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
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

} // namespace

TLazyIconStyle::TLazyIconStyle() : QProxyStyle() {}

QIcon TLazyIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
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

void TLazyIconStyle::Install()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (qobject_cast<TLazyIconStyle*>(QApplication::style())) return;
    QApplication::setStyle(new TLazyIconStyle);
}
