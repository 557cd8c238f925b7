// Stand-in for the few canvas members the sheet window calls, linked into these tests only
// while the platform library has no canvas implementation yet. It draws nothing.
#include "TCanvas.h"

TCanvas::TCanvas(QPaintDevice* device, TCanvasTarget target) : mDevice(device), mTarget(target) {}
TCanvas::~TCanvas() = default;
void TCanvas::SetDevice(QPaintDevice* device) { mDevice = device; }
void TCanvas::Flush() {}
TRect TCanvas::TakeDirtyRect() { return TRect(); }
void TCanvas::SetClipRect(const TRect&) {}
void TCanvas::ClearClipRect() {}
