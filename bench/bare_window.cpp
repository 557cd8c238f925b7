// The yardstick of the start-up benchmark: a bare Qt main window (a menu bar, a status bar and
// an empty central widget), shown and closed right after its first paint, as the program is.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

namespace {

/** Closes the window once the widget it watches has painted. */
class TCloseAfterPaint : public QObject {
public:
    explicit TCloseAfterPaint(QWidget* window) : QObject(window), mWindow(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !mDone) {
            mDone = true;
            QTimer::singleShot(0, mWindow, &QWidget::close);
        }
        return false;
    }

private:
    QWidget* mWindow;
    bool mDone = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("File"));
    auto* sheet = new QWidget;
    sheet->installEventFilter(new TCloseAfterPaint(&window));
    window.setCentralWidget(sheet);
    window.statusBar();
    window.resize(800, 600);
    window.show();
    return app.exec();
}
