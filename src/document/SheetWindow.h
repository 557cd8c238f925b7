#pragma once

#include "TColor.h"
#include "TRect.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QScrollBar;
class TCanvas;
class TGraphicControl;
class TSheetWindow;

/**
 * One scroll bar of a sheet window with VCL's meaning, kept on the QScrollBar of the scroll
 * area: Range is the scrollable extent in pixels; Position is the document coordinate of the
 * client area's top-left corner on this axis, between 0 and Range minus the client extent.
 */
class TControlScrollBar {
public:
    TControlScrollBar(const TControlScrollBar&) = delete;
    TControlScrollBar& operator=(const TControlScrollBar&) = delete;

    int Range() const { return mRange; }
    /** A negative range counts as 0; the position is clamped to the new range. */
    void SetRange(int range);
    int Position() const;
    /** Clamps to [0, MaxPosition()] and scrolls the window when the position changes. */
    void SetPosition(int position);
    /** The largest position: Range minus the client extent, at least 0. */
    int MaxPosition() const;
    /** Pixels scrolled by one arrow click. */
    int Increment() const;
    void SetIncrement(int increment);
    /** True: the sheet follows the thumb while it is dragged. */
    bool Tracking() const;
    void SetTracking(bool tracking);

private:
    friend class TSheetWindow;
    TControlScrollBar(TSheetWindow& window, Qt::Orientation orientation);
    QScrollBar* Bar() const;
    int ClientExtent() const;
    /** Hands range and page size to the QScrollBar (maximum = Range - page step). */
    void Sync();

    TSheetWindow& mWindow;
    Qt::Orientation mOrientation;
    int mRange = 0;
};

/**
 * The base of the document window: a scrolling sheet drawn through a back buffer.
 *
 * Drawing code paints on Canvas at any moment; the canvas draws into the back buffer (a QImage
 * of the client size) and records what it touched, and FlushCanvas hands that rectangle to the
 * screen. The viewport's paint event only copies the buffer and never runs drawing code.
 *
 * A full repaint (Repaint) erases the buffer with Color, calls RefreshBuffer (the document's
 * painting, overridden by the document window) and then paints the graphic controls.
 * Invalidate, resizing and scrolling mark the buffer stale and queue one such repaint for the
 * next turn of the event loop; several requests in one turn give one repaint.
 *
 * The window owns its graphic controls (see TGraphicControl) and frees them when destroyed.
 * Client sizes are the viewport's, which gets its geometry once the window is shown.
 */
class TSheetWindow : public QAbstractScrollArea {
    Q_OBJECT

    // Declared first: Canvas below is made from them.
    QImage mBuffer;
    std::unique_ptr<TCanvas> mCanvas;

public:
    explicit TSheetWindow(QWidget* parent = nullptr);
    ~TSheetWindow() override;

    TControlScrollBar HorzScrollBar;
    TControlScrollBar VertScrollBar;

    /** Draws into the back buffer; owned by the window, valid for its whole life. */
    TCanvas* const Canvas;

    /** The window background (0x00BBGGRR or a system colour); changing it invalidates. */
    TColor Color() const { return mColor; }
    void SetColor(TColor color);

    /** (0, 0, ClientWidth, ClientHeight): the viewport in client coordinates. */
    TRect ClientRect() const { return TRect(0, 0, ClientWidth(), ClientHeight()); }
    int ClientWidth() const;
    int ClientHeight() const;

    QPoint ScreenToClient(const QPoint& screen) const;
    TPoint ScreenToClient(const TPoint& screen) const;
    QPoint ClientToScreen(const QPoint& client) const;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    /** Marks the back buffer stale and queues one repaint for the next event-loop turn. */
    void Invalidate();
    /** Repaints the back buffer now (erase, RefreshBuffer, graphic controls) and shows it. */
    void Repaint();
    /** True between Invalidate (or a resize or scroll) and the repaint that follows. */
    bool BufferStale() const { return mStale; }
    /** Shows what the canvas drew since the last flush: updates that part of the viewport. */
    void FlushCanvas();

    /** The back buffer (client size, Format_RGB32). Ends canvas painting so it can be read. */
    const QImage& Buffer() const;

    /** The graphic controls in paint order; owned by the window. */
    const std::vector<TGraphicControl*>& GraphicControls() const { return mControls; }
    /** Paints every visible control over the buffer, in list order. */
    void PaintGraphicControls();

    /**
     * The sheet painter that the default RefreshBuffer runs (the document shown in the window
     * installs it); empty leaves the erased buffer. Returns the painter installed before.
     */
    std::function<void()> SetSheetPainter(std::function<void()> painter);

    /**
     * The document shown is about to free fragments (delete, cut, undo, redo), all of them still
     * valid: the window lets go of every one it holds. The default holds none.
     */
    virtual void FragmentsFreeing() {}

protected:
    /**
     * Paints the sheet into the back buffer through Canvas, after the buffer has been erased
     * with Color. Runs outside paint events. The default runs the sheet painter, if any.
     */
    virtual void RefreshBuffer();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TGraphicControl;
    void AddControl(TGraphicControl* control);
    void RemoveControl(TGraphicControl* control);
    /** A control changed (shown, hidden, moved): the sheet is painted again with it. */
    void ControlChanged();
    void ResizeBuffer(const QSize& size);
    void ShiftBuffer(int dx, int dy);
    void RunQueuedRefresh();

    TColor mColor = clBtnFace;
    std::vector<TGraphicControl*> mControls; // owned
    std::function<void()> mSheetPainter;
    bool mStale = true;
    bool mRefreshQueued = false;
    // True while Repaint runs RefreshBuffer: the controls are painted right after it, as they are then.
    bool mRefreshingBuffer = false;
};
