// The first screen of the main window: what it shows at its first painting is what it shows
// once the start has settled, and it is painted once.
#include "Main.h"

#include "IdleUpdater.h"
#include "MainShellFixture.h"

#include <QApplication>
#include <QHash>
#include <QListWidget>
#include <QMap>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <string>

using namespace Qt::StringLiterals;

namespace {

/** What the user sees of the commands, the status counts and the group list. */
QMap<QString, QString> SeenState(const TMindtesMainForm& form)
{
    QMap<QString, QString> state;
    for (const QToolBar* bar : {form.ToolBar1, form.ToolBar2, form.ToolBar3}) {
        for (const QToolButton* button : bar->findChildren<QToolButton*>()) {
            // The printer question is answered once the window stands, and may enable Print then.
            if (!button->objectName().endsWith(u"Btn"_s) || button->objectName() == u"PrintBtn"_s) continue;
            state[button->objectName()] = button->isEnabled() ? u"enabled"_s : u"disabled"_s;
        }
    }
    for (int panel = 0; panel < 2; ++panel) state[u"StatusPanel%1"_s.arg(panel)] = form.StatusText(panel);
    for (int row = 0; row < 3; ++row) {
        const QListWidgetItem* item = form.GroupListBox->item(row);
        state[u"GroupRow%1"_s.arg(row)] = item ? item->text() + (form.GroupListBox->isRowHidden(row) ? u" (hidden)"_s : QString()) : QString();
    }
    return state;
}

/** One "name = state" line each, for readable differences. */
std::string Lines(const QMap<QString, QString>& state)
{
    QString text;
    for (auto it = state.cbegin(); it != state.cend(); ++it) text += it.key() + u" = "_s + it.value() + u'\n';
    return text.toStdString();
}

/**
 * Counts the paintings of every widget of the main window and notes what the window showed when
 * its tool bars were first painted.
 */
class TFirstPaintWatch : public QObject {
public:
    QMap<QString, QString> AtFirstPaint;
    QHash<const QObject*, int> Paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        const auto* form = qobject_cast<const TMindtesMainForm*>(static_cast<QWidget*>(watched)->window());
        if (!form) return false;
        ++Paints[watched];
        if (AtFirstPaint.isEmpty() && qobject_cast<QToolButton*>(watched)) AtFirstPaint = SeenState(*form);
        return false;
    }
};

class FirstScreen : public MainShell {
protected:
    void SetUp() override
    {
        MainShell::SetUp();
        qApp->installEventFilter(&Watch);
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&Watch);
        MainShell::TearDown();
    }

    /** Starts, then lets everything that the start set going run. */
    void StartAndSettle(const QStringList& args)
    {
        Start(args);
        for (int i = 0; i < 10; ++i) Settle();
    }

    TFirstPaintWatch Watch;
};

TEST_F(FirstScreen, ShowsTheFinalCommandsCountsAndGroupRowsAtItsFirstPainting)
{
    const QString doc = WriteDoc(u"one.MTD"_s, u"題名"_s, 1);
    struct Case {
        const char* Name;
        QStringList Args;
        // A few states that the enabling rules give, so that the comparison shows real states.
        QMap<QString, QString> Expected;
    };
    const Case cases[] = {
        {"a document",
         {doc},
         {{u"EditNewBtn"_s, u"enabled"_s},
          {u"CutBtn"_s, u"disabled"_s},
          {u"SaveBtn"_s, u"disabled"_s},
          {u"EditFindBtn"_s, u"enabled"_s},
          {u"StatusPanel1"_s, u"断片数=1  /選択中=0"_s}}},
        {"no document",
         {},
         {{u"NewBtn"_s, u"enabled"_s},
          {u"EditNewBtn"_s, u"disabled"_s},
          {u"EditFindBtn"_s, u"disabled"_s},
          {u"StatusPanel1"_s, QString()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Watch.AtFirstPaint.clear();
        Watch.Paints.clear();
        StartAndSettle(c.Args);
        Form->IdleUpdater->RunNow();
        const QMap<QString, QString> settled = SeenState(*Form);
        ASSERT_FALSE(Watch.AtFirstPaint.isEmpty()) << "the tool bars were never painted";
        EXPECT_EQ(Lines(Watch.AtFirstPaint), Lines(settled));
        for (auto it = c.Expected.cbegin(); it != c.Expected.cend(); ++it) EXPECT_EQ(settled.value(it.key()), it.value()) << qPrintable(it.key());
        // Nothing changed after the first painting, so nothing was painted again.
        for (const QToolBar* bar : {Form->ToolBar1, Form->ToolBar2, Form->ToolBar3}) {
            for (const QToolButton* button : bar->findChildren<QToolButton*>()) {
                if (!button->isVisible() || button->objectName() == u"PrintBtn"_s) continue;
                EXPECT_EQ(Watch.Paints.value(button), 1) << qPrintable(button->objectName());
            }
        }
        EXPECT_EQ(Watch.Paints.value(Form->GroupListBox->viewport()), 1);
        delete Form;
        Form = nullptr;
    }
}

TEST_F(FirstScreen, GroupRowsAreAsWideAsTheList)
{
    // Rows measured while the list was still being placed kept that width, wider than the list,
    // and a horizontal scroll bar came up that only moved the rows by the difference.
    StartAndSettle({WriteDoc(u"one.MTD"_s, QString(), 1)});
    const QListWidget& list = *Form->GroupListBox;
    ASSERT_TRUE(list.isVisible());
    EXPECT_LE(list.visualItemRect(list.item(0)).width(), list.viewport()->width());
    EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
}

} // namespace
