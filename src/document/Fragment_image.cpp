#include "Fragment.h"

#include "Envdata.h"
#include "Errors.h"
#include "Metafile.h"
#include "Userfunc_link.h"
#include "Usr_id3.h"
#include "Usr_wic.h"
#include "spiunit.h"

#include <QFileInfo>

namespace {

constexpr int PlaceholderSize = 48;

// size x WD / HI with the division truncating; no zoom (WD or HI of 0 or below) or a result
// beyond 32 bits is a failure.
int Zoomed(int size, int wd, int hi)
{
    if (wd <= 0 || hi <= 0) Abort();
    const qint64 v = static_cast<qint64>(size) * wd / hi;
    if (v > std::numeric_limits<int>::max()) Abort();
    return static_cast<int>(v);
}

bool DecodeWithPlugins(const QString& path, TBitmap& bitmap)
{
    return SpiManager && SpiManager->LoadPicture(path, &bitmap, nullptr);
}

} // namespace

void TFragment::LoadImage()
{
    PicWidth = PicHeight = PlaceholderSize;
    if (Kind != fkImage) return;
    Bitmap.Clear();
    if (!QFileInfo(LK).isFile()) {
        // A metafile of an earlier load would still be stretched into the placeholder.
        Metafile.reset();
        return;
    }

    try {
        const QString ext = QFileInfo(LK).suffix();
        if (ExtInList(ext, QStringLiteral(".wmf.emf"))) {
            // Loaded apart, so a failure leaves no half-read player behind.
            auto metafile = std::make_unique<TMetafile>();
            if (!metafile->LoadFromFile(LK) || metafile->Empty()) Abort();
            PicWidth = Zoomed(metafile->Width(), WD, HI);
            PicHeight = Zoomed(metafile->Height(), WD, HI);
            Metafile = std::move(metafile);
            BG = clNone;
            return;
        }

        Metafile.reset();
        bool loaded = false;
        if (ExtInList(ext, QStringLiteral(".mp3"))) {
            loaded = LoadId3Picture(LK, Bitmap);
        } else if (EnvData->UseSpiFirst) {
            loaded = DecodeWithPlugins(LK, Bitmap) || LoadWicFile(LK, Bitmap, wpkPreview);
        } else {
            loaded = LoadWicFile(LK, Bitmap, wpkPreview) || DecodeWithPlugins(LK, Bitmap);
        }
        if (!loaded || Bitmap.Empty()) Abort();

        PicWidth = Zoomed(Bitmap.Width(), WD, HI);
        PicHeight = Zoomed(Bitmap.Height(), WD, HI);
        if (WD != HI) {
            if (PicWidth <= 0 || PicHeight <= 0) Abort();
            TBitmap copy = Bitmap;
            if (!ScaleWicBitmap(copy, Bitmap, 0.0f, PicWidth, PicHeight, EnvData->WicScaleOpt)) Abort();
        }
        Bitmap.Transparent = BG == clNone;
    } catch (...) {
        // Never reported: the fragment keeps link, zoom and colours, so a later reload can succeed.
        Bitmap.Clear();
        Metafile.reset();
        PicWidth = PicHeight = PlaceholderSize;
    }
}
