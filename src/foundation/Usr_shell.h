#pragma once

#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <cstdint>

class QMimeData;
class QPoint;

// The drop target of the program: files, folders and web links dragged from other programs onto
// the main window or a document window. It only collects the items into DropItems, records their
// kind in DropState and posts DropNoticeEvent to DropWindow; the main window handles them later.

/** The window that takes drops and receives the notice: the main window. Not owned. */
extern QPointer<QWidget> DropWindow;
/**
 * The kind of the last drop: 0 before the first drag; 1 whenever a drag is accepted at a point
 * (and after a drop of files); 4 after a drop of a web link. Never reset here.
 */
extern std::int32_t DropState;
/**
 * The items of the last drop, created by StartDropTarget and freed by StopDropTarget; cleared at
 * the start of every drop, emptied by the receiver after use. Files: one full path per item, a
 * folder ending with "/". Web link: one item "name", TAB, URL.
 */
extern QStringList* DropItems;

/** The notice posted to DropWindow once per drop that left at least one item. */
inline constexpr QEvent::Type DropNoticeEvent = QEvent::Type(QEvent::User + 10);

/** Makes window take drops (the drags over its child windows included) and creates DropItems. */
void StartDropTarget(QWidget* window);
/** Stops taking drops and frees DropItems. */
void StopDropTarget();

/**
 * Whether a drop is taken on this widget: a document window ("TMDIChild") or the main window
 * ("TMindtesMainForm") itself, by class or object name, case ignored; the viewport of a
 * scrolling window counts as that window. Sets DropState to 1 when it is.
 */
bool IsDropOnOwnWindow(QWidget* widget);
/** IsDropOnOwnWindow of the widget directly under the screen point. */
bool IsDropOnOwnWindow(const QPoint& screenPoint);

/**
 * The drop itself: clears DropItems, then takes the local files of the URL list (state 1) or,
 * failing that, one web link with its title (text/x-moz-url, or a URL list with a text) as
 * "name", TAB, URL (state 4); posts the notice when an item was taken. False when the data
 * held nothing to take (or there is no drop target).
 */
bool TakeDrop(const QMimeData* data);
