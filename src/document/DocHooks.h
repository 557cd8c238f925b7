#pragma once

#include "TRect.h"

#include <QString>
#include <array>

class TFragSet;
class TFragment;

/**
 * What the fragment property dialog is asked to do, filled by the caller before the dialog
 * is shown modally. Positions are client coordinates of the document window.
 */
struct TPropDlgRequest {
    TFragSet* Doc = nullptr;         // borrowed: the document edited
    TFragment* TargetFrag = nullptr; // borrowed: the fragment edited; null edits the selection or makes a new one
    bool NewFrag = false;            // make a new fragment
    bool PosGiven = false;           // PosX, PosY hold the place of the new fragment
    int PosX = 0;
    int PosY = 0;
    bool LinkGiven = false;          // LinkText holds the link of the new fragment
    QString LinkText;
    bool GroupGiven = false;         // GroupNo and GroupPath hold the groups of the new fragment
    int GroupNo = 0;                 // innermost group, 0 = none
    std::array<int, 6> GroupPath{-1, -1, -1, -1, -1, -1}; // memberships, innermost first, -1 ends
    bool MakePlate = false;          // the new fragment is the group's name plate
};

/**
 * The calls of the document core up into the shell and the dialogs. The shell installs its
 * implementation at start-up with SetDocHooks; tests install a recording fake. Until then a
 * default that does nothing (and answers "none", "hidden", false) is in place.
 */
class TDocHooks {
public:
    virtual ~TDocHooks() = default;

    /** Redraws the overview map of the active document. */
    virtual void RefreshMap() = 0;
    /** Refreshes the fragment list window; without force only when its list is marked dirty. */
    virtual void RefreshFragList(bool force) = 0;
    /** Refills and repaints the group list. */
    virtual void RefreshGroupList() = 0;
    /** Moves the fragment list's current row to the fragment when it is listed. */
    virtual void SelectInFragList(TFragment* frag) = 0;
    /** Moves the fragment list to the first row of the group (while it is sorted by group). */
    virtual void SelectGroupInFragList(int group) = 0;
    /** The shell's one document-opening operation; true when a window was opened or activated. */
    virtual bool OpenDocument(const QString& fileName) = 0;
    /** Shows the fragment property dialog modally; true when it was closed with OK. */
    virtual bool OpenPropertyDialog(const TPropDlgRequest& request) = 0;
    /** Closes the input method of the main window when it is open. */
    virtual void CloseInputMethod() = 0;
    /** The group list's current row, -1 when none (row g - 1 is group g, row 100 no group). */
    virtual int CurrentGroupListRow() = 0;
    virtual bool GroupListVisible() = 0;
    /** Whether the search-across-files window is visible; its bounds in screen coordinates. */
    virtual bool SearchWindowRect(TRect& screenRect) = 0;
    /** Whether the fragment list window is visible; its bounds in screen coordinates. */
    virtual bool FragListWindowRect(TRect& screenRect) = 0;
};

/** The installed hooks, or the do-nothing default. */
TDocHooks& DocHooks();

/**
 * Installs hooks (not owned; they must stay alive while installed); null restores the default.
 * Returns the hooks installed before, null for the default.
 */
TDocHooks* SetDocHooks(TDocHooks* hooks);
