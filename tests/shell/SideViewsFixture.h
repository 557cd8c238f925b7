#pragma once

#include "Fragment.h"
#include "MainShellFixture.h"

#include <QWidget>
#include <memory>
#include <vector>

class TFragSet;

/**
 * A main window with its real tool windows (the overview map and the fragment list), started on
 * a settings file of the test's own that survives a restart of the window.
 */
class SideViews : public MainShell {
protected:
    void TearDown() override;

    /** Writes the settings file Mindtes.INI (sections and keys as text); returns its path. */
    QString WriteIni(const QString& text);
    /** Makes the main window on the settings file, then its tool windows, and shows it. */
    TMindtesMainForm* StartViews(const QString& ini, const QStringList& args = {});
    /** Closes the main window as the user does (the settings file is written), then frees it all. */
    void CloseViews();

    /** A new untitled document window; its document. */
    TFragSet* NewDoc();
    /** StartViews on a settings file with an empty [General] section, then Doc = NewDoc(). */
    void StartWithDoc();
    /** A shown card with an ID in the groups (innermost first; -1 ends), at (x, y) on the sheet. */
    TFragment* AddFrag(TFragSet& doc, const QString& text, TGroupList groups, int kind = fkText, int x = 20, int y = 20);
    /** Recounts the groups and refreshes the views now, as the timer would. */
    void Refresh(TFragSet& doc);

    std::vector<std::unique_ptr<QWidget>> Forms;
    TFragSet* Doc = nullptr; // the document StartWithDoc made

};
