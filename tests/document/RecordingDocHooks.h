/*
 * A recording fake of TDocHooks. Each notification hook appends one text line to Calls, with any
 * argument written into the line, and keeps the fragment or request it was given. Each query hook
 * returns the answer held in a public field, which a test sets before acting. Copying is deleted,
 * since a copy would restore the previous hooks a second time. Nested instances restore correctly
 * only if destroyed in reverse order of creation.
 */
#pragma once

#include "DocHooks.h"

#include <QString>
#include <QStringList>
#include <vector>

/**
 * A TDocHooks fake that installs itself for its lifetime (restoring the hooks before it),
 * records every call as a line of Calls and answers with the values set in its fields.
 */
class RecordingDocHooks : public TDocHooks {
public:
    // SetDocHooks returns the hooks it replaces; they are kept so the destructor can reinstate
    // them.
    RecordingDocHooks() : mPrevious(SetDocHooks(this)) {}
    ~RecordingDocHooks() override { SetDocHooks(mPrevious); }
    RecordingDocHooks(const RecordingDocHooks&) = delete;
    RecordingDocHooks& operator=(const RecordingDocHooks&) = delete;

    // Every call in order: "RefreshMap", "RefreshFragList(1)", "OpenDocument(a.mtd)", ...
    QStringList Calls;
    std::vector<TFragment*> SelectedFrags;
    std::vector<TPropDlgRequest> PropRequests;

    // Answers.
    bool OpenDocumentResult = true;
    bool PropertyDialogResult = true;
    int GroupListRow = -1;
    bool GroupListShown = false;
    bool SearchWindowShown = false;
    TRect SearchWindowBounds;
    bool FragListShown = false;
    TRect FragListBounds;

    // Only exact matches are counted, so calls that carry an argument must be given in full, for
    // example "RefreshFragList(1)".
    int Count(const QString& call) const { return static_cast<int>(Calls.count(call)); }

    void RefreshMap() override { Calls << QStringLiteral("RefreshMap"); }
    void RefreshFragList(bool force) override
    {
        Calls << QStringLiteral("RefreshFragList(%1)").arg(force ? 1 : 0);
    }
    void RefreshGroupList() override { Calls << QStringLiteral("RefreshGroupList"); }
    void SelectInFragList(TFragment* frag) override
    {
        Calls << QStringLiteral("SelectInFragList");
        SelectedFrags.push_back(frag);
    }
    void SelectGroupInFragList(int group) override
    {
        Calls << QStringLiteral("SelectGroupInFragList(%1)").arg(group);
    }
    bool OpenDocument(const QString& fileName) override
    {
        Calls << QStringLiteral("OpenDocument(%1)").arg(fileName);
        return OpenDocumentResult;
    }
    bool OpenPropertyDialog(const TPropDlgRequest& request) override
    {
        Calls << QStringLiteral("OpenPropertyDialog");
        PropRequests.push_back(request);
        return PropertyDialogResult;
    }
    void CloseInputMethod() override { Calls << QStringLiteral("CloseInputMethod"); }
    int CurrentGroupListRow() override { return GroupListRow; }
    bool GroupListVisible() override { return GroupListShown; }
    bool SearchWindowRect(TRect& screenRect) override
    {
        // The bounds are written even when the window is hidden. The return value says whether it
        // is shown.
        screenRect = SearchWindowBounds;
        return SearchWindowShown;
    }
    bool FragListWindowRect(TRect& screenRect) override
    {
        screenRect = FragListBounds;
        return FragListShown;
    }

private:
    TDocHooks* mPrevious; // borrowed
};
