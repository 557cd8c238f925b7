#pragma once

#include "MessageBoxes.h"
#include "OptDlg.h"
#include "TestSettings.h"

#include <QAction>
#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

/** A message box the dialog would have shown. */
struct TShownBox {
    TBoxKind Kind;
    QString Text;
    QString Caption;
};

/**
 * Settings with known values, four main-window actions in two categories with shortcuts, the
 * property dialog, and an options dialog shown without a modal loop (its FormShow has run). Message
 * boxes are recorded and answered with OK.
 */
class OptDlgTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /** Hides the dialog and shows it again (a second showing). */
    void Reshow();
    /** Lets queued events run. */
    static void Settle();
    /** A main action of the fixture by name. */
    QAction* MainAction(const char* name) const;

    TestSettings Settings;
    std::unique_ptr<QObject> ActionOwner;
    QList<TKeyAction> MainKeys;
    std::unique_ptr<TOptionDlg> Dlg;
    QList<TShownBox> Boxes;
};
