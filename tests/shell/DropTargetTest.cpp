/*
 * These tests exercise the drop target that StartDropTarget installs on a window and
 * StopDropTarget removes, using a plain widget laid out to look like the main form. Drags are
 * simulated by sending a drag-enter and then a drop event straight to the window. Results are read
 * from the globals DropItems and DropState, and from the count of DropNoticeEvent events seen by a
 * filter on the window. Files and folders arrive as local paths in drop order, with folders ending
 * in "/", and a link arrives as "title\turl". SetUp must start the target and TearDown stops it,
 * so every test begins from a freshly started target.
 */
#include "Usr_shell.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace {

/** Counts the drop notices a window receives. */
class TNoticeCounter : public QObject {
public:
    int Count = 0;

protected:
    // Returns false so the notice still goes on to the window; the filter only counts.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == DropNoticeEvent) ++Count;
        return false;
    }
};

/**
 * A stand-in main window (by object name) 400 x 300 holding a document window on its left half
 * and a label (a control of its own, such as a tool bar) at the top right.
 */
class DropTarget : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // These object names are what IsDropOnOwnWindow goes by; the label has none, so it counts
        // as a control of its own.
        window.setObjectName(QStringLiteral("TMindtesMainForm"));
        window.setGeometry(0, 0, 400, 300);
        doc = new QAbstractScrollArea(&window);
        doc->setObjectName(QStringLiteral("TMDIChild"));
        doc->setGeometry(0, 0, 200, 300);
        label = new QLabel(QStringLiteral("tools"), &window);
        label->setGeometry(200, 0, 200, 50);
        window.show();
        window.installEventFilter(&notices);
        // DropState is global and outlives each test, so it is reset before the target starts; a
        // refused drop must leave it at 0.
        DropState = 0;
        StartDropTarget(&window);
    }
    void TearDown() override { StopDropTarget(); }

    // Creates an empty file in the temporary dir and returns its path even if the open failed; the
    // EXPECT reports that case.
    QString MakeFile(const QString& name)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    }

    /** Drags the data to the point of the window and drops it there; true when the drop was taken. */
    bool DragAndDrop(const QMimeData& data, QPoint at)
    {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        // Acceptance of the enter event is kept apart from the drop's, because the tests check
        // each one on its own.
        enterAccepted = enter.isAccepted();
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);
        // Lets a notice that goes through the event queue reach the filter before a test reads the
        // count.
        QCoreApplication::processEvents();
        return drop.isAccepted();
    }

    QTemporaryDir dir;
    QWidget window;
    QAbstractScrollArea* doc = nullptr;
    QLabel* label = nullptr;
    TNoticeCounter notices;
    bool enterAccepted = false;
    // onDoc lies inside the document area (x < 200), onFrame on the window below the label (y ≥
    // 50) and outside the document, and onLabel on the label.
    const QPoint onDoc{100, 150};
    const QPoint onFrame{300, 200};
    const QPoint onLabel{300, 20};
};

TEST_F(DropTarget, FilesAndFolderArriveInDropOrder)
{
    const QString a = MakeFile(QStringLiteral("a.mtd"));
    const QString b = MakeFile(QStringLiteral("b c.png"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(dir.filePath(QStringLiteral("folder"))), QUrl::fromLocalFile(b)});

    EXPECT_TRUE(DragAndDrop(data, onDoc));
    EXPECT_TRUE(enterAccepted);
    // The folder comes back with a trailing "/", and its place between the two files is kept.
    EXPECT_EQ(*DropItems, (QStringList{a, dir.filePath(QStringLiteral("folder/")), b}));
    EXPECT_EQ(DropState, 1);
    EXPECT_EQ(notices.Count, 1);
}

