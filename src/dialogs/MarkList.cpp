/*
 * Marks the controls whose captions match a settings search by laying a framed, click-through
 * TMarkShape over each one. MarkControls walks a container's widget tree and creates the markers
 * unparented and hidden. ShowMarks later reparents each marker into its container and places it.
 * From then on, each marker follows its control's Move and Resize events through an event filter.
 * The list holds the markers by QPointer, so it tolerates markers that Qt has already deleted
 * along with their container.
 */
#include "MarkList.h"

#include "OptDlg_widgets.h"
#include "Userfunc_text.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QPainter>
#include <cstring>

TMarkShape::TMarkShape(QWidget* target, QWidget* container, TColor color)
    : QWidget(nullptr), Tag(container), Target(target), PenColor(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    // Filtering the target's own events lets the marker reposition itself whenever the target
    // moves or resizes.
    target->installEventFilter(this);
}

TMarkShape::~TMarkShape()
{
    // Target is a guarded pointer, so a control destroyed first leaves nothing to unhook.
    if (Target) Target->removeEventFilter(this);
}

void TMarkShape::Follow()
{
    if (!Target) return;
    // The target's geometry is in its parent's coordinates, which match the marker's once its
    // parent is that same container. The frame is grown by 2 pixels on each side, and raise keeps
    // it above the control.
    setGeometry(Target->geometry().adjusted(-2, -2, 2, 2));
    raise();
}

void TMarkShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(ToQColor(PenColor), 2));
    painter.setBrush(Qt::NoBrush);
    // The 2-pixel pen is centred on the path, so insetting the rectangle by 1 keeps the whole
    // stroke inside the widget.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

bool TMarkShape::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Target && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) Follow();
    // The filter never consumes an event; the target still receives every move and resize.
    return QWidget::eventFilter(watched, event);
}

TMarkList::~TMarkList() { ClearMarks(); }

void TMarkList::ClearMarks()
{
    // A marker already deleted with its container reads as null, and deleting null does nothing.
    for (const QPointer<TMarkShape>& mark : mMarks) delete mark.data();
    mMarks.clear();
}

QString TMarkList::SearchCaption(const QWidget* control)
{
    // Only the control's own class counts, not what it derives from: a labelled edit's own label
    // (a label of another class) is never tested by itself.
    const char* cls = control->metaObject()->className();
    if (std::strcmp(cls, "QLabel") == 0) return static_cast<const QLabel*>(control)->text();
    if (std::strcmp(cls, "QGroupBox") == 0) return static_cast<const QGroupBox*>(control)->title();
    if (std::strcmp(cls, "QCheckBox") == 0 || std::strcmp(cls, "QPushButton") == 0)
        return static_cast<const QAbstractButton*>(control)->text();
    if (std::strcmp(cls, "TLabeledEdit") == 0) return static_cast<const TLabeledEdit*>(control)->EditLabel->text();
    return QString();
}

int TMarkList::MarkControls(QWidget* container, const QString& text)
{
    int count = 0;
    for (QObject* child : container->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        // Markers are skipped, so markers from an earlier search are never matched or searched
        // into.
        if (!control || qobject_cast<TMarkShape*>(control)) continue;
        const QString caption = SearchCaption(control);
        if (!caption.isEmpty() && PosText(text, caption) > 0) {
            // The container is the control's own parent, so the marker is later shown in the same
            // coordinate space as the control.
            mMarks.append(new TMarkShape(control, container, MarkerColor));
            ++count;
        }
        // Only controls with widget children are descended into, and their matches add to this
        // level's count.
        if (!control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) count += MarkControls(control, text);
    }
    return count;
}

void TMarkList::ShowMarks()
{
    for (const QPointer<TMarkShape>& mark : mMarks) {
        // Markers that are already gone, or whose container is gone, are passed over.
        if (!mark || !mark->Tag) continue;
        // Reparenting must come before Follow, because the geometry it sets is in the container's
        // coordinates.
        mark->setParent(mark->Tag);
        mark->Follow();
        mark->show();
    }
}
