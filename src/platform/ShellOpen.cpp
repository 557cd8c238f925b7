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

/**
 * The target as a URL: a path becomes a file URL; anything with a scheme (http:, mailto:,
 * onenote:) stays a URL. A Windows path ("C:\...", "\\server\share") is a path, not the URL
 * scheme its drive letter would look like.
 */
QUrl TargetUrl(const QString& target)
{
    if (target.startsWith(QLatin1Char('/')) || target.startsWith(QLatin1Char('\\')) || QFileInfo::exists(target))
        return QUrl::fromLocalFile(target);
    const QUrl url(target);
    if (url.scheme().isEmpty() || url.scheme().size() == 1) return QUrl::fromLocalFile(target);
    return url;
}

} // namespace

void SetShellOpener(ShellOpener opener) { Opener() = std::move(opener); }

TShellOpenResult ShellOpen(const QString& target, const QString& program)
{
    const QUrl url = TargetUrl(target);
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) return TShellOpenResult::MissingFile;
    bool taken = false;
    if (Opener())
        taken = Opener()(target, program);
    else if (!program.isEmpty())
        taken = QProcess::startDetached(program, {target});
    else
        taken = QDesktopServices::openUrl(url);
    if (taken) return TShellOpenResult::Opened;
    return program.isEmpty() ? TShellOpenResult::NoProgram : TShellOpenResult::ProgramFailed;
}
