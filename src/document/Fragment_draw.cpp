#include "Fragment.h"

#include "Envdata.h"
#include "Fraglist.h"
#include "Fragment_draw.h"
#include "Metafile.h"
#include "SheetWindow.h"
#include "TCanvas.h"
#include "Userfunc_draw.h"

#include <QPainter>
#include <cmath>
#include <utility>

namespace {

constexpr int kMark = 16; // link marks and icons are 16 x 16

/** The font of the kind: text cards (and unknown kinds), name plates, symbols; none for images and junctions. */
const TFont* KindFont(const TFragment& f)
{
    switch (f.Kind) {
    case fkImage:
    case fkJunction: return nullptr;
    case fkPlate: return f.PlateFont;
    case fkSymbol: return f.SymbolFont;
    default: return f.TextFont;
    }
}

/** Whether r meets the client area; touching edges count, as for erasing. */
bool MeetsClient(const TRect& r, const TRect& client)
{
    return client.Right >= r.Left && client.Bottom >= r.Top && r.Right >= client.Left && r.Bottom >= client.Top;
}

void FrameIn(TCanvas& canvas, const TRect& r, TColor color)
{
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = color;
    canvas.FrameRect(r);
}

void FillIn(TCanvas& canvas, const TRect& r, TColor color)
{
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = color;
    canvas.FillRect(r);
}

/** The extension of the link's last path part with its dot, or empty. */
QString LinkExt(const QString& link)
{
    const qsizetype slash = std::max(link.lastIndexOf(u'/'), link.lastIndexOf(u'\\'));
    const qsizetype dot = link.lastIndexOf(u'.');
    return dot > slash ? link.mid(dot) : QString();
}

bool HasExt(const QString& link, QLatin1StringView ext)
{
    return LinkExt(link).compare(ext, Qt::CaseInsensitive) == 0;
}

/** The link without the fragment anchor that follows the last ".MTD#". */
QString CutDocAnchor(const QString& link)
{
    const qsizetype at = link.lastIndexOf(QLatin1String(".MTD#"), -1, Qt::CaseInsensitive);
    return at < 0 ? link : link.left(at + 4);
}

void DrawMetafile(TCanvas& canvas, const TMetafile& metafile, const TRect& box)
{
    QPainter& p = canvas.Painter();
    p.save();
    metafile.Draw(p, QRectF(box.Left, box.Top, box.Width(), box.Height()));
    p.restore();
    canvas.Touch(box);
}

/**
 * The link mark at (x, y): the link's icon when LinkIsIcon is on and the link does not lead into
 * a document, else the LINKMARK bitmap; inverted while pressed. Only when ViewInfo.LinkMark is on.
 */
void DrawLinkMark(TCanvas& canvas, const QString& link, int x, int y, bool pressed)
{
    if (!EnvData->ViewInfo.LinkMark) return;
    const bool intoDocument = HasExt(link, QLatin1StringView(".mtd")) || link.startsWith(u'#');
    if (EnvData->LinkIsIcon && !intoDocument) {
        DrawLinkIcon(link, canvas, x, y, pressed);
        return;
    }
    const QImage& mark = EnvData->LinkMarkBitmap.Image;
    if (!pressed) {
        canvas.Draw(x, y, mark);
        return;
    }
    QImage inverted = mark.convertToFormat(QImage::Format_RGB32);
    inverted.invertPixels();
    canvas.Draw(x, y, inverted);
}

/** Makes every pixel of the key colour fully transparent (the see-through kinds' rendering). */
void KeyOut(QImage& img, TColor key)
{
    const QRgb rgb = ToQColor(key).rgb() & 0x00FFFFFFu;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == rgb) line[x] = 0;
    }
}

} // namespace

// ---- on the document window ------------------------------------------------------------------

