#pragma once

#include <QString>
#include <functional>

/**
 * Hands a link target to the desktop: with a program, that program is started with the target
 * as its one argument (never through a shell, so nothing in the target can become a command);
 * without one, the desktop opens the URL or file with its default application.
 * Failures are silent, as the desktop gives no useful answer.
 */
void ShellOpen(const QString& target, const QString& program);

/** Replaces the desktop for tests: the opener gets target and program. Empty restores it. */
using ShellOpener = std::function<void(const QString& target, const QString& program)>;
void SetShellOpener(ShellOpener opener);
