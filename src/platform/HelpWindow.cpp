/*
 * Keeps one non-modal help dialog over the compiled-in pages. ShowHelpPage creates it on first
 * use, moves it to a new owner when the owner differs, loads the page and brings it forward. The
 * guarded pointer turns null once the owner destroys the dialog. The window title follows each
 * loaded page's title.
 */
#include "HelpWindow.h"

#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

// Resources of a static library are registered by hand; Q_INIT_RESOURCE must be outside a namespace.
static void InitHelpResources() { Q_INIT_RESOURCE(help); }

namespace {

QPointer<THelpWindow>& Instance()
{
    static QPointer<THelpWindow> window;
    return window;
}

const QString kHelpRoot = QStringLiteral(":/help/");

} // namespace

QString HelpContentsPage() { return QStringLiteral("index.html"); }

THelpWindow::THelpWindow(QWidget* owner) : QDialog(owner), Browser(new QTextBrowser(this))
{
    InitHelpResources();
    setWindowTitle(QStringLiteral("Mindtessel2 ヘルプ"));
    setModal(false);
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Browser);
    Browser->setOpenExternalLinks(true);
    // A page without a title keeps the title shown before.
    connect(Browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = Browser->documentTitle();
        if (!title.isEmpty()) setWindowTitle(title);
    });
}

void THelpWindow::ShowPage(const QString& page)
{
    // An empty name, or one with no file under :/help/, shows index.html instead.
    const QString name = !page.isEmpty() && QFile::exists(kHelpRoot + page) ? page : HelpContentsPage();
    Browser->setSource(QUrl(QStringLiteral("qrc") + kHelpRoot + name));
}

QString THelpWindow::Page() const { return Browser->source().fileName(); }

THelpWindow* ShowHelpPage(const QString& page, QWidget* owner)
{
    QPointer<THelpWindow>& window = Instance();
    if (!window) {
        window = new THelpWindow(owner);
    } else if (window->parentWidget() != owner) {
        // The current window flags are passed along so that the dialog stays a window of its own
        // under its new owner.
        window->setParent(owner, window->windowFlags());
    }
    window->ShowPage(page);
    // Shown each time, since changing the parent hides a widget.
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

THelpWindow* CurrentHelpWindow() { return Instance(); }
