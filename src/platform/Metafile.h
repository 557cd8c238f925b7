#pragma once
// Windows metafile player: reads .wmf (placeable or plain) and .emf pictures and plays their
// common GDI records through QPainter. Unknown records are skipped; damaged data stops playback
// at the first record that does not fit.

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QTransform>

class QPainter;

class TMetafile {
public:
    /** Reads the file; false (and an empty metafile) when it is not a readable metafile. */
    bool LoadFromFile(const QString& fileName);
    /** Reads a metafile held in memory; false (and an empty metafile) when it is not one. */
    bool LoadFromData(const QByteArray& data);
    void Clear();

    bool Empty() const { return Data.isEmpty(); }
    /** True for an enhanced metafile (.emf), false for a Windows metafile (.wmf). */
    bool Enhanced() const { return IsEmf; }
    /** Size of the picture in pixels at 96 dpi. */
    int Width() const { return WD; }
    int Height() const { return HT; }

    /** Plays the records scaled into target (painter coordinates), clipped to it. */
    void Draw(QPainter& p, const QRectF& target) const;

private:
    bool LoadWmf();
    bool LoadEmf();
    /** Plays the records; toTarget maps the metafile's device space to the painter's device. */
    void PlayWmf(QPainter& p, const QTransform& toTarget) const;
    void PlayEmf(QPainter& p, const QTransform& toTarget) const;

    QByteArray Data;   // the whole file; empty when nothing is loaded
    bool IsEmf = false;
    int WD = 0;        // width in pixels at 96 dpi
    int HT = 0;        // height in pixels at 96 dpi
    qsizetype RecordStart = 0; // offset of the first record after the header(s)
    int Objects = 0;   // size of the object table
    QRectF Frame;      // the picture's rectangle in the metafile's device space
    QRectF Window;     // WMF: initial window origin and extent (logical units)
    double DevPerMM = 0; // device units per millimetre
};
