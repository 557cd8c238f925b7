#include "ChildWin.h"
#include "DocHooks.h"
#include "Envdata.h"
#include "Fragset.h"
#include "MapView.h"
#include "SideViewsFixture.h"
#include "TCanvas.h"
#include "arwline.h"

#include <QCoreApplication>
#include <QImage>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

/** A 2000 x 1500 sheet in a 160 x 120 map. */
class MapViewTest : public SideViews {
protected:
    void SetUp() override
    {
        SideViews::SetUp();
        StartWithDoc();
        if (HasFatalFailure()) return;
        Doc->ScrWidth = 2000;
        Doc->ScrHeight = 1500;
        Child = Form->ActiveChild();
        Child->HorzScrollBar.SetRange(2020);
        Child->VertScrollBar.SetRange(1520);
        MapViewer->show();
        MapViewer->resize(160, 120);
        Settle();
    }

    TMDIChild* Child = nullptr;
};

TEST_F(MapViewTest, ScaleAndPaperOfALargeSheetInASmallMap)
{
    EXPECT_NEAR(MapScale(160, 120, 2000, 1500), 0.07992, 0.000005);
    // Exactly 0 becomes 0.1; the smaller of the two wins.
    EXPECT_EQ(MapScale(0, 120, 2000, 1500), 0.1);
    EXPECT_NEAR(MapScale(160, 60, 2000, 1500), 0.999 * 60 / 1500, 1e-12);

    EnvData->MapView = 0x00FF00;
    EnvData->AreaFrame = 0x0000FF;
    // A line drawn before the frame leaves the canvas with a hollow brush.
    auto* line = new TArrowLine;
    line->Kind = lkGroupGroup;
    line->Drawn = true;
    line->DocFrom = TPoint(1500, 1000);
    line->DocTo = TPoint(1900, 1400);
    Doc->Lines->append(line);
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(Qt::black);
    TMapViewState view;
    view.ClientWidth = 800;
    view.ClientHeight = 600;
    QString readOut;
    {
        TCanvas canvas(&image, TCanvasTarget::Map);
        readOut = DrawOverviewMap(canvas, 160, 120, *Doc, view, MapScale(160, 120, 2000, 1500));
    }
    // The view's centre in sheet coordinates and in percent of the sheet.
    EXPECT_EQ(readOut, u"x:388, y:288 (19%, 19%)"_s);
    // The paper (0, 0, 162, 122) covers the whole client: no work space shows.
    const QColor workSpace = ToQColor(clAppWorkSpace), paper = ToQColor(0x00FF00), frame = ToQColor(0x0000FF);
    int workSpacePixels = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) workSpacePixels += image.pixelColor(x, y) == workSpace;
    EXPECT_EQ(workSpacePixels, 0);
    EXPECT_EQ(image.pixelColor(159, 119), paper);
    // The visible area (0, 0, 63, 47) is framed.
    EXPECT_EQ(image.pixelColor(62, 20), frame);
    EXPECT_EQ(image.pixelColor(20, 46), frame);
    EXPECT_EQ(image.pixelColor(63, 20), paper);
}

TEST_F(MapViewTest, AWideMapShowsWorkSpaceBesideThePaper)
{
    QImage image(300, 120, QImage::Format_RGB32);
    {
        TCanvas canvas(&image, TCanvasTarget::Map);
        DrawOverviewMap(canvas, 300, 120, *Doc, TMapViewState(), MapScale(300, 120, 2000, 1500));
    }
    // Paper 160 + 2 wide; the rest is work space.
    EXPECT_EQ(image.pixelColor(170, 60), ToQColor(clAppWorkSpace));
    EXPECT_NE(image.pixelColor(150, 60), ToQColor(clAppWorkSpace));
}

TEST_F(MapViewTest, TheWindowDrawsTheMapAndTheReadOut)
{
    MapViewer->MapUpdate();
    EXPECT_EQ(MapViewer->Image().size(), QSize(160, 120));
    EXPECT_NEAR(MapViewer->Scale, 0.07992, 0.000005);
    EXPECT_TRUE(QRegularExpression(u"^x:\\d+, y:\\d+ \\(\\d+%, \\d+%\\)$"_s).match(Form->StatusText(2)).hasMatch())
        << qPrintable(Form->StatusText(2));
}

