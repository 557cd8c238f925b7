#include "Guard.h"

#include "Errors.h"

#include <QApplication>
#include <QMessageBox>
#include <QtDebug>

namespace {

void ShowErrorBox(const QString& message)
{
    // Without a widget application (a console test, say) there is no box to show.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning("%s", qUtf8Printable(message));
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("エラー"), QString(), QMessageBox::Ok, QApplication::activeWindow());
    // The message may carry a file name or text from a file: shown as written, never as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.exec();
}

ErrorReporter& Reporter()
{
    static ErrorReporter reporter;
    return reporter;
}

void Report(const QString& message)
{
    if (Reporter()) Reporter()(message);
    else ShowErrorBox(message);
}

} // namespace

void SetErrorReporter(ErrorReporter reporter) { Reporter() = std::move(reporter); }

bool RunGuarded(const std::function<void()>& handler)
{
    try {
        if (handler) handler();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const EMindtesError& e) {
        Report(e.Message());
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
    } catch (...) {
        // Nothing may cross the event loop, not even an exception of a foreign type.
        Report(QStringLiteral("Unknown exception"));
    }
    return false;
}
