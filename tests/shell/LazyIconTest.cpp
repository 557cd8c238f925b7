#include "LazyIcon.h"
#include "LazyIconPixels.h"
#include "Main.h"
#include "MainShellFixture.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QIcon::Mode Modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};

/** Every icon file of the program by its resource path. */
QStringList IconFiles()
{
    BtnImgIcon(0); // registers the resources
    QStringList files{u":/icons/mindtessel2.svg"_s};
    for (int i = 0; i < BtnImgCount; ++i) files.append(u":/icons/btn%1.svg"_s.arg(i, 2, 10, QLatin1Char('0')));
    return files;
}

/** The icon drawn by QIcon::paint into a transparent image of this device pixel ratio. */
QImage Painted(const QIcon& icon, const QSize& size, qreal ratio, QIcon::Mode mode)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(QPoint(0, 0), size), Qt::AlignCenter, mode);
    return image;
}

/** The icon and Qt's own icon of the file give the same pictures and sizes. */
void ExpectSameAsFileIcon(const QIcon& icon, const QString& file, const QSize& size, qreal ratio)
{
    const QIcon svg(file); // a new one each time: Qt keeps its pictures by icon, not by palette
    const QString where = u"%1 %2x%3 @%4"_s.arg(file).arg(size.width()).arg(size.height()).arg(ratio);
    for (const QIcon::Mode mode : Modes) {
        for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
            const QPixmap got = icon.pixmap(size, ratio, mode, state);
            const QPixmap want = svg.pixmap(size, ratio, mode, state);
            ASSERT_FALSE(want.isNull()) << qPrintable(where);
            EXPECT_EQ(got.devicePixelRatio(), want.devicePixelRatio()) << qPrintable(where) << " mode " << mode;
            ASSERT_EQ(got.size(), want.size()) << qPrintable(where) << " mode " << mode;
            EXPECT_EQ(got.toImage(), want.toImage()) << qPrintable(where) << " mode " << mode << " state " << state;
        }
        EXPECT_EQ(icon.actualSize(size, mode), svg.actualSize(size, mode)) << qPrintable(where);
        EXPECT_EQ(Painted(icon, size, ratio, mode), Painted(svg, size, ratio, mode)) << qPrintable(where) << " mode " << mode;
    }
}

/** Sets a palette whose disabled and highlight colours differ from the default ones; restores it. */
class TOddPalette {
public:
    explicit TOddPalette(const QColor& window)
    {
        QPalette palette = mOld;
        palette.setColor(QPalette::Disabled, QPalette::Window, window);
        palette.setColor(QPalette::Normal, QPalette::Highlight, window.darker());
        QApplication::setPalette(palette);
    }
    ~TOddPalette() { QApplication::setPalette(mOld); }

private:
    QPalette mOld = QApplication::palette();
};

} // namespace

TEST(LazyIcon, BuiltPixelsAreWhatTheSvgFilesRenderNow)
{
    // Read from the source folder, not from the program: pixels left from an older file fail here.
    const QDir sources(QStringLiteral(MT_ICONS_DIR));
    ASSERT_GT(IconPixelsTableSize, 0);
    for (int i = 0; i < IconPixelsTableSize; ++i) {
        const TIconPixels& p = IconPixelsTable[i];
        const QString path = sources.filePath(QString::fromUtf8(p.FileName).section(u'/', -1));
        const QSize asked(p.AskedWidth, p.AskedHeight);
        const QImage built = BuiltIconPixels(QString::fromUtf8(p.FileName), asked);
        ASSERT_FALSE(built.isNull()) << p.FileName;
        EXPECT_EQ(built, QIcon(path).pixmap(asked, 1.0).toImage())
            << qPrintable(path) << " at " << asked.width() << "x" << asked.height();
    }
    EXPECT_TRUE(BuiltIconPixels(u":/icons/btn00.svg"_s, QSize(21, 21)).isNull());
    EXPECT_TRUE(BuiltIconPixels(u":/icons/none.svg"_s, QSize(20, 20)).isNull());
}

TEST(LazyIcon, EveryFileSizeModeAndRatioLooksAsTheFileIcon)
{
    // Built sizes (16, 18, 20 at ratios 1 and 2) and sizes read from the file (24, 48, ratio 1.5).
    for (const QString& file : IconFiles()) {
        const QIcon icon = LazyFileIcon(file);
        for (const int size : {16, 18, 20, 24, 48})
            for (const qreal ratio : {1.0, 1.5, 2.0}) ExpectSameAsFileIcon(icon, file, QSize(size, size), ratio);
        EXPECT_EQ(icon.availableSizes(), QIcon(file).availableSizes()) << qPrintable(file);
        EXPECT_FALSE(icon.isNull());
    }
}

TEST(LazyIcon, DisabledAndSelectedFollowThePalette)
{
    // Made once, then asked again after the palette changed: the new palette's pictures.
    const QString file = u":/icons/btn05.svg"_s;
    const QIcon icon = LazyFileIcon(file);
    for (const QColor& window : {QColor(Qt::darkRed), QColor(Qt::cyan)}) {
        TOddPalette palette(window);
        for (const qreal ratio : {1.0, 2.0}) ExpectSameAsFileIcon(icon, file, QSize(20, 20), ratio);
    }
    ExpectSameAsFileIcon(icon, file, QSize(20, 20), 1.0);
}

TEST(LazyIcon, AMissingFileIsANullPictureOnceRead)
{
    const QIcon icon = LazyFileIcon(u":/icons/none.svg"_s);
    EXPECT_FALSE(icon.isNull()); // not read to lay out menus
    EXPECT_TRUE(icon.pixmap(QSize(20, 20)).isNull());
    EXPECT_TRUE(icon.isNull());
}

TEST_F(MainShell, TheFirstScreenReadsNoIconFile)
{
    // The tool bars (enabled and disabled buttons) and the program icon in the document window's
    // title bar are shown from the pixels made at build time. A window system that shows the
    // program icon gets it at its own sizes, read from the file.
    if (QGuiApplication::platformName() != u"offscreen"_s) GTEST_SKIP() << "the window system asks for the icon";
    struct TWindowIcon {
        QIcon Old = QApplication::windowIcon();
        TWindowIcon() { QApplication::setWindowIcon(ProgramIcon()); } // as the program starts
        ~TWindowIcon() { QApplication::setWindowIcon(Old); }
    } windowIcon;
    const QString doc = WriteDoc(u"one.mtd"_s, QString(), 1);
    const int before = LazyIconFileReads();
    Start({doc});
    ASSERT_NE(Form->ActiveDoc(), nullptr);
    Form->grab();
    EXPECT_EQ(LazyIconFileReads(), before);
}
