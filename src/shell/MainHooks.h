#pragma once

#include "DocHooks.h"

class TMindtesMainForm;

/**
 * The shell's answers to the document core: installed by the main window for its lifetime
 * (the hooks installed before come back when it goes). The side views' refreshes go to the group
 * list, the fragment list window and the overview map.
 */
class TMainDocHooks : public TDocHooks {
public:
    explicit TMainDocHooks(TMindtesMainForm* form);
    ~TMainDocHooks() override;
    TMainDocHooks(const TMainDocHooks&) = delete;
    TMainDocHooks& operator=(const TMainDocHooks&) = delete;

    void RefreshMap() override;
    void RefreshFragList(bool force) override;
    void RefreshGroupList() override;
    void SelectInFragList(TFragment* frag) override;
    void SelectGroupInFragList(int group) override;
    bool OpenDocument(const QString& fileName) override;
    bool OpenPropertyDialog(const TPropDlgRequest& request) override;
    void CloseInputMethod() override;
    int CurrentGroupListRow() override;
    bool GroupListVisible() override;
    bool SearchWindowRect(TRect& screenRect) override;
    bool FragListWindowRect(TRect& screenRect) override;

private:
    TMindtesMainForm* mForm; // borrowed: the main window that installed the hooks
    TDocHooks* mPrevious;    // the hooks to restore, null for the default
};
