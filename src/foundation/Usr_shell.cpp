#include "Usr_shell.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

QPointer<QWidget> DropWindow;
std::int32_t DropState = 0;
QStringList* DropItems = nullptr;

namespace {

const QString MozUrlFormat = QStringLiteral("text/x-moz-url");

/** Watches the drag events of DropWindow; Qt gives it the drags over its children too. */
class TDropTarget : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (IsDropOnOwnWindow(TargetAt(watched, drag->position().toPoint()))) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::DragLeave:
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (IsDropOnOwnWindow(TargetAt(watched, drop->position().toPoint())) && TakeDrop(drop->mimeData())) {
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
            } else {
                drop->ignore();
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    /** The widget directly under a point of the watched window. */
    static QWidget* TargetAt(QObject* watched, const QPoint& pos)
    {
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window) return nullptr;
        QWidget* child = window->childAt(pos);
        return child ? child : window;
    }
};

TDropTarget* DropTarget = nullptr; // owned by DropWindow through the QObject parent

bool NamedOwnWindow(const QWidget* w)
{
    for (const char* name : {"TMDIChild", "TMindtesMainForm"}) {
        const QLatin1String own(name);
        if (QLatin1String(w->metaObject()->className()).compare(own, Qt::CaseInsensitive) == 0) return true;
        if (w->objectName().compare(own, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

/** The text of text/x-moz-url: UTF-16 from most browsers, UTF-8 from a few. */
QString MozUrlText(const QByteArray& bytes)
{
    if (bytes.size() % 2 == 0 && bytes.contains('\0'))
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    return QString::fromUtf8(bytes);
}

/** The first line of a text, without blanks around it; tabs would split the item, so they become blanks. */
QString TitleLine(const QString& text)
{
    QString line = text.section(QLatin1Char('\n'), 0, 0);
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    line.remove(QChar(0));
    return line.trimmed();
}

bool TakeFiles(const QMimeData& data)
{
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) continue;
        QString path = url.toLocalFile();
        // A folder ends with the separator so that the receiver can tell it from a file.
        if (QFileInfo(path).isDir() && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
        DropItems->append(path);
    }
    if (DropItems->isEmpty()) return false;
    DropState = 1;
    return true;
}

bool TakeWebLink(const QMimeData& data)
{
    QString url, name;
    if (data.hasFormat(MozUrlFormat)) {
        const QStringList lines = MozUrlText(data.data(MozUrlFormat)).split(QLatin1Char('\n'));
        url = lines.value(0).trimmed();
        name = TitleLine(lines.value(1));
    }
    if (url.isEmpty()) {
        for (const QUrl& u : data.urls()) {
            if (!u.isLocalFile() && !u.isEmpty()) {
                url = u.toString();
                break;
            }
        }
    }
    url.remove(QChar(0));
    if (name.isEmpty() && data.hasText()) name = TitleLine(data.text());
    if (url.isEmpty() || name.isEmpty()) return false;
    DropItems->append(name + QLatin1Char('\t') + url);
    DropState = 4;
    return true;
}

} // namespace

void StartDropTarget(QWidget* window)
{
    DropWindow = window;
    delete DropItems;
    DropItems = new QStringList;
    if (!window) return;
    DropTarget = new TDropTarget(window);
    window->installEventFilter(DropTarget);
    window->setAcceptDrops(true);
}

void StopDropTarget()
{
    if (DropWindow) {
        DropWindow->setAcceptDrops(false);
        delete DropTarget;
    }
    DropTarget = nullptr;
    DropWindow = nullptr;
    delete DropItems;
    DropItems = nullptr;
}

bool IsDropOnOwnWindow(QWidget* widget)
{
    if (!widget) return false;
    // A scrolling window receives the mouse through its viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget()); area && area->viewport() == widget)
        widget = area;
    if (!NamedOwnWindow(widget)) return false;
    DropState = 1;
    return true;
}

bool IsDropOnOwnWindow(const QPoint& screenPoint) { return IsDropOnOwnWindow(QApplication::widgetAt(screenPoint)); }

bool TakeDrop(const QMimeData* data)
{
    if (!DropItems) return false;
    DropItems->clear();
    if (!data) return false;
    // Files win when the data offers both files and a link.
    if (!TakeFiles(*data) && !TakeWebLink(*data)) return false;
    if (DropWindow) QCoreApplication::postEvent(DropWindow, new QEvent(DropNoticeEvent));
    return true;
}
