// A small program that uses the imaging codec as Mindtessel2 does, run by the codec tests from
// folders of their choosing: where the codec module is looked for depends only on where the
// running program is. It runs its steps in order and prints one line for each, one line for each
// message box the steps showed, and how far the process's peak memory grew during the step.
//
//   codecprobe load <picture> | save <picture> ...
//   → "load ok <width>x<height>" or "load failed", "save ok" or "save failed",
//     "box <text of the box>" lines, then "grew <kilobytes>"

#include "MessageBoxes.h"
#include "TBitmap.h"
#include "Usr_wic.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

/**
 * The peak resident memory of this program's own image, in kilobytes. Not getrusage's, which
 * keeps the peak of the process that started this program.
 */
long PeakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void Print(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetBoxResponder([](TBoxKind, const QString& text, const QString&) {
        Print(QStringLiteral("box ") + QString(text).replace(u'\n', u' '));
        return mrOk;
    });
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& path = args[i + 1];
        const long before = PeakKilobytes();
        if (args[i] == QLatin1String("load")) {
            TBitmap picture;
            Print(LoadWicFile(path, picture, wpkFrame)
                      ? QStringLiteral("load ok %1x%2").arg(picture.Width()).arg(picture.Height())
                      : QStringLiteral("load failed"));
        } else {
            TBitmap picture;
            picture.SetSize(4, 3);
            picture.Image.fill(Qt::white);
            Print(SaveWicFile(path, picture, 90, 0, 0) ? QStringLiteral("save ok") : QStringLiteral("save failed"));
        }
        // Boxes wait for the operation to end, as they do in the program.
        QCoreApplication::processEvents();
        Print(QStringLiteral("grew %1").arg(PeakKilobytes() - before));
    }
    return 0;
}
