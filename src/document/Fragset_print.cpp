/*
 * Draws the document onto a printer page, a given canvas or an image file. PrintDocument opens a
 * printer canvas and hands it to DrawToCanvas, which fits the drawing to the page. SaveImage draws
 * at scale 1 into a bitmap sized from the content, then writes it. Both paths reach DrawContent,
 * which paints the title, the fragments, the lines and the group frames in the window's order. A
 * TOutput value carries the scale and the printer and monochrome flags down to every helper, and
 * both entry points call Refresh(false) before measuring anything.
 */
#include "Fragset.h"

#include "Envdata.h"
#include "Errors.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Grpinfs.h"
#include "SheetWindow.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "Userfunc_draw.h"
#include "Usr_wic.h"
#include "arwline.h"
#include "grpframe.h"

#include <QDateTime>
#include <QPrinter>
#include <algorithm>

namespace {

// A group whose frame is on the sheet: 1..100, with members, its frame control shown.
bool FrameShown(const TGrpInf& slot)
{
    // The pointer is tested before Visible is called, so a slot without a frame control counts as
    // not shown.
    return !slot.Empty && slot.Frame && slot.Frame->Visible();
}

// Right and bottom of what the sheet holds: shown fragments and shown group frames; at least 1.
TPoint UsedExtent(const TFragSet& doc, bool withDockedPlates)
{
    // Starting at (1, 1) keeps both sides non-zero, so the divisions in DrawToCanvas stay defined
    // even for an empty sheet.
    TPoint ext(1, 1);
    for (const TFragment* frag : std::as_const(*doc.Frags)) {
        // Printing leaves docked plates out of the extent, while SaveImage passes true and counts
        // them.
        if (!frag || !frag->Shown || (!withDockedPlates && IsDockedPlate(*frag))) continue;
        ext.x = std::max(ext.x, frag->Rect.Right);
        ext.y = std::max(ext.y, frag->Rect.Bottom);
    }
    // Slot 0 is never looked at; Slots must hold at least MaxGroupNo + 1 entries.
    for (int g = 1; g <= MaxGroupNo; ++g) {
        const TGrpInf& slot = doc.GrpInfs->Slots[static_cast<size_t>(g)];
        if (!FrameShown(slot)) continue;
        ext.x = std::max(ext.x, slot.FrameRect.Right);
        ext.y = std::max(ext.y, slot.FrameRect.Bottom);
    }
    return ext;
}

// The sheet is drawn whole (not only its used part) when the division pattern is shown.
bool DivisionShown(const TFragSet& doc)
{
    return EnvData->ViewInfo.DivLine && doc.ScrDivMode != 0;
}

TColor WindowColor(const TFragSet& doc)
{
    // Without an owner window the background is white.
    return doc.Owner ? doc.Owner->Color() : clWhite;
}

// How one output draws: the scale and whether the print rules apply.
struct TOutput {
    TCanvas* Canvas;
    double S;     // document pixels to output pixels
    bool Print;   // printer rules: scaled pens, FixPrnLWidth, PrintMonochrome
    bool Mono;    // everything black on white
};

void UseScaledFont(TCanvas& canvas, const TFont& font, double s)
{
    canvas.Font.Assign(font);
    // The height keeps its sign and is truncated: -12 at s = 1.5 gives -18.
    canvas.Font.SetHeight(static_cast<int>(s * font.Height()));
}

// The relation lines of the kinds that were drawn on the window, at the output's scale.
void DrawLines(const TFragSet& doc, const TOutput& out, std::initializer_list<int> kinds, TColor lineColor)
{
    const TColor labelColor = out.Mono ? clBlack : OwnOrSetting(doc.ColLinLbl, EnvData->LineLabel);
    if (out.Mono) lineColor = clBlack;
    UseScaledFont(*out.Canvas, doc.FontLbl, out.S);
    for (TArrowLine* line : std::as_const(*doc.Lines)) {
        // Only lines that the window drew and whose kind is in the list are drawn again.
        if (!line || !line->Drawn || std::find(kinds.begin(), kinds.end(), line->Kind) == kinds.end()) continue;
        // The window keeps its own record of the colour it drew with.
        const TColor windowColor = line->DrawnColor;
        line->Draw(out.Canvas, out.S, lineColor, labelColor, false, false);
        // Draw is called with the output's colours, so the saved value is put back afterwards.
        line->DrawnColor = windowColor;
    }
}

int FramePenWidth(const TOutput& out, int w)
{
    // On screen or image output the width is passed through unscaled.
    if (!out.Print) return w;
    const int fix = EnvData->FixPrnLWidth;
    if (fix < 1) return std::max(1, static_cast<int>(out.S * w));
    // For example, with FixPrnLWidth 3, width 1 prints at 3, and width 2 at s = 4 prints at max(3,
    // 8) = 8; with FixPrnLWidth 0, width 2 at s = 3.5 gives 7.
    return w >= 2 ? std::max(fix, static_cast<int>(w * out.S)) : fix;
}

// The plate docked on a frame: filled, outlined, its text one line.
void DrawDockedPlate(const TOutput& out, const TFragment& plate, const TRect& P, int d, bool vertical)
{
    TCanvas& canvas = *out.Canvas;
    const TEnvData& env = *EnvData;
    int pen = 1;
    // On a printer the outline uses the fixed width when set, else the scale, and is at least 1.
    if (out.Print) pen = env.FixPrnLWidth >= 1 ? env.FixPrnLWidth : std::max(1, static_cast<int>(out.S));
    canvas.Pen.Width = pen;
    canvas.Pen.Color = out.Mono ? clBlack : env.FrgBorder;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = out.Mono ? clWhite : plate.BG;
    // PlateShape 1 rounds the corners by d and 2 by 2d; any other value gives a square plate.
    if (env.PlateShape == 1 || env.PlateShape == 2) {
        const int e = env.PlateShape == 1 ? d : 2 * d;
        canvas.RoundRect(P.Left, P.Top, P.Right, P.Bottom, e, e);
    } else {
        canvas.FillRect(P);
        canvas.MoveTo(P.Left, P.Top);
        // The outline stops at Right - 1 and Bottom - 1 so it stays inside the filled rectangle.
        canvas.LineTo(P.Right - 1, P.Top);
        canvas.LineTo(P.Right - 1, P.Bottom - 1);
        canvas.LineTo(P.Left, P.Bottom - 1);
        canvas.LineTo(P.Left, P.Top);
    }

    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font.Color = out.Mono ? clBlack : plate.FG;
    QString text = plate.TX;
    // The text is made one line by turning each break marker into a space; the step is skipped
    // when no marker is set.
    if (!env.CR_String.isEmpty()) text.replace(env.CR_String, QStringLiteral(" "));
    if (vertical)
        TextOutVert(canvas, static_cast<int>(P.Right - out.S * env.PlateMargin), P.Top + d, text);
    else
        canvas.TextOut(P.Left + d, static_cast<int>(out.S * env.PlateMargin + P.Top), text);
}

// Group frames with their docked plates, scaled from document coordinates.
void DrawFrames(const TFragSet& doc, const TOutput& out)
{
    TCanvas& canvas = *out.Canvas;
    const TEnvData& env = *EnvData;
    const double s = out.S;
    UseScaledFont(canvas, doc.FontNam, s);
    const bool vertical = doc.FontNam.IsVertical();
    // Scroll offsets are added to the frame control's position so that the label lands in the same
    // coordinates as FrameRect before both are scaled.
    const int hs = doc.Owner ? doc.Owner->HorzScrollBar.Position() : 0;
    const int vs = doc.Owner ? doc.Owner->VertScrollBar.Position() : 0;

    for (int g = 1; g <= MaxGroupNo; ++g) {
        const TGrpInf& slot = doc.GrpInfs->Slots[static_cast<size_t>(g)];
        if (!FrameShown(slot)) continue;
        const TGrpFrame& frame = *slot.Frame;
        TRect R = slot.FrameRect;
        ScaleRect(R, s);
        TRect P = frame.LabelRect.Offsetted(frame.Left() + hs, frame.Top() + vs);
        ScaleRect(P, s);
        // d is half the plate's thickness across the frame edge.
        const int d = vertical ? P.Width() / 2 : P.Height() / 2;
        if (env.PlateOnGFrame && slot.Plate) {
            // Moving the edge by d makes the frame line run through the middle of the plate.
            if (vertical)
                R.Right -= d;
            else
                R.Top += d;
        }
        // For example, with GFrameMaxRnd 20, printing at s = 2 on a 300 x 100 frame gives min(40,
        // 25, 300) = 25; on screen it gives min(20, 100 / 4) = 20.
        const int c = out.Print
                          ? std::min({static_cast<int>(s * env.GFrameMaxRnd), R.Height() / 4, R.Width()})
                          : std::min(env.GFrameMaxRnd, std::min(R.Width(), R.Height()) / 4);

        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.Pen.Style = TPenStyle::psSolid;
        canvas.Pen.Mode = TPenMode::pmCopy;
        // The pen colour comes from the group's own colour, then the document's, then the setting.
        canvas.Pen.Color = out.Mono ? clBlack : OwnOrSetting(slot.FC, OwnOrSetting(doc.ColGrpFrame, env.GroupFrame));
        // A group width of 0 means the setting's width is used.
        canvas.Pen.Width = FramePenWidth(out, slot.LW != 0 ? slot.LW : env.GFrameLineWidth);
        canvas.RoundRect(R.Left, R.Top, R.Right, R.Bottom, c, c);

        // The plate is drawn after the frame, so it covers the frame line beneath it.
        if (env.PlateOnGFrame && slot.Plate && slot.Plate->Shown && frame.HasLabel())
            DrawDockedPlate(out, *slot.Plate, P, d, vertical);
    }
}

// The layers after the background and the division pattern, as the window draws them.
void DrawContent(TFragSet& doc, const TOutput& out, int titleWidth, int titleHeight)
{
    const TEnvData::TViewInfo& view = EnvData->ViewInfo;
    const TColor fragLine = OwnOrSetting(doc.ColFrgLine, EnvData->FragLine);
    // The title comes first and is sized by the width and height the caller passes.
    doc.DrawTitle(out.Canvas, out.S, titleWidth, titleHeight);
    // Zoom 0 is scale 1 without the print rules: the image keeps the fragments' colours.
    const double fragZoom = !out.Print && out.S == 1.0 ? 0.0 : out.S;
    for (TFragment* frag : std::as_const(*doc.Frags))
        if (frag && frag->Shown) frag->DrawScaled(*out.Canvas, fragZoom);
    // The layers are painted in order: fragment-to-fragment lines, frames, group lines, then
    // fragment-group lines, and each covers the ones before it.
    if (view.FragLine) DrawLines(doc, out, {lkFragFrag}, fragLine);
    DrawFrames(doc, out);
    if (view.GroupLine) DrawLines(doc, out, {lkGroupGroup}, OwnOrSetting(doc.ColGrpLine, EnvData->GroupLine));
    if (view.FragLine) DrawLines(doc, out, {lkFragGroup, lkGroupFrag}, fragLine);
}

} // namespace

