/*
 * Keeps one process-wide pointer to the installed hooks and sends every DocHooks() call to a
 * do-nothing default while it is null. SetDocHooks swaps the pointer and returns the old one, so
 * the caller can put it back later.
 */
#include "DocHooks.h"

namespace {

class TNullDocHooks final : public TDocHooks {
public:
    void RefreshMap() override {}
    void RefreshFragList(bool) override {}
    void RefreshGroupList() override {}
    void SelectInFragList(TFragment*) override {}
    void SelectGroupInFragList(int) override {}
    bool OpenDocument(const QString&) override { return false; }
    bool OpenPropertyDialog(const TPropDlgRequest&) override { return false; }
    void CloseInputMethod() override {}
    int CurrentGroupListRow() override { return -1; }
    bool GroupListVisible() override { return false; }
    bool SearchWindowRect(TRect&) override { return false; }
    bool FragListWindowRect(TRect&) override { return false; }
};

TNullDocHooks NullHooks;
TDocHooks* Installed = nullptr; // borrowed

} // namespace

TDocHooks& DocHooks()
{
    // The pointer is read on each call, so installing or removing hooks takes effect at once.
    return Installed ? *Installed : NullHooks;
}

TDocHooks* SetDocHooks(TDocHooks* hooks)
{
    TDocHooks* previous = Installed;
    Installed = hooks;
    return previous;
}
