#pragma once

#include <QDialog>

class QTextBrowser;

/**
 * The help viewer: shows the program's own HTML pages, compiled in under qrc:/help/.
 * It is not modal; Esc closes (hides) it.
 */
class THelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* owner);

    /** Shows page, a file name under qrc:/help/; a page that does not exist shows the contents page. */
    void ShowPage(const QString& page);
    /** The file name of the page shown ("" before the first). */
    QString Page() const;

    /** Owned by the window. */
    QTextBrowser* Browser;
};

/** The contents page of the help. */
QString HelpContentsPage();
/** Shows page in the one help window, owned by owner (none: a window of its own), and raises it. */
THelpWindow* ShowHelpPage(const QString& page, QWidget* owner);
/** The one help window, or null before the first page was shown or after its owner was destroyed. */
THelpWindow* CurrentHelpWindow();
