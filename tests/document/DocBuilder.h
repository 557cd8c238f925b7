#pragma once

#include "Envdata.h"
#include "TestSettings.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "arwline.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

/** Gives every document test a fresh global settings object. */
class DocTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    TestSettings settings;
};

/** Makes fragments and relation lines of a document in memory. */
class DocBuilder {
public:
    explicit DocBuilder(TFragSet& doc) : Doc(doc) {}

    TFragSet& Doc;

    /** A text card with an ID at (x, y) of size w x h in the groups given (innermost first). */
    TFragment* Card(int x, int y, std::initializer_list<int> groups = {}, const QString& text = {}, int w = 40, int h = 20);
    /** A name plate titling group g (its primary group), inside the further groups. */
    TFragment* Plate(int g, std::initializer_list<int> outer = {}, const QString& text = {});
    /** A junction at (x, y) in the groups given. */
    TFragment* Junction(int x, int y, std::initializer_list<int> groups = {});
    /** A relation line of the kind between the two ends (IDs or group numbers). */
    TArrowLine* Line(int kind, int from, int to);
};

/** The membership list from a short list of groups, -1 filled. */
TGroupList Groups(std::initializer_list<int> groups);
TGroupList Groups(const std::vector<int>& groups);
