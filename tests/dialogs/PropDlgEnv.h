#pragma once

#include "Fragment.h"
#include "Fragset.h"
#include "PropDlg.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

/**
 * A fresh settings object with the sizes and switches the dialog reads pinned, a shown 400 x 300
 * document window with its document, and a property dialog that is prepared, never run modally.
 */
class PropDlgTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /** A shown text card of this kind at (x, y) in the groups given (innermost first). */
    TFragment* Card(int x, int y, const QString& text, int kind = fkText, std::initializer_list<int> groups = {});
    /** A request for a new fragment of Doc. */
    TPropDlgRequest NewRequest() const;
    /** A request to edit the target (null: the selection). */
    TPropDlgRequest EditRequest(TFragment* target) const;
    /** Selects exactly the fragments given. */
    void Select(std::initializer_list<TFragment*> frags);
    /** Pixel of the document window's back buffer. */
    QRgb PixelAt(int x, int y) const;
    static void Settle();

    QTemporaryDir Dir;
    std::unique_ptr<QWidget> Host;
    TSheetWindow* Window = nullptr; // owned by Host
    std::unique_ptr<TFragSet> Doc;
    std::unique_ptr<TFrgPropDlg> Dlg;
};