int TFragSet::PrintFooterHeight(int vertRes, int vertSizeMM)
{
    // A page that reports no height in millimetres gets no footer instead of a division by zero.
    if (vertSizeMM <= 0) return 0;
    // For example, 6000 pixels over 297 mm gives 6000 × 3.1743 / 297 ≈ 64 pixels.
    return static_cast<int>(vertRes * 3.1743 / vertSizeMM);
}

void TFragSet::PrintDocument(QPrinter& printer)
{
    Refresh(false);
    const int W = printer.width();
    const int H = printer.height();
    const int f = EnvData->PrintTime ? PrintFooterHeight(H, printer.heightMM()) : 0;

    TCanvas canvas(&printer, TCanvasTarget::Printer);
    // The first painting call starts the job; a canvas that could not start it moves off the printer.
    canvas.Painter();
    // The job is abandoned by an exception before anything is drawn.
    if (canvas.Device() != &printer) throw EMindtesError(QStringLiteral("印刷を開始できませんでした"));
    DrawToCanvas(&canvas, W, H, f);
    canvas.Flush();
    // The printer's state is checked only after the flush, so a failure during output is also
    // reported.
    if (printer.printerState() == QPrinter::Error) throw EMindtesError(QStringLiteral("印刷に失敗しました"));
}