TEST_F(DropTarget, WebLinkWithTitleIsNameTabUrl)
{
    struct TCase {
        const char* Name;
        std::function<void(QMimeData&)> Fill;
    };
    const TCase cases[] = {
        {"moz-url", [](QMimeData& d) {
             const QString text = QStringLiteral("https://example.com/page\nExample Page");
             // text/x-moz-url holds UTF-16 text with the URL and the title on separate lines, so
             // the byte count is twice the character count.
             d.setData(QStringLiteral("text/x-moz-url"),
                       QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
         }},
        {"uri-list and text", [](QMimeData& d) {
             d.setUrls({QUrl(QStringLiteral("https://example.com/page"))});
             d.setText(QStringLiteral("Example Page"));
         }},
    };
    for (const TCase& c : cases) {
        QMimeData data;
        c.Fill(data);
        // Reset for each case, so each drop must give exactly one notice.
        notices.Count = 0;
        EXPECT_TRUE(DragAndDrop(data, onFrame)) << c.Name;
        EXPECT_EQ(*DropItems, QStringList{QStringLiteral("Example Page\thttps://example.com/page")}) << c.Name;
        EXPECT_EQ(DropState, 4) << c.Name;
        EXPECT_EQ(notices.Count, 1) << c.Name;
    }
}

TEST_F(DropTarget, FilesWinOverALink)
{
    const QString a = MakeFile(QStringLiteral("a.txt"));
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("https://example.com/")), QUrl::fromLocalFile(a)});
    data.setText(QStringLiteral("Example"));
    EXPECT_TRUE(DragAndDrop(data, onDoc));
    EXPECT_EQ(*DropItems, QStringList{a});
    EXPECT_EQ(DropState, 1);
}

TEST_F(DropTarget, DataWithoutFilesOrTitledLinkYieldsNothing)
{
    // A stale entry must be cleared even by a drop that yields no items.
    DropItems->append(QStringLiteral("left from before"));
    QMimeData text;
    text.setText(QStringLiteral("plain text from an editor"));
    EXPECT_FALSE(DragAndDrop(text, onDoc));
    EXPECT_TRUE(enterAccepted); // only the place counts while dragging
    EXPECT_TRUE(DropItems->isEmpty());
    EXPECT_EQ(DropState, 1);

    QMimeData moz;
    // Plain 8-bit bytes with no second line, so this link has no title.
    moz.setData(QStringLiteral("text/x-moz-url"), QByteArray("https://example.com/"));
    EXPECT_FALSE(DragAndDrop(moz, onDoc)); // a link without any title
    EXPECT_TRUE(DropItems->isEmpty());
    EXPECT_EQ(notices.Count, 0);
}

TEST_F(DropTarget, LinkWithoutTitleIsNamedByItsText)
{
    // Browsers that give no title offer the URL itself as the text.
    QMimeData untitled;
    untitled.setUrls({QUrl(QStringLiteral("https://example.com/"))});
    EXPECT_TRUE(DragAndDrop(untitled, onDoc));
    EXPECT_EQ(*DropItems, QStringList{QStringLiteral("https://example.com/\thttps://example.com/")});
    EXPECT_EQ(DropState, 4);
}

TEST_F(DropTarget, ControlsOfTheirOwnRefuseTheDrop)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(MakeFile(QStringLiteral("a.mtd")))});
    EXPECT_FALSE(DragAndDrop(data, onLabel));
    EXPECT_FALSE(enterAccepted);
    EXPECT_EQ(DropState, 0);
    EXPECT_TRUE(DropItems->isEmpty());
    EXPECT_EQ(notices.Count, 0);
}

TEST_F(DropTarget, OwnWindowsAreKnownByName)
{
    EXPECT_TRUE(IsDropOnOwnWindow(doc->viewport()));
    EXPECT_TRUE(IsDropOnOwnWindow(doc));
    EXPECT_TRUE(IsDropOnOwnWindow(&window));
    EXPECT_FALSE(IsDropOnOwnWindow(label));
    // The cast picks the QWidget overload; a null widget is not an own window.
    EXPECT_FALSE(IsDropOnOwnWindow(static_cast<QWidget*>(nullptr)));
}

TEST_F(DropTarget, StoppedTargetTakesNothing)
{
    StopDropTarget();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(MakeFile(QStringLiteral("a.mtd")))});
    // Once stopped, TakeDrop refuses the data, DropItems is null and the window no longer accepts
    // drops.
    EXPECT_FALSE(TakeDrop(&data));
    EXPECT_EQ(DropItems, nullptr);
    EXPECT_FALSE(window.acceptDrops());
    StartDropTarget(&window); // for TearDown
}

} // namespace
