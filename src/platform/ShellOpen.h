#pragma once

#include <QString>
#include <functional>

/** What became of a link target handed to the desktop. */
enum class TShellOpenResult {
    Opened,        // started, or accepted by the desktop
    MissingFile,   // a file path (or file URL) that names no existing file: nothing was started
    NoProgram,     // the desktop has no program to open it with
    ProgramFailed, // the program named for it could not be started
};

/**
 * Hands a link target to the desktop: with a program, that program is started with the target
 * as its one argument (never through a shell, so nothing in the target can become a command);
 * without one, the desktop opens the URL or file with its default application. A target that
 * is a file path is looked for first: a missing file is reported, not handed on. What the
 * started program or the desktop's opener does afterwards is not followed.
 */
TShellOpenResult ShellOpen(const QString& target, const QString& program);

/**
 * Replaces the program start and the desktop for tests: the opener gets target and program and
 * answers whether they took it. The missing-file check still runs first. Empty restores them.
 */
using ShellOpener = std::function<bool(const QString& target, const QString& program)>;
void SetShellOpener(ShellOpener opener);
