#pragma once

#include "Grpinfs.h"

#include <QPointer>
#include <array>

class TArrowList;
class TFragList;
class TFragment;
class TSheetWindow;

/**
 * A whole-document snapshot: copies of the fragments (without window), deep copies of the
 * relation lines, the 101 group slots, the sheet size and a scroll position. It serves as an
 * undo step and as the one shared paste buffer.
 */
class TFragBuf {
public:
    TFragBuf();
    /** Clear, then frees both lists. */
    ~TFragBuf();
    TFragBuf(const TFragBuf&) = delete;
    TFragBuf& operator=(const TFragBuf&) = delete;

    int ZCounter = -1;   // last z stamp given here; never reset
    int MaxID = -1;      // last ID given by NewFragment(true); never reset
    TFragList* Frags;    // owned list; the snapshot destroys its fragments
    TArrowList* Lines;   // owned list without window; the snapshot frees its records
    std::array<TGrpInf, GroupSlotCount> GrpSlots; // copies of a group table's slots
    int ScrWidth;        // sheet size
    int ScrHeight;
    int HorzPos = 0;     // scroll position
    int VertPos = 0;
    bool Copied = false; // paste buffer: false after a cut until the first paste
    /** Paste buffer: the window the fragments came from; becomes null when that window closes. */
    QPointer<TSheetWindow> SourceWindow;

    /** Destroys every fragment and line record and empties both lists; other fields stay. */
    void Clear();
    /** A new fragment without window, next z stamp, next ID when withId (else -1), shown, appended. */
    TFragment* NewFragment(bool withId);
};
