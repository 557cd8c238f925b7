#pragma once

#include "DocBuilder.h"
#include "Grpinfs.h"
#include "RecordingDocHooks.h"
#include "SheetWindow.h"

#include <QWidget>
#include <memory>

/**
 * A document for the selection, undo and mouse tests, with the settings these operations read
 * pinned to known values and a recording hooks fake installed. With a window the document sits
 * on a shown sheet of an exact client size (no frame, no scroll bars) whose scroll ranges are
 * the sheet size + 20, as the document window sets them.
 */
class SelectionTest : public DocTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /** Makes the document; withWindow gives it a sheet window of cw x ch client pixels. */
    void MakeDoc(bool withWindow, int cw = 400, int ch = 300);
    /** A shown card with an ID; window rect = rect less the scroll position. */
    TFragment* Card(int x, int y, std::initializer_list<int> groups = {}, int w = 40, int h = 20);
    /** Window rects of every fragment from their rects and the scroll position. */
    void SyncWinRects();
    /** Makes group g's frame control cover bounds (client coordinates); the slot shown, its area w x h. */
    void PlaceFrame(int g, const TRect& bounds);
    /** Selects exactly these fragments and rebuilds the selection. */
    void Select(std::initializer_list<TFragment*> frags);
    /** Lets the window run its queued work. */
    static void Settle();

    RecordingDocHooks Hooks;
    std::unique_ptr<QWidget> Host;
    TSheetWindow* Sheet = nullptr; // owned by Host
    std::unique_ptr<TFragSet> Doc;
    std::unique_ptr<DocBuilder> Build;
};
