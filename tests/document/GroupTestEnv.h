#pragma once

#include "Fraglist.h"
#include "Fragment.h"
#include "Grpinfs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

/**
 * A fresh settings object on an empty settings file, with the group-frame settings pinned to
 * known values, and a document-less group table over a fragment list of the test's own.
 */
class GroupTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /** A shown text card at (x, y), w x h, window rect = rect, in the groups given (innermost first). */
    TFragment* Card(int x, int y, std::initializer_list<int> groups, int w = 40, int h = 20);
    /** A shown name plate of group g (its primary group) inside the further groups. */
    TFragment* Plate(int g, std::initializer_list<int> outer, const QString& text, int x = 0, int y = 0);
    /** Frees every fragment of the list. */
    void ClearFrags();
    /** Makes slot g a non-empty, shown group whose frame control has the given bounds and area. */
    void PlaceFrame(int g, const TRect& bounds, int area);

    QTemporaryDir Dir;
    TFragList Frags;
    std::unique_ptr<TGrpInfs> Table;
};
