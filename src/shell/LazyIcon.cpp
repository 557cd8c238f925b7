#include "LazyIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <optional>

namespace {

/** Hands every request to the icon of the file, made at the first request. */
class TLazyFileIconEngine : public QIconEngine {
public:
    explicit TLazyFileIconEngine(QString fileName) : mFileName(std::move(fileName)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return Icon().availableSizes(mode, state); }
    QIconEngine* clone() const override { return new TLazyFileIconEngine(mFileName); }
    QString key() const override { return QStringLiteral("TLazyFileIconEngine"); }
    // Asked while menus and buttons are laid out: the files are the program's own, so they are
    // taken as there until read.
    bool isNull() override { return mIcon && mIcon->isNull(); }

private:
    const QIcon& Icon()
    {
        if (!mIcon) mIcon = QIcon(mFileName);
        return *mIcon;
    }

    QString mFileName;
    std::optional<QIcon> mIcon;
};

} // namespace

QIcon LazyFileIcon(const QString& fileName) { return QIcon(new TLazyFileIconEngine(fileName)); }
