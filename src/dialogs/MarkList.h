#pragma once

#include "TColor.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

/**
 * A marker of the settings search: a rectangle laid over a control. It follows the control when
 * the layout moves or resizes it, and lets every mouse event through to what lies below.
 */
class TMarkShape : public QWidget {
    Q_OBJECT
public:
    /** Frames target (grown by 2 pixels on every side) in its container; hidden until shown. */
    TMarkShape(QWidget* target, QWidget* container, TColor color);
    ~TMarkShape() override;

    /** The container the marker is shown in: the framed control's parent. */
    QPointer<QWidget> Tag;
    QPointer<QWidget> Target;
    TColor PenColor;
    /** Places the marker over its target (container coordinates). */
    void Follow();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/**
 * The markers of the current settings search, in the order they were found. The list is their
 * one owner: it frees them in ClearMarks and its destructor. A container that goes first takes
 * its markers with it, which the list notices through its guarded pointers.
 */
class TMarkList {
public:
    TMarkList() = default;
    ~TMarkList();
    TMarkList(const TMarkList&) = delete;
    TMarkList& operator=(const TMarkList&) = delete;

    /** Pen colour of new markers; yellow until a search sets it. */
    TColor MarkerColor = clYellow;

    /** Frees every marker and empties the list. */
    void ClearMarks();
    /**
     * Marks, recursively, every control of container whose caption holds text ignoring case: the
     * text of labels, group boxes, check boxes and push buttons, and the label of a labelled edit
     * (which frames the edit). Markers of earlier searches and controls of other classes, labelled
     * edits' own labels included, are never matched. Returns the number of markers made.
     */
    int MarkControls(QWidget* container, const QString& text);
    /** Shows every marker over its control. */
    void ShowMarks();

    int Count() const { return mMarks.size(); }
    TMarkShape* Mark(int index) const { return mMarks.value(index); }

    /** The caption the search tests for a control, or a null string for a control without one. */
    static QString SearchCaption(const QWidget* control);

private:
    QList<QPointer<TMarkShape>> mMarks;
};
