#pragma once

#include "TColor.h"
#include "TRect.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

class QTimer;
class TCanvas;
class TFragSet;
class TMindtesMainForm;

/** What the overview map shows of the document window: its view of the sheet and its rubber band. */
struct TMapViewState {
    int HorzPos = 0;      // scroll positions: the sheet coordinate of the client area's top-left corner
    int VertPos = 0;
    int ClientWidth = 0;  // the document window's client size
    int ClientHeight = 0;
    TColor WindowColor = clWindow; // the paper colour when the setting MapView is none
    bool Banding = false; // a rubber band is being dragged on the sheet
    TRect BandRect;       // that band, client coordinates of the document window
};

/**
 * Map pixels per sheet pixel for a client of cw x ch showing a sheet of sw x sh: the smaller
 * of 0.999 x cw / sw and 0.999 x ch / sh; 0.1 when that is exactly 0. The sheet sizes must be
 * non-zero.
 */
double MapScale(int cw, int ch, int sw, int sh);

/**
 * Draws the whole map of doc at scale s onto a cw x ch canvas: paper and work space, division
 * pattern, fragments, lines by the view switches, rounded group frames, plate boxes, the visible
 * area and the rubber band. Returns the read-out of the view's centre ("x:.., y:.. (..%, ..%)"),
 * empty when the sheet is too small to have one. The sheet sizes must be non-zero.
 */
QString DrawOverviewMap(TCanvas& canvas, int cw, int ch, TFragSet& doc, const TMapViewState& view, double s);

/**
 * The overview map "全体図": a small tool window kept above the main window (KeepAboveOwner) that shows the active document's
 * whole sheet scaled down with the part the document window shows. Pressing or dragging the
 * left button scrolls the document window so that the point comes to the centre of its view.
 * Made once at start-up; shown and hidden by the View command.
 */
class TMapViewer : public QWidget {
    Q_OBJECT
public:
    /** main: the main window whose active document is shown (may be null: the map stays empty). */
    explicit TMapViewer(TMindtesMainForm* main, QWidget* parent = nullptr);
    ~TMapViewer() override;

    /** Redraws the map from the active document; nothing while the window is hidden. */
    void MapUpdate();
    /**
     * MapUpdate once the events waiting now are handled: the requests of one burst of sheet
     * paints (scrolling, dragging, a find repainting many cards) make one redraw.
     */
    void ScheduleMapUpdate();
    /** With FitMapView: the height follows the sheet's proportions at the current width. */
    void FitToWidth();
    /** With FitMapView: snaps the client size to the scaled sheet plus 2 pixels when it is off by more. */
    void AdjustClientSize();
    /** The window's opacity from MapAlpha (kept visible). */
    void ApplyAlpha();

    /** Map pixels per sheet pixel, as the last update with a drawable document computed it. */
    double Scale = 1.0;
    /** The map as last drawn (client size). */
    const QImage& Image() const { return mImage; }

    // Input; client coordinates of the map. Qt's events call them, tests may too.
    void FormMouseDown(Qt::MouseButton button, int x, int y);
    void FormMouseMove(Qt::MouseButtons buttons, int x, int y);
    void FormMouseUp();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    /** Scrolls the active document window so that the map point comes to the centre of its view. */
    void ScrollDocTo(int x, int y);
    /** The scale rule for the active document, when it has a sheet. */
    void ComputeScale(const TFragSet& doc);

    QPointer<TMindtesMainForm> mMain;
    QImage mImage;
    /** Fires a moment after the last move or resize: stands in for the end of a move or resize. */
    QTimer* mSizeMoveEnd = nullptr;
    /** Single-shot zero timer of ScheduleMapUpdate: pending while a redraw is asked for. */
    QTimer* mPendingUpdate = nullptr;
    bool mAdjusting = false; // AdjustClientSize is resizing the window itself
};
