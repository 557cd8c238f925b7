#include "AppStyle.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QStyleFactory>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

/**
 * The widget drawn by the given style into a white image of this device pixel ratio, only within
 * region when it is given (as when a part of a window is painted again).
 */
QImage Drawn(QWidget& widget, QStyle& style, qreal ratio, const QRegion& region = QRegion())
{
    widget.setStyle(&style);
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    widget.render(&painter, QPoint(), region);
    return image;
}

class AppStyleTest : public ::testing::Test {
protected:
    std::unique_ptr<QStyle> Fusion{QStyleFactory::create(u"Fusion"_s)};
    TAppStyle App;

    void ExpectSameAsFusion(QWidget& widget, const char* what)
    {
        // The whole, and a part across several strips: a strip must keep within the part.
        const QRect part = QRect(QPoint(0, 0), widget.size()).adjusted(5, 3, -widget.width() / 3, -widget.height() / 3);
        for (const QRegion& region : {QRegion(), QRegion(part)})
            for (const qreal ratio : {1.0, 1.5, 2.0}) {
                const QImage fusion = Drawn(widget, *Fusion, ratio, region);
                const QImage app = Drawn(widget, App, ratio, region);
                EXPECT_EQ(app, fusion) << what << " at ratio " << ratio << (region.isEmpty() ? "" : " in a part");
            }
    }
};

} // namespace

// Tool bars are painted in strips; every pixel must be what the default style paints.
TEST_F(AppStyleTest, ToolBarStripsPaintWhatTheDefaultStylePaints)
{
    ASSERT_TRUE(Fusion);
    QMainWindow window;
    window.resize(700, 500);
    auto* top = new QToolBar(u"top"_s);
    auto* left = new QToolBar(u"left"_s);
    for (QToolBar* bar : {top, left})
        for (int i = 0; i < 6; ++i) bar->addAction(u"action %1"_s.arg(i));
    window.addToolBar(Qt::TopToolBarArea, top);
    window.addToolBarBreak();
    auto* second = new QToolBar(u"second"_s);
    second->addAction(u"more"_s);
    window.addToolBar(Qt::TopToolBarArea, second);
    window.addToolBar(Qt::LeftToolBarArea, left);
    window.ensurePolished();
    window.layout()->activate();
    ExpectSameAsFusion(*top, "top tool bar");
    ExpectSameAsFusion(*second, "second top tool bar");
    ExpectSameAsFusion(*left, "left tool bar");
}
