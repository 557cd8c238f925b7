/*
 * Loads a WMF or EMF picture into memory and plays it into a rectangle on a QPainter. Loading
 * keeps the bytes, picks the format from the first four bytes and lets that format's reader set
 * the frame and size. Drawing builds one transform from the frame to the target and passes it to
 * the matching player.
 */
#include "Metafile.h"

#include <QFile>
#include <QPainter>
#include <algorithm>

bool TMetafile::LoadFromFile(const QString& fileName)
{
    Clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return LoadFromData(file.readAll());
}

bool TMetafile::LoadFromData(const QByteArray& data)
{
    Clear();
    Data = data;
    // Bytes 01 00 00 00 at the start mark an EMF; all other data is tried as WMF.
    IsEmf = data.size() >= 4 && data[0] == 1 && data[1] == 0 && data[2] == 0 && data[3] == 0;
    if (!(IsEmf ? LoadEmf() : LoadWmf()) || Frame.isEmpty() || !Frame.isValid()) {
        Clear();
        return false;
    }
    // A picture smaller than one pixel still reports a size of at least 1 by 1.
    WD = std::max(WD, 1);
    HT = std::max(HT, 1);
    return true;
}

void TMetafile::Clear()
{
    *this = TMetafile();
}

void TMetafile::Draw(QPainter& p, const QRectF& target) const
{
    if (Empty() || target.isEmpty() || Frame.isEmpty()) return;
    p.save();
    p.setClipRect(target, Qt::IntersectClip);
    // The playback sets whole transforms, so the painter's own one is folded in here.
    QTransform toTarget = QTransform::fromTranslate(-Frame.x(), -Frame.y());
    toTarget *= QTransform::fromScale(target.width() / Frame.width(), target.height() / Frame.height());
    toTarget *= QTransform::fromTranslate(target.x(), target.y());
    toTarget *= p.worldTransform();
    if (IsEmf)
        PlayEmf(p, toTarget);
    else
        PlayWmf(p, toTarget);
    p.restore();
}