void TFragment::Draw()
{
    if (!Owner || !Canvas) return;
    TCanvas& canvas = *Canvas;
    const TFont* font = KindFont(*this);
    const int margin = EnvData->Margin;

    // Layout: content size w x h, then the rectangles.
    int w = 8, h = 8;
    if (font) {
        canvas.Font = *font;
        w = Kind == fkSymbol ? canvas.TextWidth(TX) : WD * FullWidthCharWidth(canvas);
        h = HI * CanvasLineHeight(canvas, EnvData->InterLine);
        if (font->IsVertical()) std::swap(w, h);
        Rect.Right = Rect.Left + w + 2 * margin;
        Rect.Bottom = Rect.Top + h + 2 * margin;
    } else if (Kind == fkImage) {
        Rect.Right = Rect.Left + PicWidth;
        Rect.Bottom = Rect.Top + PicHeight;
    } else {
        Rect.Right = Rect.Left + 8;
        Rect.Bottom = Rect.Top + 8;
    }
    WinRect = Rect.Offsetted(-Owner->HorzScrollBar.Position(), -Owner->VertScrollBar.Position());
    LaidOut = true;

    if (!Shown || IsDockedPlate(*this)) return;
    const TRect client = Owner->ClientRect();
    const TColor window = Owner->Color();
    const TRect inner(WinRect.Left + 1, WinRect.Top + 1, WinRect.Right - 1, WinRect.Bottom - 1);

    if (Kind == fkImage) {
        // Off-screen pictures cost nothing; the picture itself is kept.
        if (!MeetsClient(WinRect, client)) return;
        if (!Selected) {
            FrameIn(canvas, WinRect, window); // paints over an earlier selection border
            FrameIn(canvas, inner, window);
        }
        const bool hasMetafile = Metafile && !Metafile->Empty();
        if (hasMetafile || !Bitmap.Empty()) {
            if (hasMetafile) {
                DrawMetafile(canvas, *Metafile, WinRect);
            } else {
                TBitmap picture = Bitmap;
                picture.Transparent = Bitmap.Transparent || BG == clNone;
                canvas.Draw(WinRect.Left, WinRect.Top, picture);
            }
            if (Selected) {
                FrameIn(canvas, WinRect, Focused ? EnvData->SelectRect : EnvData->SelFrgBG);
                FrameIn(canvas, inner, EnvData->SelFrgBG);
            }
        } else {
            // The placeholder of a missing or unreadable picture.
            FillIn(canvas, WinRect, Selected ? EnvData->SelFrgBG : window);
            FrameIn(canvas, WinRect, EnvData->FrgBorder);
        }
        if (HasExt(LK, QLatin1StringView(".mp3")))
            DrawLinkMark(canvas, LK, WinRect.Right - kMark, WinRect.Bottom - kMark, LinkPressed);
        Dirty = false;
        Erased = false;
        return;
    }

    if (!MeetsClient(WinRect, client)) {
        Bitmap.Clear(); // out of view: hold no pixels; rendered again when it comes back
        return;
    }
    const bool seeThrough = Kind == fkSymbol || Kind == fkJunction;
    if (Dirty || Bitmap.Empty()) {
        const int bw = Rect.Width(), bh = Rect.Height();
        if (bw <= 0 || bh <= 0) {
            Bitmap.Clear();
            Dirty = false;
            Erased = false;
            return;
        }
        // Symbols and junctions show only their glyphs: rendered on the window colour, which is
        // then made transparent once here instead of being masked at every copy.
        QImage img(bw, bh, seeThrough ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        img.fill(ToQColor(window).rgb());
        {
            TCanvas bc(&img, TCanvasTarget::Image);
            if (font) bc.Font = *font;
            bc.Font.Color = Selected ? EnvData->SelFrgFG : FG;
            const TColor back = seeThrough ? window : (Selected ? EnvData->SelFrgBG : BG);
            const TRect r(0, 0, w + 2 * margin, h + 2 * margin);
            FillIn(bc, r, back);
            // The window's canvas has the card's font and the same resolution (both draw on
            // images), and its width cache lasts: a card drawn again, as when it is selected,
            // breaks its lines without shaping them anew.
            if (Kind != fkJunction)
                RenderText(bc, r.Left, r.Top, r.Right, r.Bottom, margin, EnvData->InterLine, &canvas);
            if (!LK.isEmpty()) {
                const bool vertical = font && font->IsVertical();
                DrawLinkMark(bc, CutDocAnchor(LK), vertical ? r.Left : r.Right - kMark, r.Bottom - kMark, LinkPressed);
            }
            if (!seeThrough) FrameIn(bc, r, Focused && Selected ? EnvData->SelectRect : EnvData->FrgBorder);
        }
        if (seeThrough) KeyOut(img, window);
        Bitmap.Image = std::move(img);
        Bitmap.Transparent = false;
    }
    canvas.Draw(WinRect.Left, WinRect.Top, Bitmap.Image);
    if (seeThrough && Selected) {
        const TColor color = Focused ? EnvData->SelectRect : EnvData->SelFrgBG;
        FrameIn(canvas, WinRect, color);
        if (Kind == fkSymbol) FrameIn(canvas, inner, color);
    }
    Dirty = false;
    Erased = false;
}

void TFragList::DrawAll() const
{
    for (TFragment* frag : *this)
        if (frag) frag->Draw();
}

// ---- printing, image output and the overview map ---------------------------------------------

void TFragment::DrawScaled(TCanvas& canvas, double zoom)
{
    if (!Shown || Kind == fkJunction || IsDockedPlate(*this)) return;
    const bool printRules = zoom != 0.0;
    const double f = printRules ? zoom : 1.0;
    const bool mono = printRules && EnvData->PrintMonochrome;

    if (Kind == fkImage) {
        const TRect box(RoundToInt(f * Rect.Left), RoundToInt(f * Rect.Top), RoundToInt(f * Rect.Right),
                        RoundToInt(f * Rect.Bottom));
        if (Metafile && !Metafile->Empty()) {
            DrawMetafile(canvas, *Metafile, box);
        } else if (!Bitmap.Empty()) {
            // The picture goes onto a fresh white copy first, so transparent parts print as paper.
            QImage copy(Bitmap.Width(), Bitmap.Height(), QImage::Format_RGB32);
            copy.fill(Qt::white);
            {
                TCanvas cc(&copy, TCanvasTarget::Image);
                TBitmap picture = Bitmap;
                picture.Transparent = Bitmap.Transparent || BG == clNone;
                cc.Draw(0, 0, picture);
            }
            canvas.StretchDraw(box, copy);
        }
        return;
    }

    const TFont* font = KindFont(*this);
    canvas.Font = *font;
    const int height = static_cast<int>(f * font->Height());
    canvas.Font.SetHeight(height != 0 ? height : (font->Height() < 0 ? -1 : 1));
    const int p = CanvasLineHeight(canvas, 0);
    const int m2 = RoundToInt(f * 2 * EnvData->Margin);
    int w = Kind == fkSymbol ? canvas.TextWidth(TX) + m2 : WD * p;
    int h = HI * p + RoundToInt(f * 2 * HI);
    if (font->IsVertical()) std::swap(w, h);
    const int left = static_cast<int>(f * Rect.Left), top = static_cast<int>(f * Rect.Top);
    const TRect box(left, top, left + w + m2, top + h + m2);

    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = mono ? clWhite : BG;
    const bool boxed = Kind != fkSymbol;
    if (boxed) canvas.FillRect(box);
    canvas.Font.Color = mono ? clBlack : FG;
    canvas.Brush.Style = TBrushStyle::bsClear;
    RenderText(canvas, box.Left, box.Top, box.Right, box.Bottom, static_cast<int>(f * EnvData->Margin),
               static_cast<int>(f * EnvData->InterLine));
    canvas.Brush.Style = TBrushStyle::bsSolid;
    if (!boxed) return;

    canvas.Pen.Color = mono ? clBlack : EnvData->FrgBorder;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Mode = TPenMode::pmCopy;
    if (!printRules) canvas.Pen.Width = 1;
    else if (EnvData->FixPrnLWidth > 0) canvas.Pen.Width = EnvData->FixPrnLWidth;
    else canvas.Pen.Width = static_cast<int>(std::max(f, 1.0));
    const int r = box.Right - 1, b = box.Bottom - 1;
    canvas.MoveTo(box.Left, box.Top);
    canvas.LineTo(r, box.Top);
    canvas.LineTo(r, b);
    canvas.LineTo(box.Left, b);
    canvas.LineTo(box.Left, box.Top);
}

void TFragment::DrawMap(TCanvas& canvas, double scale)
{
    if (!LaidOut || !Shown || Kind == fkJunction || IsDockedPlate(*this)) return;
    TRect box(RoundToInt(scale * Rect.Left), RoundToInt(scale * Rect.Top), RoundToInt(scale * Rect.Right),
              RoundToInt(scale * Rect.Bottom));
    if (box.Height() <= 2) box.Bottom = box.Top + 3;
    if (box.Width() <= 2) box.Right = box.Left + 3;

    switch (Kind) {
    case fkImage:
        if (Metafile && !Metafile->Empty()) DrawMetafile(canvas, *Metafile, box);
        else if (!Bitmap.Empty()) canvas.StretchDraw(box, Bitmap);
        else FrameIn(canvas, box, EnvData->FrgBorder);
        break;
    case fkSymbol: FrameIn(canvas, box, EnvData->FrgBorder); break;
    default:
        FillIn(canvas, box, Selected ? EnvData->SelFrgBG : BG);
        FrameIn(canvas, box, EnvData->FrgBorder);
        break;
    }
}