TEST_F(MapViewTest, SheetPaintsAskForOneRedrawOnceTheirEventsAreHandled)
{
    const QString mark = u"-"_s;
    Form->SetStatusText(2, mark);
    // Three sheet paints in one pass: nothing is drawn while they run...
    for (int i = 0; i < 3; ++i) DocHooks().RefreshMap();
    EXPECT_EQ(Form->StatusText(2), mark);
    // ...the map is drawn after them...
    QCoreApplication::processEvents();
    EXPECT_NE(Form->StatusText(2), mark);
    // ...and only once.
    Form->SetStatusText(2, mark);
    QCoreApplication::processEvents();
    EXPECT_EQ(Form->StatusText(2), mark);
}

TEST_F(MapViewTest, PressAndDragScrollTheDocumentWindow)
{
    const double s = MapViewer->Scale;
    auto expected = [&](int v, int client, const TControlScrollBar& bar) {
        return std::clamp(static_cast<int>(v / s) - client / 2, 0, bar.MaxPosition());
    };
    MapViewer->FormMouseDown(Qt::LeftButton, 100, 80);
    EXPECT_EQ(Child->HorzScrollBar.Position(), expected(100, Child->ClientWidth(), Child->HorzScrollBar));
    EXPECT_EQ(Child->VertScrollBar.Position(), expected(80, Child->ClientHeight(), Child->VertScrollBar));
    EXPECT_GT(Child->HorzScrollBar.Position(), 0);

    MapViewer->FormMouseMove(Qt::LeftButton, 40, 30);
    EXPECT_EQ(Child->HorzScrollBar.Position(), expected(40, Child->ClientWidth(), Child->HorzScrollBar));
    const int h = Child->HorzScrollBar.Position(), v = Child->VertScrollBar.Position();
    // Outside the map, or without the left button, a move does not scroll.
    MapViewer->FormMouseMove(Qt::LeftButton, -1, 30);
    MapViewer->FormMouseMove(Qt::LeftButton, 161, 30);
    MapViewer->FormMouseMove(Qt::LeftButton, 100, 121);
    MapViewer->FormMouseMove(Qt::NoButton, 100, 80);
    MapViewer->FormMouseDown(Qt::RightButton, 100, 80);
    EXPECT_EQ(Child->HorzScrollBar.Position(), h);
    EXPECT_EQ(Child->VertScrollBar.Position(), v);
}

TEST_F(MapViewTest, MapAlphaStaysVisible)
{
    struct Case {
        int Set;
        int Kept;
    };
    for (const Case c : {Case{255, 255}, Case{128, 128}, Case{300, 255}, Case{256, 255}, Case{0, VisibleMapAlphaMin},
                         Case{-5, VisibleMapAlphaMin}}) {
        EnvData->MapAlpha = c.Set;
        MapViewer->ApplyAlpha();
        EXPECT_EQ(EnvData->MapAlpha, c.Kept) << c.Set;
        EXPECT_NEAR(MapViewer->windowOpacity(), c.Kept / 255.0, 0.01) << c.Set;
    }
}

TEST_F(MapViewTest, FittingFollowsTheSheetsProportions)
{
    // The new document's refresh, still pending when the main timer has not run yet, would fit the
    // map to whatever width it has at that moment.
    EnvData->ViewsDirty = EnvData->ListDirty = false;
    EnvData->FitMapView = true;
    MapViewer->FitToWidth();
    EXPECT_EQ(MapViewer->height(), 122);
    // A free resize snaps back to the scaled sheet when it is off by more than 2 pixels.
    MapViewer->resize(300, 100);
    Settle();
    MapViewer->AdjustClientSize();
    EXPECT_EQ(MapViewer->size(), QSize(135, 100));
}

TEST(MapAlphaSetting, AnInvisibleValueIsReadAsVisible)
{
    EXPECT_EQ(VisibleMapAlpha(0), VisibleMapAlphaMin);
    EXPECT_EQ(VisibleMapAlpha(1000), 255);
    EXPECT_EQ(VisibleMapAlpha(200), 200);
}

} // namespace