void TFragSet::DrawToCanvas(TCanvas* canvas, int width, int height, int footer)
{
    if (!canvas) return;
    const TEnvData& env = *EnvData;
    const bool print = canvas->IsPrinter();
    // Monochrome applies only to printers; image and screen output keep their colours.
    const TOutput base{canvas, 1.0, print, print && env.PrintMonochrome};

    TPoint ext = UsedExtent(*this, false);
    if (!base.Mono && env.PrintBackGr) {
        canvas->Brush.Style = TBrushStyle::bsSolid;
        canvas->Brush.Color = WindowColor(*this);
        // The fill covers the whole page, including the footer band.
        canvas->FillRect(TRect(0, 0, width, height));
    }

    // A negative footer counts as 0.
    const int h = height - std::max(footer, 0);
    double s = 0;
    if (env.PrintScrSize || DivisionShown(*this)) {
        ext = TPoint(std::max(1, ScrWidth), std::max(1, ScrHeight));
        // For example, a 2000 x 1500 sheet on a 4000 x 2936 area gives s = min(2, 1.957) = 1.957.
        s = std::min(static_cast<double>(width) / ext.x, static_cast<double>(h) / ext.y);
        if (DivisionShown(*this)) DrawDivLines(canvas, ScrWidth, ScrHeight, s);
    } else {
        // Only the used part is fitted, with a 5% margin: used content reaching 800 x 600 on 4000
        // x 3000 gives s = 4.75.
        s = std::min(0.95 * width / ext.x, 0.95 * h / ext.y);
    }
    TOutput out = base;
    out.S = s;
    DrawContent(*this, out, static_cast<int>(ext.x * s), static_cast<int>(ext.y * s));

    if (footer >= 1) {
        // The font is reset so that the footer takes nothing from the label fonts set by the
        // drawing.
        canvas->Font = TFont();
        if (Owner) canvas->Font.Name = Owner->font().family();
        canvas->Font.SetHeight(-footer);
        canvas->Font.Color = clBlack;
        canvas->Brush.Style = TBrushStyle::bsClear;
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss "));
        // The stamp is right-aligned, its trailing space keeps it off the edge, and its top sits
        // at h, inside the footer band.
        canvas->TextOut(width - canvas->TextWidth(stamp), h, stamp);
    }
}

