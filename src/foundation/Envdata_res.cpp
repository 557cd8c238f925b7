/*
 * Draws the program's custom mouse cursors and caches them by id, and also provides a small
 * link-mark bitmap, a check on whether the applications data folder can be written, and a
 * conversion from QFont to TFont. ScreenCursor is the only way into the cursor cache. On the first
 * request for an id it asks MakeCursor to draw that cursor into a 32×32 pixmap: the shared pointer
 * arrow first, then the tool picture for that id.
 */
#include "Envdata.h"

#include "FileAssoc.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>

// The only ids ScreenCursor draws and caches; any other id gets the standard arrow and is not
// stored.
const std::array<std::int16_t, 8> CursorIds = {HNDGRB_L, HNDGRB_R, HNDPIC_L, HNDPIC_R,
                                               LINE_TOOL, GROUP_TOOL, PAINT_TOOL, SPUIT_TOOL};

namespace {

QHash<int, QCursor>& CursorTable()
{
    // A function-local static is built on first use and keeps every drawn cursor for the rest of
    // the program.
    static QHash<int, QCursor> table;
    return table;
}

/** The small arrow at the hot spot (top-left) that every custom cursor carries. */
void DrawPointer(QPainter& p)
{
    // The tip is at (0,0), which is the hot spot that MakeCursor passes to QCursor.
    const QPointF arrow[] = {{0, 0}, {0, 11}, {3, 8}, {6, 13}, {8, 12}, {5, 7}, {9, 7}};
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    p.drawPolygon(arrow, 7);
}

/** A closed hand; the copying hand carries a plus sign; mirrored for the left hand. */
void DrawHand(QPainter& p, bool copy, bool left)
{
    p.save();
    if (left) {
        // Translating and then scaling by -1 maps x to 32 - x. The palm at x 12.5–25.5 ends up at
        // 6.5–19.5, and the plus sign at 27–31 ends up at 1–5.
        p.translate(32, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(12.5, 16.5, 13, 11), 3, 3);
    for (int i = 0; i < 4; ++i) p.drawRoundedRect(QRectF(12.5 + i * 3.25, 12.5, 3.25, 6), 1.5, 1.5);
    p.drawRoundedRect(QRectF(9.5, 19.5, 4, 6), 1.5, 1.5);
    if (copy) {
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(27, 25), QPointF(31, 25));
        p.drawLine(QPointF(29, 23), QPointF(29, 27));
    }
    p.restore();
}

QCursor MakeCursor(int id)
{
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    DrawPointer(p);
    // Resets the pen and brush after DrawPointer, because the hand and the paint bucket draw with
    // them.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    switch (id) {
    case HNDGRB_L: DrawHand(p, false, true); break;
    case HNDGRB_R: DrawHand(p, false, false); break;
    case HNDPIC_L: DrawHand(p, true, true); break;
    case HNDPIC_R: DrawHand(p, true, false); break;
    case GROUP_TOOL:
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(12.5, 14.5, 17, 13));
        break;
    case LINE_TOOL:
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(12, 28), QPointF(28, 12));
        p.drawLine(QPointF(28, 12), QPointF(22, 13));
        p.drawLine(QPointF(28, 12), QPointF(27, 18));
        break;
    case PAINT_TOOL: {
        QPainterPath bucket;
        bucket.addPolygon(QPolygonF({{13, 16}, {27, 16}, {25, 29}, {15, 29}}));
        p.drawPath(bucket);
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(12.5, 13.5, 15, 5));
        break;
    }
    case SPUIT_TOOL:
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(12, 12), QPointF(24, 24));
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(23, 23, 7, 7));
        break;
    default: break;
    }
    p.end();
    // Hot spot (0,0) matches the tip of the arrow drawn by DrawPointer.
    return QCursor(pix, 0, 0);
}

} // namespace

QCursor ScreenCursor(int id)
{
    // Drawn when first asked for: most sessions never see most of them.
    QHash<int, QCursor>& table = CursorTable();
    if (const auto found = table.constFind(id); found != table.cend()) return *found;
    if (std::find(CursorIds.begin(), CursorIds.end(), id) == CursorIds.end()) return QCursor(Qt::ArrowCursor);
    // Unknown ids returned above, so the table holds at most the eight cursors in CursorIds.
    return *table.insert(id, MakeCursor(id));
}

TBitmap MakeLinkMarkBitmap()
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QColor(0, 0, 128));
    p.drawRect(0, 0, 15, 15);
    // An arrow pointing up and right: "this leads elsewhere".
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.drawLine(4, 11, 11, 4);
    p.drawLine(6, 4, 11, 4);
    p.drawLine(11, 4, 11, 9);
    p.end();
    TBitmap bmp;
    // Drawn in RGB32 and converted to 24-bit BGR888 before it is stored in the TBitmap.
    bmp.Image = img.convertToFormat(QImage::Format_BGR888);
    return bmp;
}

bool CanWriteAssociationFolder()
{
    const QString data = UserDataHome();
    // The folder may not exist yet; then the nearest existing parent decides whether it can be made.
    QFileInfo info(QDir(data).filePath(QStringLiteral("applications")));
    // Walks up to the nearest ancestor that exists. At the root, absolutePath equals
    // absoluteFilePath, so the loop ends with false if even the root is missing.
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath()) return false;
        info = QFileInfo(parent);
    }
    // A file standing where a directory is expected gives false, as does a read-only ancestor.
    return info.isDir() && info.isWritable();
}

TFont FontFromQFont(const QFont& font)
{
    TFont f;
    f.Name = font.family();
    // pointSize is not positive for a font sized in pixels, so pixels are converted to points. For
    // example, 16 px at 96 pixels per inch gives 16 × 72 / 96 = 12 points.
    const int points = font.pointSize() > 0
                           ? font.pointSize()
                           : static_cast<int>(std::lround(font.pixelSize() * 72.0 / TFont::PixelsPerInch()));
    f.SetSize(points);
    f.Style.Bold = font.bold();
    f.Style.Italic = font.italic();
    return f;
}
