#include "ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

ShellOpener& Opener()
{
    static ShellOpener opener;
    return opener;
}

/** A local path becomes a file URL; anything with a scheme (http:, mailto:, onenote:) stays a URL. */
QUrl TargetUrl(const QString& target)
{
    if (target.startsWith(QLatin1Char('/')) || QFileInfo::exists(target)) return QUrl::fromLocalFile(target);
    const QUrl url(target);
    return url.scheme().isEmpty() ? QUrl::fromLocalFile(target) : url;
}

} // namespace

void SetShellOpener(ShellOpener opener) { Opener() = std::move(opener); }

void ShellOpen(const QString& target, const QString& program)
{
    if (Opener()) {
        Opener()(target, program);
        return;
    }
    if (!program.isEmpty()) QProcess::startDetached(program, {target});
    else QDesktopServices::openUrl(TargetUrl(target));
}