bool TFragSet::SaveImage(const QString& file, QString* error)
{
    Refresh(false);
    // Unlike printing, the image counts docked plates in its extent.
    const TPoint ext = UsedExtent(*this, true);
    const bool whole = DivisionShown(*this);
    // Without the division pattern the image gets a 5% margin: an extent of 400 x 300 gives 420 x
    // 315.
    const int w = whole ? ScrWidth : static_cast<int>(1.05 * ext.x);
    const int h = whole ? ScrHeight : static_cast<int>(1.05 * ext.y);

    TBitmap bitmap;
    if (!bitmap.SetSize(std::max(1, w), std::max(1, h))) {
        // The error text is set only when the caller passes somewhere to put it.
        if (error) *error = QStringLiteral("%1 x %2 の画像を用意できません: %3").arg(w).arg(h).arg(file);
        return false;
    }
    {
        // The canvas lives in this block, so it is destroyed before SaveWicFile reads the bitmap.
        TCanvas canvas(&bitmap.Image, TCanvasTarget::Image);
        canvas.Brush.Style = TBrushStyle::bsSolid;
        // The image is always filled with the window colour, whatever PrintBackGr says.
        canvas.Brush.Color = WindowColor(*this);
        canvas.FillRect(TRect(0, 0, bitmap.Width(), bitmap.Height()));
        if (whole) DrawDivLines(&canvas, ScrWidth, ScrHeight, 1.0);
        // Scale 1 with no print rules makes DrawContent use fragment zoom 0.
        DrawContent(*this, TOutput{&canvas, 1.0, false, false}, bitmap.Width(), bitmap.Height());
    }
    return SaveWicFile(file, bitmap, EnvData->JpegQuality, 0, 0, error);
}
