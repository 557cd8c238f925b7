#pragma once

#include "MainShellFixture.h"

#include "TColor.h"
#include "TRect.h"

#include <QPoint>
#include <QString>
#include <initializer_list>
#include <optional>

class QWidget;
class TArrowLine;
class TFragSet;
class TFragment;

/**
 * A main window with one untitled document window of a fixed client size, the canvas dialogs
 * answered by the test (colour and input query), and helpers to lay out cards and groups and
 * to drive the canvas with QTest mouse events.
 */
class ToolShell : public MainShell {
protected:
    void SetUp() override;
    void TearDown() override;

    /** A text card (40 x 20) at document point (x, y) in the groups given, innermost first. */
    TFragment* Card(int x, int y, std::initializer_list<int> groups = {});
    /** A relation line of a kind between two ends (IDs or group numbers). */
    TArrowLine* Line(int kind, int from, int to);
    /** Groups counted, frames placed, the sheet painted. */
    void Ready();
    /** The fragment with this ID now (undo replaces the fragment objects). */
    TFragment* ById(int id) const;
    static QPoint Center(const TFragment* f);
    /**
     * A client point inside the frame of g whose innermost frame is g: on no card, no frame
     * edge and no line. Fails the test when there is none.
     */
    QPoint InsideFrame(int g) const;
    /** A client point outside every frame, on no card and no line. */
    QPoint OnEmptySheet() const;

    void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton);
    void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton);
    void Move(QPoint p);
    /** Press at from, two moves, release at to. */
    void DragLine(QPoint from, QPoint to);
    /** Runs an action of the main window as its menu item would. */
    void Run(const char* action);
    /** Triggers a popup item by name after its menu's opening handler ran. */
    void Choose(const char* item);

    TMDIChild* W = nullptr;
    TFragSet* Doc = nullptr;
    QWidget* VP = nullptr;
    QList<TColor> ColorAsked;         // initial colours the colour dialog was opened with
    std::optional<TColor> ColorAnswer; // its answer; none: cancelled
    QStringList QueryCaptions;
    std::optional<QString> QueryAnswer; // the input query's answer; none: cancelled
};
